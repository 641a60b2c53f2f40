#include "game/player/playerledge.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/player/playerhooks.h"
#include "game/render/matrixrecord.h"
#include "game/render/renderservices.h"

namespace {

// Every object bucket and the terrain; surfaces count where they face the probe (a top seen from
// above, a wall from the hero's side), which a crossing from a surface's back would never find.
constexpr uint32_t kLedgeProbeFlags = 63 | PROBE_FRONT_CROSSINGS;
constexpr uint16_t kFaceNotGrabbable = 0x200 | 0x1;
constexpr uint32_t kDefClimbable = 0x400;     // ObjectDef flag: its faces and boxes can be climbed
constexpr int16_t kUnscaledTransformMark = 1; // a transform list marked 1 is no collision surface

// (sin h, -cos h) scaled by `length`, each component >> 12.
void ahead(int32_t heading, int32_t length, int32_t* dx, int32_t* dy) {
    *dx = (length * rsin(heading)) >> 12;
    *dy = (length * -rcos(heading)) >> 12;
}

bool grabbableSurface(const CollisionProbe& probe) {
    switch (probe.state) {
    case CONTACT_TERRAIN:
    case CONTACT_FACE:
        return !(rd16(ptr32<uint8_t>(probe.hitPrim + 6, 2)) & kFaceNotGrabbable);
    case CONTACT_BOX:
        return rd16(ptr32<uint8_t>(probe.hitPrim, 2)) & coll::BOX_ACTIVE;
    default:
        return false;
    }
}

} // namespace

int32_t playerProbeLedge(SVector* from, SVector* to, PlayerState* ps, int32_t mode) {
    Object* player = playerObject();
    SVector start = *from;
    CollisionProbe probe{};
    probe.from = &start;
    probe.to = to;
    probe.flags = kLedgeProbeFlags;
    probe.owner = player;
    const uint32_t wasProbing = player->flags & OBJ_PROBING;
    player->flags |= OBJ_PROBING;
    gRenderServices.collisionProbe(&probe, gGameState);
    player->flags = (player->flags & ~uint32_t(OBJ_PROBING)) | wasProbing;
    if (probe.state == CONTACT_NONE) return 0;
    *to = probe.contact;
    if (mode == LEDGE_PROBE_ANY) return 1;

    if (probe.normal.z <= kLedgeFlatness || !grabbableSurface(probe)) return 0;
    Object* obj = probe.hitObject;
    if (obj == nullptr) {
        ps->setU32(pst::kLedgeObject, 0);
        return 1;
    }
    if (obj->segmentXforms != nullptr && obj->segmentXforms[0].scaledMark == kUnscaledTransformMark) return 0;
    ps->setU32(pst::kLedgeObject, addr32(obj));
    if (obj->def != nullptr && !(obj->def->flags() & kDefClimbable)) return 0;
    return 1;
}

void playerLedgeGrabTest(Object* player, GameState*, PlayerState* ps) {
    if (ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND) return;
    if (playerFlagsWord(player) & (PF_RISING | PF_HELD_DYING)) return;
    if (player->pos.z - player->groundZ <= kLedgeMinHeight) return;

    const int32_t heading = ps->i16(pst::kHeading);
    int32_t ax = 0, ay = 0;
    ahead(heading, kLedgeReach, &ax, &ay);
    const int16_t x = player->pos.x, y = player->pos.y, z = player->pos.z;
    const int16_t reachX = int16_t(x + ax), reachY = int16_t(y + ay);

    SVector from{reachX, reachY, int16_t(z + kLedgeProbeHeight)};
    SVector top{reachX, reachY, z};
    if (!playerProbeLedge(&from, &top, ps, LEDGE_PROBE_TOP)) return;

    from = {x, y, int16_t(z + kLedgeProbeHeight)};
    SVector space{reachX, reachY, int16_t(z + kLedgeProbeHeight)};
    if (playerProbeLedge(&from, &space, ps, LEDGE_PROBE_ANY)) {
        ps->setU32(pst::kLedgeObject, 0);
        return;
    }

    player->pos.z = top.z;
    from = {x, y, int16_t(top.z - kLedgeWallDrop)};
    SVector wall{reachX, reachY, int16_t(top.z - kLedgeWallDrop)};
    if (playerProbeLedge(&from, &wall, ps, LEDGE_PROBE_ANY)) {
        int32_t bx = 0, by = 0;
        ahead(heading, kLedgeStandOff, &bx, &by);
        player->pos.x = int16_t(wall.x - bx);
        player->pos.y = int16_t(wall.y - by);
    }

    player->flags |= kPlayerHoldFlag;
    playerMovementMode(player) = PLAYER_MODE_NORMAL;
    playerStateWord(player) = PS_LEDGE_CLIMB;
    player->anim = 31;
    player->frame = 0;
    playerVelocity(player)[2] = 0;
    player->script[kPlayerGravityWord] = 0;
    ps->setI16(pst::kSpeedIndex, 0);
    ps->setI16(pst::kSpeedStepFrame, 0);
    if (player->points != nullptr) player->points[0].y = 0;
}

namespace {

// Carries the climbing hero with the ledge's object: the hero's offset from the wall point 240 ahead
// is taken into the object's old frame and back out with its new one.
void followLedge(Object* player, const Object* ledge) {
    const MatrixRecord& now = ledge->segmentXforms[0];
    const MatrixRecord& old = ledge->prevSegmentXforms[0];
    EulerAngles eNew, eOld;
    matrixToEuler(now.m, eNew, kEulerRotMatrixOrder);
    matrixToEuler(old.m, eOld, kEulerRotMatrixOrder);

    int32_t fx = 0, fy = 0;
    ahead(player->rot.z, kLedgeStandOff, &fx, &fy);
    const int64_t r[3] = {player->pos.x - old.t[0] + fx, player->pos.y - old.t[1] + fy,
                          player->pos.z - old.t[2]};
    int64_t local[3], world[3];
    for (int i = 0; i < 3; ++i) // the transpose of the old rotation
        local[i] = (old.m[0][i] * r[0] + old.m[1][i] * r[1] + old.m[2][i] * r[2]) >> 12;
    for (int i = 0; i < 3; ++i)
        world[i] = (now.m[i][0] * local[0] + now.m[i][1] * local[1] + now.m[i][2] * local[2]) >> 12;
    // The hero turns with the ledge and hangs back from the pivot along its new facing, so that the
    // next frame finds the same pivot again.
    player->rot.z = int16_t(player->rot.z + eNew[2] - eOld[2]);
    ahead(player->rot.z, kLedgeStandOff, &fx, &fy);
    player->pos.x = int16_t(world[0] + now.t[0] - fx);
    player->pos.y = int16_t(world[1] + now.t[1] - fy);
    player->pos.z = int16_t(world[2] + now.t[2]);
}

} // namespace

void playerStateLedgeClimb(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    if (player->flags2 & OBJ2_ANIM_ENDED) {
        player->flags &= ~kPlayerHoldFlag;
        playerStateWord(player) = PS_IDLE;
        player->anim = 0;
        player->frame = 0;
        if (player->segmentXforms != nullptr) {
            const MatrixRecord& body = player->segmentXforms[1];
            player->pos = {int16_t(body.t[0]), int16_t(body.t[1]), int16_t(body.t[2] - kLedgeClimbDrop)};
        }
        if (const Addr32 carrier = ps->u32(pst::kCarrier)) {
            ptr32<Object>(carrier)->flags &= ~uint32_t(OBJ_PLAYER_ON);
            ps->setI16(pst::kActionFlags, ps->u16(pst::kActionFlags) & ~ACTION_ASKED);
        }
    } else if (const Addr32 ledge = ps->u32(pst::kLedgeObject)) {
        const Object* obj = ptr32<const Object>(ledge);
        if (obj->segmentXforms != nullptr && obj->prevSegmentXforms != nullptr) followLedge(player, obj);
    }
    if (player->frame == 1) gPlayerNeighbours.voiceMaybePlay(9, 2);
    player->flags2 &= ~uint32_t(OBJ2_CASTS_SHADOW);
    (void)gs;
}
