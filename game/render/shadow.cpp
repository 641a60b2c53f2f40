/*
 * Finds the ground under shadow casters and lays a scaled flat model on it.
 * instanceShadowGroundUpdate walks the active list and leaves the ground point, its normal and a
 * shade flag in the Object; drawInstanceShadow reads them back without probing, so it depends on
 * an earlier update. Drawing loads the shared gTransformRegs twice: with the view to place the
 * ground point, then with the shadow's own matrix for the polygon emitter.
 */
#include "game/render/shadow.h"

#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/render/model.h"
#include "game/render/primpacket.h"
#include "game/render/renderservices.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"

namespace {

TransformRegs& R = gTransformRegs;

constexpr int16_t kProbeRise = 256;
constexpr uint32_t kProbeFlags = 23;
constexpr uint32_t kPlayerProbeFlags = 31;
constexpr int16_t kFlatNormalZ = 4096;
constexpr int32_t kPlayerSizeDivisor = 480;
constexpr int32_t kSizeDivisor = 240;
constexpr int32_t kOwnSizeDivisor = 130;

bool ownShadowDepth(const Object* obj) {
    return obj->def != nullptr && (obj->def->flags() & DEF_OWN_SHADOW_SIZE);
}

bool isPlayer(const Object* obj) {
    return gGameState != nullptr && obj == gGameState->player;
}

// OBJ_GROUND_PROBED holds the probe back unless OBJ_PROBE_ALWAYS is also set; the player gets a
// second chance through the hook.
bool probedThisFrame(const Object* obj) {
    if ((obj->flags2 & OBJ2_CASTS_SHADOW) && (obj->flags & OBJ_IN_VIEW) &&
        !((obj->flags & OBJ_GROUND_PROBED) && !(obj->flags & OBJ_PROBE_ALWAYS)))
        return true;
    return isPlayer(obj) && gRenderServices.playerProbesEveryFrame != nullptr &&
           gRenderServices.playerProbesEveryFrame(obj);
}

void probeGround(Object* obj, GameState* gs) {
    SVector origin = obj->pos;
    if ((obj->flags & OBJ_PROBE_ALWAYS) && obj->segmentXforms != nullptr) {
        const MatrixRecord& m = obj->segmentXforms[1];
        origin = {int16_t(m.t[0]), int16_t(m.t[1]), int16_t(m.t[2])};
    }
    const int32_t depth = ownShadowDepth(obj) ? obj->shadowDepth() : kShadowReach;
    SVector from{origin.x, origin.y, int16_t(origin.z - depth)};
    SVector to{origin.x, origin.y, int16_t(origin.z + kProbeRise)};
    CollisionProbe probe{};
    probe.from = &from;
    probe.to = &to;
    probe.flags = isPlayer(obj) ? kPlayerProbeFlags : kProbeFlags;
    probe.owner = obj;
    obj->flags |= OBJ_PROBING;
    if (gRenderServices.collisionProbe != nullptr) gRenderServices.collisionProbe(&probe, gs);
    obj->flags &= ~uint32_t(OBJ_PROBING);
    // A sphere counts as level ground and leaves the shade flag as it was; without contact the old
    // normal stays too.
    if (probe.state == CONTACT_SPHERE) {
        obj->groundNormal = {0, 0, kFlatNormalZ};
    } else if (probe.state != CONTACT_NONE) {
        obj->groundNormal = probe.normal;
        bool shade = false;
        if (probe.state == CONTACT_TERRAIN && probe.hitPrim != 0)
            shade = rd16(ptr32<const uint8_t>(probe.hitPrim, world::kPolygonBytes) + world::kPolyFlags) & TPOLY_SHADE;
        if (shade)
            obj->flags |= OBJ_ON_SHADE_POLY;
        else
            obj->flags &= ~uint32_t(OBJ_ON_SHADE_POLY);
    }
    if (isPlayer(obj) && gRenderServices.callCopyPlayerParams != nullptr)
        gRenderServices.callCopyPlayerParams(&probe);
    // The ground point is read from the probe's start, which the hook can move through probe.from.
    // If it stays put at the default depth, groundZ ends 1280 below the origin, and with the
    // origin at obj->pos drawInstanceShadow then draws nothing.
    obj->shadowX = from.x;
    obj->shadowY = from.y;
    obj->groundZ = from.z;
}

} // namespace

const ObjectDef* shadowTypeOf(const Object* obj) {
    int row = kShadowRow;
    if (isPlayer(obj))
        row = kShadowPlayerRow;
    else if (obj->def != nullptr && (obj->def->flags() & DEF_CASTS_SHADOW))
        row = kShadowTypeFlagRow;
    return SpawnTable[row].def;
}

void instanceShadowGroundUpdate(GameState* gs) {
    for (Object* obj = gs->objectList->activeHead; obj != nullptr; obj = obj->next) {
        if (probedThisFrame(obj)) probeGround(obj, gs);
        // Cleared after the test, for skipped objects too, so one setting holds back one pass.
        obj->flags &= ~uint32_t(OBJ_GROUND_PROBED);
    }
}

void drawInstanceShadow(const MatrixRecord* view, Object* obj, PrimBuffer* buffer, OrderingTable* table) {
    const ObjectDef* type = shadowTypeOf(obj);
    if (type == nullptr || type->modelTable() == 0) return;
    const Addr32 shadowAddr = rd32(ptr32<const uint8_t>(type->modelTable(), 4));
    if (shadowAddr == 0) return;
    const Model* shadow = ptr32<const Model>(shadowAddr);
    if (shadow->segmentCount() == 0) return;
    const bool own = ownShadowDepth(obj);
    const int32_t h = obj->pos.z - obj->groundZ;
    if (h >= kShadowReach && !(own && h < obj->shadowDepth())) return;
    // A type that asks for its own depth but gives none has no size rule to divide by.
    if (own && obj->shadowDepth() == 0) return;

    const SVector n = obj->groundNormal;
    // 16777216 is 4096 squared, so the root is taken of 1 - x * x in 4.12; |n.x| must not exceed
    // 4096, or the unsigned cast yields a huge number. A level normal (0, 0, 4096) gives no tilt
    // and leaves the object's own turn about z.
    const int16_t angles[3] = {
        int16_t(-ratan2Int(n.y, n.z)),
        int16_t(ratan2Int(n.x, int32_t(sqrtFixed(uint32_t(16777216 - n.x * n.x) >> 12)))),
        obj->rot.z,
    };
    int16_t s[3][3], m[3][3];
    rotMatrix(angles, s);
    matrixMultiply(m, view->m, s);

    // Must follow matrixMultiply, which works through the same engine and may leave other values
    // in its registers.
    std::memcpy(R.rotation, view->m, sizeof R.rotation);
    for (int k = 0; k < 3; ++k)
        R.translation[k] = view->t[k];
    R.v0 = {obj->shadowX, obj->shadowY, obj->groundZ};
    transformRotTrans();
    const int32_t t[3] = {R.rotated[0], R.rotated[1], R.rotated[2]};

    const Model* model = objectModel(obj);
    const int32_t radius = model != nullptr ? model->radius() : 0;
    int32_t size;
    if (isPlayer(obj)) {
        // Radius 480 on the ground gives 4096, scale 1.0; at h = 640 the second factor is 2048 and
        // the size halves.
        size = ((radius * 4096) / kPlayerSizeDivisor * (4096 - h * 4096 / kShadowReach)) >> 12;
    } else if (own) {
        // q comes to three quarters at the full depth, so the shadow shrinks to a quarter, not to
        // nothing: with shadowSize 130, size falls from 4096 at h = 0 to 1024.
        const int32_t q = ((h * 4096) / obj->shadowDepth() * 3) >> 2;
        size = ((4096 - q) * obj->shadowSize()) / kOwnSizeDivisor;
    } else {
        size = ((radius * 4096) / kSizeDivisor * (4096 - h * 4096 / kShadowReach)) >> 12;
    }
    const int32_t scale[3] = {size, size, size};
    scaleMatrix(m, scale);
    std::memcpy(R.rotation, m, sizeof R.rotation);
    for (int k = 0; k < 3; ++k)
        R.translation[k] = t[k];
    const SegmentEmitHook emit = gGameState->drawHooks.emitSegmentPolygons;
    if (emit != nullptr) buffer->cursor = emit(modelSegment(shadow, 0), buffer, shadow, table);
}
