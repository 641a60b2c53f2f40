/*
 * Drives small props through the init, process and collide functions bound by name in the closing
 * table. Most keep a state word in their script data: a contact, or another object's
 * unreg::setState, writes it, and later process calls step an angle, frame or counter until the
 * view is given back or the object is killed. Props find their partners through the placement
 * group. The breathing model also writes to its model's vertices, so one group leader does that
 * work and keeps a copy of the originals in its parameter block.
 */
#include "game/scripts/unreg/switches.h"

#include <algorithm>

#include "game/camera/cameramode.h"
#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/services.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"

namespace {

// One entry of the breathing movement, applied once per frame to a vertex's first coordinate: a dx
// of 30 moves it 900 units over 30 swell frames.
struct VertexShift {
    int32_t vertex;
    int32_t dx; // in the swell; the shrink takes the opposite
};
// Vertex 7 takes both +51 and -10; vertex 4 does not move.
constexpr VertexShift kBreathe[] = {
    {1, 10},  {2, 10},  {5, 10},  {10, 10},  {0, -10},  {3, -10},  {11, -10}, {7, -10},
    {16, 30}, {17, 30}, {18, 30}, {19, 30},  {24, -30}, {25, -30}, {26, -30}, {27, -30},
    {20, 51}, {21, 51}, {22, 51}, {23, 51},  {6, 51},   {7, 51},   {8, 51},   {9, 51},
    {28, -51}, {29, -51}, {30, -51}, {31, -51}, {12, -51}, {13, -51}, {14, -51}, {15, -51},
};

ObjectRef& pieceRef(BreakableBoxData& d) {
    static_assert(sizeof(d.piece) == sizeof(ObjectRef));
    return *reinterpret_cast<ObjectRef*>(d.piece);
}

// Compares placements, not objects, so exactly one placement per group qualifies; an object
// without a placement never leads.
bool isGroupLeader(const Object* obj) {
    return obj->placement != nullptr && unreg::member(obj, 0) == obj->placement;
}

uint8_t* vertexBytes(const Model* m, uint32_t i) {
    return ptr32<uint8_t>(m->vertices() + 12 * i, 12);
}
// The copies follow the 4-byte flag word, 6 bytes each: vertex 31 starts at byte 190 and ends at
// 196, the full kBreatheBlockBytes.
uint8_t* savedVertex(Addr32 block, uint32_t i) {
    return ptr32<uint8_t>(block + 4 + 6 * i, 6);
}

// The vertices both the model has and the block keeps.
uint32_t breathedVertices(const Model* m) {
    return m != nullptr ? std::min<uint32_t>(modelVertexCount(m), kBreatheVertices) : 0;
}

} // namespace

// Works the count out by scanning segments and polygons on every call, so a highest index of 31
// gives 32. A model without vertices gives 0, which makes the copy loops do nothing.
uint32_t modelVertexCount(const Model* m) {
    if (m == nullptr || m->vertices() == 0) return 0;
    int32_t count = 0;
    for (uint32_t s = 0; s < m->segmentCount(); ++s)
        count = std::max<int32_t>(count, modelSegment(m, s)->lastVertex() + 1);
    for (uint32_t p = 0; p < m->polygonCount(); ++p)
        for (int k = 0; k < 3; ++k)
            count = std::max<int32_t>(count, modelPolygon(m, p)->vertex(k) + 1);
    return uint32_t(count);
}

void attackSwitchInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
}

// The tilt lever shares this handler, so a hit tips the lever itself only when it is member 1 of
// its own group.
void attackSwitchCollide(Object* obj, GameState*) {
    if (unreg::attacked(obj)) unreg::setState(unreg::memberObject(obj, 1), 1);
}

void tiltLeverProcess(Object* obj, GameState* gs) {
    TiltLeverData& d = scriptData<TiltLeverData>(obj);
    if (d.engine.state == 1) {
        obj->rot.x = fx::trunc16(obj->rot.x + 32);
        // The angle grows by 32 a frame: from 0 it reaches 1824 on the 57th frame, the first value
        // at or past 1800. The state moves on even when the group has no member 3.
        if (obj->rot.x >= kLeverTipped) {
            if (const Placement* view = unreg::member(obj, 3)) {
                const SVector at{view->x(), view->y(), view->z()};
                // The two angle words at bytes 8 and 12 of the placement, as three angles.
                const int16_t angles[3] = {view->rotX(), view->rotY(), view->yaw()};
                gScriptServices.cameraView(&at, angles, 0);
            }
            d.engine.state = 2;
        }
    } else if (d.engine.state == 2) {
        d.counter += 1;
        // Equality makes the wake happen once per hold, on its tenth frame; the view stays until
        // the 51st.
        if (d.counter == kLeverWakeFrame) unreg::setState(unreg::memberObject(obj, 2), 1);
        if (d.counter >= kLeverReleaseFrame) {
            if (gs->camera != nullptr) cameraRestore(gs->camera, unreg::kRestoreMask);
            d.counter = 0;
            d.engine.state = 0;
        }
    }
}

void spinFaderInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = 0;
}

void spinFaderProcess(Object* obj, GameState*) {
    obj->rot.z = fx::trunc16(obj->rot.z + 16);
    if (obj->state() != 1) return;
    obj->texFrame = int16_t(obj->texFrame + 1);
    // Init starts the frame at 0 and each woken call adds one, so the count meets 38 exactly, on
    // the 38th call.
    if (obj->texFrame == kFaderFrames) objectKillUnlessDead(obj);
}

void breakableCollide(Object* obj, GameState*) {
    BreakableBoxData& d = scriptData<BreakableBoxData>(obj);
    // The state test keeps further hits from spawning a second piece and overwriting the reference
    // to the first.
    if (!unreg::attacked(obj) || d.engine.state == 1) return;
    objectRefSet(&pieceRef(d), objectSpawnFromTable(obj, kBrokenPieceRow));
    d.engine.state = 1;
}

void breakableProcess(Object* obj, GameState*) {
    BreakableBoxData& d = scriptData<BreakableBoxData>(obj);
    if (d.engine.state != 1) return;
    // With the timer at 0, the first call after the hit only counts it to 1; the second goes on to
    // the break.
    if (d.timer < 1) {
        d.timer += 1;
        return;
    }
    // The piece may have gone in the meantime, so it is looked up through its reference; the box
    // is removed either way.
    if (Object* piece = objectRefGet(pieceRef(d))) {
        fxSpawnFromObjectModelDefault(piece, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
        objectKillUnlessDead(piece);
    }
    objectKillUnlessDead(obj);
}

void spinnerProcess(Object* obj, GameState*) {
    obj->rot.y = fx::trunc16(obj->rot.y + 16);
}

void breatheInit(Object* obj, GameState*) {
    if (obj->params == 0) return;
    const Model* model = objectModel(obj);
    const uint32_t n = breathedVertices(model);
    if (unreg::uword(obj->params, 0) & kBreatheQuarterTurn) obj->rot.z = fx::trunc16(obj->rot.z + 1024);
    // The restore must return before the save below, which would otherwise overwrite the original
    // vertices with the moved ones.
    if (obj->flags & OBJ_IN_CLEANUP) {
        for (uint32_t i = 0; i < n; ++i)
            std::copy_n(savedVertex(obj->params, i), 6, vertexBytes(model, i));
        if (gScriptServices.soundStop != nullptr) gScriptServices.soundStop(0);
        return;
    }
    if (isGroupLeader(obj)) {
        for (uint32_t i = 0; i < n; ++i)
            std::copy_n(vertexBytes(model, i), 6, savedVertex(obj->params, i));
        obj->flags |= OBJ_CLEANUP_INIT;
    }
    scriptData<BreatheData>(obj).freeze = 0;
    unreg::sfx(0);
}

void breatheProcess(Object* obj, GameState*) {
    BreatheData& d = scriptData<BreatheData>(obj);
    if (d.freeze == 1) return;
    // The vertices are shared, so several writers would add the shift several times a frame.
    // Members that do not lead still run the counter and the turn below.
    if (isGroupLeader(obj)) {
        if (const Model* model = objectModel(obj)) {
            const uint32_t n = modelVertexCount(model);
            const int32_t sign = d.phase == 0 ? 1 : -1;
            for (const VertexShift& s : kBreathe) {
                if (uint32_t(s.vertex) >= n) continue;
                uint8_t* v = vertexBytes(model, uint32_t(s.vertex));
                wr16(v, uint16_t(rdI16(v) + sign * s.dx));
            }
            // The radius follows; the bounding box is worked out from the vertices when asked.
            uint8_t* radius = const_cast<uint8_t*>(model->raw) + 36;
            wr16(radius, uint16_t(rdI16(radius) + sign * kBreatheStep));
        }
    }
    // The counter resumes at 1 after a wrap, so counts 1 to 30 swell and 31 to 60 shrink, and the
    // equal, opposite steps cancel.
    if (d.counter == kBreathePhaseFrames) d.phase = 1;
    if (d.counter == 2 * kBreathePhaseFrames) {
        // Init has already turned a flagged object by 1024; this adds another 1024. Clearing the
        // bit in the parameter block keeps later wraps from turning it again.
        if (obj->params != 0 && (unreg::uword(obj->params, 0) & kBreatheQuarterTurn)) {
            obj->rot.z = fx::trunc16(obj->rot.z + 1024);
            unreg::setWord(obj->params, 0, int32_t(unreg::uword(obj->params, 0) & ~kBreatheQuarterTurn));
        }
        d.phase = 0;
        d.counter = 0;
    }
    d.counter += 1;
}

const ObjectScript kSwitchRows[] = {
    {"atkswtch", nullptr, attackSwitchInit, nullptr, attackSwitchCollide},
    {"tiltlevr", nullptr, attackSwitchInit, tiltLeverProcess, attackSwitchCollide},
    {"spinfade", nullptr, spinFaderInit, spinFaderProcess, nullptr},
    {"brkbox__", nullptr, nullptr, breakableProcess, breakableCollide},
    {"spinner_", nullptr, nullptr, spinnerProcess, nullptr},
    {"breathmd", nullptr, breatheInit, breatheProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
