/*
 * Turns contact records into the hero's position, contact flags and damage. playerCollide works on
 * the record player->collision points to: it pushes the hero out, ORs bits into the contact flags
 * and keeps the latest normal and surface in gPlayerContact. playerInteract builds a standing
 * record from the stored ground query, runs it through playerCollide, sends the object underfoot a
 * mirrored record and then probes the floor ahead. It derives the grounded bit and groundPoly
 * last, because both depend on what the earlier steps left in the flags and in gPlayerContact.
 */
#include "game/player/playercontact.h"

#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/objects/primitive.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerhooks.h"
#include "game/player/playermove.h"
#include "game/player/playerpath.h"
#include "game/render/fxspawn.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"

namespace {

// One bit more than the next mask: a hero on a slider skips playerCollide but still goes through
// playerInteract.
constexpr uint32_t kStatesNoCollide = 0x32010000;  // slider, prize, exit, tally
constexpr uint32_t kStatesNoInteract = 0x32000000; // prize, exit, tally
constexpr uint32_t kStatesWallPush = 0x4046A;      // walk, jump, bounce, fall, push, duck jump
constexpr uint32_t kStatesDucking = 0x7000;
constexpr int64_t kFacingWall = 0xF00000; // 0.9375 in 4.12 x 4.12
constexpr uint16_t kPrimSolid = 0x2000, kPrimNotSolid = 0x4000;
constexpr uint16_t kFaceSlippery = 0x1;
constexpr uint16_t kFaceNoWall = 0x2 | 0x10 | 0x8000;
constexpr uint16_t kFaceHurts = 0x8;
constexpr uint16_t kFaceSlider = 0x20;
constexpr uint16_t kFaceTailPasses = 0x40;
constexpr uint8_t kKindBody = 0, kKindTail = 9;
constexpr uint32_t kGroundProbeFlags = 31;
constexpr int32_t kReach = 128;
constexpr int32_t kFloorAheadDistance = 64;

// A null primitive gives 0, so it counts as not solid.
uint16_t primFlags(Addr32 prim) {
    return prim != 0 ? rd16(ptr32<uint8_t>(prim, 2)) : 0;
}
// A null primitive gives 0, which equals kKindBody, so it is treated as part of the body.
uint8_t primKind(Addr32 prim) {
    return prim != 0 ? rd8(ptr32<uint8_t>(prim + coll::kSphereKind, 1)) : 0;
}
// Adds bits and clears none, so several contacts in one pass accumulate.
void setContact(PlayerState* ps, uint16_t bits) {
    ps->setI16(pst::kContactFlags, ps->u16(pst::kContactFlags) | bits);
}

bool onGround(const PlayerState* ps) {
    return ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND;
}

// Moves the hero by the push and hands the same push to moveCollisionFaces, so that both are given
// one displacement.
void pushOut(Object* player, const SVector& push, GameState* gs) {
    player->pos.x = fx::trunc16(player->pos.x + push.x);
    player->pos.y = fx::trunc16(player->pos.y + push.y);
    player->pos.z = fx::trunc16(player->pos.z + push.z);
    moveCollisionFaces(player, push, gs);
}

// The null test matters when there is no carrier: a carrier word of 0 would otherwise match a null
// object.
bool isCarrier(const PlayerState* ps, const Object* other) {
    return other != nullptr && ps->u32(pst::kCarrier) == addr32(other);
}

// Raises a request bit; the carrier word itself stays as it is.
void releaseCarrier(PlayerState* ps) {
    ps->setI16(pst::kActionFlags, ps->u16(pst::kActionFlags) | ACTION_RELEASE_CARRIER);
}

// With the hold flag set, input comes from script pad 0 instead of the real pad.
PadState* padOf(GameState* gs, const Object* player) {
    return (player->flags & kPlayerHoldFlag) ? &gs->scriptPads[0] : &gs->pads[0];
}

// A vertical probe at (x, y) from z0 up to z1 with the hero left out; the height it stopped at.
CollisionProbe groundProbe(Object* player, GameState* gs, int16_t x, int16_t y, int32_t z0, int32_t z1,
                           SVector* stop) {
    // `from` is both the start of the probe and its result: it is read back into *stop after
    // collisionProbe returns.
    SVector from{x, y, fx::trunc16(z0)}, to{x, y, fx::trunc16(z1)};
    CollisionProbe probe{};
    probe.from = &from;
    probe.to = &to;
    probe.flags = kGroundProbeFlags;
    probe.owner = player;
    // The flag keeps the hero out of his own probe, so it has to be cleared again as soon as the
    // probe is done.
    player->flags |= OBJ_PROBING;
    collisionProbe(&probe, gs);
    player->flags &= ~uint32_t(OBJ_PROBING);
    *stop = from;
    return probe;
}

// The player's forward axis: column 1 of its root segment's matrix.
void forwardAxis(const Object* player, int32_t out[3]) {
    int16_t m[3][3];
    const int16_t angles[3] = {player->rot.x, player->rot.y, player->rot.z};
    rotMatrix(angles, m);
    out[0] = m[0][1], out[1] = m[1][1], out[2] = m[2][1];
}

void collideWithObjectPrimitive(Object* player, GameState* gs, PlayerState* ps, const CollisionRecord* rec,
                                uint8_t ownKind) {
    const int16_t k = rec->thisKind;
    const uint16_t other = primFlags(rec->otherPrim);
    // A standing contact pushes out whatever the other primitive's flags say. Other contacts need
    // a solid primitive without the not-solid bit, and a tail contact does not push at all.
    if (k == kContactStanding || (ownKind != kKindTail && (other & kPrimSolid) && !(other & kPrimNotSolid))) {
        pushOut(player, rec->push, gs);
        if (k == CONTACT_SPHERE && !isCarrier(ps, rec->other)) releaseCarrier(ps);
    }
    // Returns before the attack and damage tests, so standing on an object's sphere neither hits
    // it nor hurts the hero here.
    if (k == kContactStanding) {
        setContact(ps, CONTACT_ON_GROUND);
        return;
    }
    // Read before playerAttackHit, so the test uses the impact flag as it stood before this hit.
    // The first tail contact cannot hurt the hero.
    const bool firstTailContact = ownKind == kKindTail && !(playerFlagsWord(player) & PF_IMPACT_MADE);
    playerAttackHit(player, rec);
    // The hero is hurt when the other primitive's class is strictly higher; equal classes leave
    // him unharmed.
    if (!firstTailContact &&
        primitiveClass(rec->otherPrim, rec->otherKind) > primitiveClass(rec->thisPrim, k))
        playerHurtDefault(player, gs);
}

} // namespace

void playerCollide(Object* player, GameState* gs) {
    PlayerState* ps = playerStateOf(player);
    const CollisionRecord* rec = player->collision;
    if (ps == nullptr || rec == nullptr) return;
    const uint32_t state = playerStateWord(player);
    if (playerMovementMode(player) == PLAYER_MODE_WALL || gs->tallyMode == 1 || gs->gameMode == GAME_MODE_PAUSE ||
        (state & kStatesNoCollide))
        return;
    const int16_t k = rec->thisKind, o = rec->otherKind;
    const uint8_t ownKind = k == CONTACT_SPHERE ? primKind(rec->thisPrim) : kKindBody;
    // While segment 1 carries the scaled mark, the tail and other non-body spheres touch nothing;
    // in the shocked state the same goes for body spheres.
    if (k == CONTACT_SPHERE && (ownKind != kKindBody || state == PS_SHOCKED) && player->segmentXforms != nullptr &&
        player->segmentXforms[1].scaledMark == 1)
        return;

    if (o == CONTACT_SPHERE) {
        collideWithObjectPrimitive(player, gs, ps, rec, ownKind);
        return;
    }

    SVector normal;
    // When no normal can be worked out, the one from an earlier contact stays in place.
    if (collisionNormal(rec, &normal, gs)) gPlayerContact.normal = normal;
    const uint16_t other = primFlags(rec->otherPrim);
    const bool face = o == CONTACT_FACE || o == CONTACT_TERRAIN;
    // Stays 0 for boxes, so the slippery, hurting and slider tests below cannot hold for them.
    const uint16_t faceFlags = face && rec->otherPrim != 0 ? playerSurfaceFlags(rec->otherPrim) : 0;

    // Non-body spheres can hit things but do not move the hero or set contact flags. A face marked
    // kFaceTailPasses lets them through, and terrain gives no hit either.
    if (k == CONTACT_SPHERE && ownKind != kKindBody) {
        if ((o == CONTACT_BOX && (other & kPrimSolid)) || (o == CONTACT_FACE && !(faceFlags & kFaceTailPasses)))
            playerAttackHit(player, rec);
        return;
    }

    if (face) gPlayerContact.surface = rec->otherPrim;
    if (face || (o == CONTACT_BOX && (other & kPrimSolid))) {
        if (k == kContactStanding) {
            if (o != CONTACT_BOX && (faceFlags & kFaceSlippery))
                setContact(ps, CONTACT_ON_GROUND | CONTACT_SLIPPERY);
            else
                setContact(ps, CONTACT_ON_GROUND);
        } else if (k == CONTACT_SPHERE) {
            if (state & kStatesWallPush) {
                int32_t f[3];
                forwardAxis(player, f);
                const int64_t dot =
                    int64_t(f[0]) * gPlayerContact.normal.x + int64_t(f[1]) * gPlayerContact.normal.y +
                    int64_t(f[2]) * gPlayerContact.normal.z;
                // Both vectors use 4096 for 1.0, so a perfect match gives 16777216. The limit of
                // 15728640 accepts directions within about 20 degrees of each other.
                if (dot > kFacingWall) {
                    // A box can be pushed against while walking or pushing; a face or terrain
                    // counts in each of the wall-push states unless its flags forbid it.
                    const bool box = o == CONTACT_BOX && (state & (PS_WALK | PS_PUSH));
                    if (box || (o != CONTACT_BOX && !(faceFlags & kFaceNoWall))) setContact(ps, CONTACT_WALL_PUSH);
                }
            }
            setContact(ps, CONTACT_SIDE);
            // Touching the carrier itself keeps the ride; touching anything else solid asks for
            // its release.
            if (o == CONTACT_TERRAIN || !isCarrier(ps, rec->other)) releaseCarrier(ps);
        }
        pushOut(player, rec->push, gs);
    }

    if (playerMovementMode(player) == PLAYER_MODE_NORMAL && o != CONTACT_BOX) {
        // Hurting is tested first, so a surface with both flags hurts and is not grabbed as a
        // slider.
        if (faceFlags & kFaceHurts)
            playerHurtKnockback(gs, ps->i16(pst::kKnockSpeed), rec->otherPrim);
        else if ((faceFlags & kFaceSlider) && !(gs->stateFlags & STATE_FREE_CAMERA))
            playerTryGrabSlider(player, gs, ps, padOf(gs, player));
    }
}

void playerSendBump(const CollisionProbe* query, const SVector& push) {
    GameState* gs = gGameState;
    Object* obj = query->hitObject;
    if (gs == nullptr || obj == nullptr || obj->collide == nullptr) return;
    Object* player = gs->player;
    const PlayerState* ps = playerStateOf(player);
    CollisionRecord r{};
    // The roles are swapped: what the probe hit becomes the receiver's own side, and the hero
    // becomes the standing party.
    r.thisKind = int16_t(query->state);
    r.otherKind = kContactStanding;
    r.thisPrim = query->hitPrim;
    r.otherPrim = ps != nullptr ? ps->u32(pst::kNearModel) : 0;
    r.self = obj;
    r.other = player;
    r.push = SVector{fx::trunc16(-push.x), fx::trunc16(-push.y), fx::trunc16(-push.z)};
    // The record lives on this stack frame, so the object's previous pointer must be put back
    // before returning.
    CollisionRecord* saved = obj->collision;
    obj->collision = &r;
    obj->collide(obj, gs);
    obj->collision = saved;
}

void playerInteract(GameState* gs) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr || gs->tallyMode == 1 || (playerStateWord(player) & kStatesNoInteract)) return;
    playerUpdateSurfaceEffect(player);
    const int32_t mode = playerMovementMode(player);
    // Wall mode with PF_NO_WALL_TESTS set falls through to the ground handling below.
    if (mode == PLAYER_MODE_WALL && !(playerFlagsWord(player) & PF_NO_WALL_TESTS)) {
        playerClimbTest(player, gs, gPlayerProbes);
        playerWallTest(player, gs, ps, padOf(gs, player));
    } else {
        const int32_t z = player->pos.z;
        // A ducking hero may have a ground height well above him. With z = 1000, a groundZ from
        // 1033 to 1256 is replaced by a new probe from 744 up to 1128.
        if ((playerStateWord(player) & kStatesDucking) && player->groundZ > z + 32 && player->groundZ <= z + 256) {
            SVector stop;
            groundProbe(player, gs, player->pos.x, player->pos.y, z - 256, z + kReach, &stop);
            player->groundZ = stop.z;
        }
        const int32_t ground = player->groundZ;
        // A hero carried along a path stands on nothing.
        if (playerVelocity(player)[2] < 1 && ground > z - 64 && ground < z + kReach &&
            !playerFollowing(player)) {
            CollisionProbe query{};
            query.state = int32_t(ps->u32(pst::kGroundQuery));
            query.hitPrim = ps->u32(pst::kGroundQuery + 4);
            const Addr32 hitObject = ps->u32(pst::kGroundQuery + 8);
            query.hitObject = hitObject != 0 ? ptr32<Object>(hitObject) : nullptr;
            CollisionRecord r{};
            r.thisKind = kContactStanding;
            r.otherKind = int16_t(query.state);
            r.otherPrim = query.hitPrim;
            r.self = player;
            r.other = query.hitObject;
            r.push = SVector{0, 0, fx::trunc16(ground - z)};
            const SVector push = r.push;
            // The standing record is local, so the hero's own record pointer is saved and restored
            // around the call.
            CollisionRecord* saved = player->collision;
            player->collision = &r;
            playerCollide(player, gs);
            player->collision = saved;
            playerSendBump(&query, push);
        } else if (mode == PLAYER_MODE_WARP) {
            gPlayerNeighbours.cameraLookRelease(gs);
        }
    }
    // Runs after the standing contact because it needs this pass's on-ground bit.
    playerProbeFloorAhead(player, gs, ps, 0);
    const uint16_t contact = ps->u16(pst::kContactFlags);
    // The grounded bit is rebuilt from the on-ground bit on each full pass, so it drops as soon as
    // the hero has no ground contact.
    ps->setI16(pst::kContactFlags,
               (contact & ~CONTACT_GROUNDED) | ((contact & CONTACT_ON_GROUND) ? CONTACT_GROUNDED : 0));
    player->groundPoly = onGround(ps) ? gPlayerContact.surface : 0;
}

void playerProbeFloorAhead(Object* player, GameState* gs, PlayerState* ps, int32_t) {
    ps->setI16(pst::kContactFlags, ps->u16(pst::kContactFlags) & ~kContactFloorProbed);
    const uint32_t state = playerStateWord(player);
    if (!(state == PS_IDLE || state == PS_EDGE) || !onGround(ps)) return;
    // The point tested lies 64 units along the target heading: for heading 0 the sine is 0 and the
    // cosine 4096, giving x + 0 and y - 64.
    const int32_t h = ps->i16(pst::kTargetHeading);
    const int16_t x = fx::trunc16(player->pos.x + ((rsin(h) * kFloorAheadDistance) >> 12));
    const int16_t y = fx::trunc16(player->pos.y + ((-rcos(h) * kFloorAheadDistance) >> 12));
    SVector stop;
    const CollisionProbe probe = groundProbe(player, gs, x, y, player->pos.z - 128, player->pos.z + 128, &stop);
    if (probe.state != CONTACT_NONE) setContact(ps, CONTACT_FLOOR_AHEAD | kContactFloorProbed);
}

int32_t playerPartSegment(const Object* player, Addr32 prim) {
    const Model* model = player != nullptr && player->def != nullptr ? defModel(player->def, 0) : nullptr;
    if (model == nullptr || prim == 0) return -1;
    constexpr struct {
        uint32_t which, bytes;
    } kLists[] = {{kCollSpheres, coll::kSphereBytes}, {kCollBoxes, coll::kBoxBytes}};
    for (uint32_t seg = 0; seg < model->segmentCount(); ++seg)
        for (const auto& l : kLists) {
            const Addr32 at = segmentCollision(model, seg, l.which);
            if (at == 0) continue;
            const CollisionList list = collisionList(at);
            // Computed in 64 bits so that a list near the top of the address range cannot wrap
            // around.
            const uint64_t end = uint64_t(list.array) + uint64_t(list.count) * l.bytes;
            // The remainder test accepts the start of an entry, not an address inside one.
            if (list.array != 0 && prim >= list.array && prim < end && (prim - list.array) % l.bytes == 0)
                return int32_t(seg);
        }
    return -1;
}

bool playerPartIsHeld(const Object* player, Addr32 prim) {
    const PlayerState* ps = playerStateOf(player);
    if (ps == nullptr || ps->u32(pst::kHeldObject) == 0) return false;
    const int32_t seg = playerPartSegment(player, prim);
    // The seg >= 0 test keeps "not found" (-1) from matching a held segment of -1.
    return seg >= 0 && seg == ps->i16(pst::kHeldSegment);
}
