/*
 * Draws the models named by the hero's three attachment slots, placed by the matrices in the
 * hero's segmentXforms, which must already be set when the hook runs. playerSegmentHook resolves a
 * slot to an object type, runs that type's script unless play is frozen, and hands its first model
 * to playerDrawAttached. That takes one of two paths: segment by segment, or the whole model
 * projected from a single hero segment. With a mirror plane, either path draws a reflected copy
 * before the plain one. Both write to the caller's primitive buffer and take its new cursor from
 * the draw hook.
 */
#include "game/player/playerdraw.h"

#include <cstring>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"

namespace {

// Attached models pose at most this many segments as a whole (the scratch of their matrices).
constexpr uint32_t kMaxAttachedSegments = 64;

// Asks for kRoomOne for every polygon of the model, drawn or not, before anything is emitted. The
// sum is 64-bit so that a large count cannot wrap round and pass the test.
bool roomForAll(const PrimBuffer* b, const Model* m) {
    return uint64_t(b->cursor) + uint64_t(prim::kRoomOne) * m->polygonCount() < b->end;
}

// A missing table or a zero first entry gives null, which playerDrawAttached takes as nothing to
// draw.
const Model* firstModel(const ObjectDef* def) {
    if (def == nullptr || def->modelTable() == 0) return nullptr;
    const Addr32 m = rd32(ptr32<uint8_t>(def->modelTable(), 4));
    return m != 0 ? ptr32<const Model>(m) : nullptr;
}

// The mirrored copy is drawn only while the reflected model lies inside the far distance.
bool mirrorInRange(const MatrixRecord& composed, const Model* model, const GameState* gs) {
    // Subtracting the radius asks for the whole model to lie inside: with a far distance of 10000
    // and a radius of 300, the depth must be below 9700. Without a camera there is no limit.
    return gs->camera == nullptr || composed.t[2] < gs->camera->farDistance - model->radius();
}

void emitSegments(const MatrixRecord* view, const Object* player, const Model* model, int32_t first,
                  uint32_t heroSegments, const uint8_t* plane, PrimBuffer* primBuffer, OrderingTable* ot) {
    GameState* gs = gGameState;
    for (uint32_t i = 0; i < model->segmentCount(); ++i) {
        const ModelSegment* seg = modelSegment(model, i);
        // `first` comes straight from the slot, so it may be negative or too large. With first =
        // -1, segment 0 is skipped and segment 1 takes the hero's segment 0.
        const int64_t at = int64_t(first) + i;
        if (!seg->hasPolygons() || at < 0 || at >= int64_t(heroSegments)) continue;
        MatrixRecord s = player->segmentXforms[at];
        if (plane != nullptr) matrixReflect(&s, &player->segmentXforms[at], plane);
        MatrixRecord c;
        composeMatrix(&c, view, &s);
        if (plane != nullptr && !mirrorInRange(c, model, gs)) continue;
        loadMatrixRegs(&c);
        gs->mirrorDrawing = plane != nullptr ? 1 : 0;
        primBuffer->cursor = gs->drawHooks.emitSegmentPolygons(seg, primBuffer, model, ot);
        gs->mirrorDrawing = 0;
    }
}

void emitPosed(const MatrixRecord* view, const Object* player, const Model* model, int32_t first,
               const uint8_t* plane, ProjectedVertex* projected, PrimBuffer* primBuffer, OrderingTable* ot) {
    GameState* gs = gGameState;
    MatrixRecord pose[kMaxAttachedSegments];
    const uint32_t n = model->segmentCount() < kMaxAttachedSegments ? model->segmentCount() : kMaxAttachedSegments;
    // The same matrix goes to every segment, so the model moves rigidly with one hero segment, and
    // testing pose[0] against the far distance is enough for all of them.
    for (uint32_t i = 0; i < n; ++i)
        pose[i] = player->segmentXforms[first];
    if (plane != nullptr) {
        MatrixRecord s, c;
        matrixReflect(&s, &pose[0], plane);
        composeMatrix(&c, view, &s);
        if (!mirrorInRange(c, model, gs)) return;
    }
    // A model with more segments than the scratch holds is not drawn at all, since its later
    // segments would have no matrix.
    if (n < model->segmentCount()) return;
    transformModelVertices(projected, model, view, pose, plane);
    if (!roomForAll(primBuffer, model)) return;
    gs->mirrorDrawing = plane != nullptr ? 1 : 0;
    primBuffer->cursor = gs->drawHooks.emitProjectedModel(model, projected, primBuffer, ot);
    gs->mirrorDrawing = 0;
}

} // namespace

void playerDrawAttached(const MatrixRecord* view, Object* player, const Model* model, int32_t first,
                        bool animated, ProjectedVertex* projected, PrimBuffer* primBuffer,
                        OrderingTable* orderingTable) {
    GameState* gs = gGameState;
    const Model* hero = objectModel(player);
    if (gs == nullptr || model == nullptr || hero == nullptr || player->segmentXforms == nullptr) return;
    const uint32_t heroSegments = hero->segmentCount();
    const uint8_t* plane = (player->flags & OBJ_ALWAYS_IN_VIEW) && gs->mirrorPlane != nullptr
                               ? static_cast<const uint8_t*>(gs->mirrorPlane)
                               : nullptr;
    if (!animated) {
        if (gs->drawHooks.emitSegmentPolygons == nullptr || !roomForAll(primBuffer, model)) return;
        if (plane != nullptr) emitSegments(view, player, model, first, heroSegments, plane, primBuffer, orderingTable);
        emitSegments(view, player, model, first, heroSegments, nullptr, primBuffer, orderingTable);
        return;
    }
    // emitPosed reads segmentXforms[first] without a check of its own, so the range is tested
    // here.
    if (gs->drawHooks.emitProjectedModel == nullptr || first < 0 || uint32_t(first) >= heroSegments) return;
    if (plane != nullptr) emitPosed(view, player, model, first, plane, projected, primBuffer, orderingTable);
    emitPosed(view, player, model, first, nullptr, projected, primBuffer, orderingTable);
}

void playerSegmentHook(const MatrixRecord* viewMatrix, Object* player, ProjectedVertex* projected,
                       PrimBuffer* primBuffer, OrderingTable* orderingTable) {
    GameState* gs = gGameState;
    PlayerState* ps = playerStateOf(player);
    if (gs == nullptr || ps == nullptr) return;
    // Freezing stops the attached types' scripts but not their drawing.
    const bool frozen = gs->stateFlags & (STATE_FREEZE | STATE_ONE_FRAME);
    for (int s = 0; s < 3; ++s) {
        // A slot holds the hero segment as an int32, then an 8-byte type name with no terminator
        // of its own; hence the 9-byte copy.
        const uint8_t* slot = ps->slot(s);
        if (std::memcmp(slot + 4, kEmptySlotName, 8) == 0) continue;
        char name[9] = {};
        std::memcpy(name, slot + 4, 8);
        const ObjectDef* def = objectDefFind(name);
        if (def == nullptr) continue;
        // Attached types run with no object: their scripts work on GameState and the hero.
        const ObjectScript* row = objectScriptRow(def->scriptRow());
        if (!frozen && row != nullptr && row->process != nullptr) row->process(nullptr, gs);
        const bool animated = def->animTable() != 0 && def->animCount() > 0;
        playerDrawAttached(viewMatrix, player, firstModel(def), rdI32(slot), animated, projected, primBuffer,
                           orderingTable);
    }
}
