/*
 * Carries the hero along the position track of a key set, one time unit a step, then drops it into
 * a fall. playerFollowCapture records the ride in gPlayerFollow and raises two player flags.
 * playerFollowStep boards the hero at time 0, places it from the track and lets go once the time
 * reaches the path's length. That one global holds the whole capture, so letGo has to read the
 * trigger from it before resetting it.
 */
#include "game/player/playerpath.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/keytrack.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playermove.h"
#include "game/player/playerride.h"

PlayerFollow gPlayerFollow;

namespace {

constexpr int32_t kRideAnim = 19;     // carried: the launched and falling pose
constexpr int32_t kTriggerLetGo = -1; // the trigger's state once the hero is let go on its path
constexpr uint16_t kGroundBits = CONTACT_ON_GROUND | CONTACT_GROUNDED | CONTACT_ON_GROUND_LAST;

// Null for no key set, no position track or an empty one; the step then lets the hero go with no
// motion.
const KeyTrack* rideTrack() {
    if (gPlayerFollow.keySet == 0) return nullptr;
    const KeyTrack* track = ptr32<KeySet>(gPlayerFollow.keySet)->track(kKeySetPosition);
    return track != nullptr && track->count() > 0 ? track : nullptr;
}

// The hero's first ride frame: airborne, no speed, no gravity of its own.
void board(Object* player, PlayerState* ps) {
    playerStateWord(player) = PS_FALL;
    player->anim = kRideAnim;
    player->frame = 0;
    for (int w = kPlayerVelocityWord; w <= kPlayerGravityWord; ++w)
        player->script[w] = 0;
    ps->setI16(pst::kSpeedIndex, 0);
    ps->setI16(pst::kSpeedStepFrame, 0);
}

// The end: the hero falls on from where the path left it, with this frame's motion, and the trigger
// takes over (its state -1 watches for the landing).
void letGo(Object* player, PlayerState* ps, const SVector& motion) {
    playerFlagsWord(player) &= ~(PF_FOLLOW_PATH | PF_RIDING);
    int32_t* v = playerVelocity(player);
    v[0] = motion.x, v[1] = motion.y, v[2] = motion.z;
    playerStateWord(player) = PS_FALL;
    ps->setI16(pst::kFallFrames, 0);
    ps->setI16(pst::kFallHeight, 0);
    ps->setI16(pst::kFallStartZ, player->pos.z);
    // Relies on x, y and z being adjacent 16-bit fields of pos.
    for (int a = 0; a < 3; ++a)
        ps->setI16(pst::kTakeOff + 2 * uint32_t(a), (&player->pos.x)[a]);
    if (Object* trigger = objectRefGet(gPlayerFollow.trigger)) trigger->state() = kTriggerLetGo;
    playerFollowReset();
}

} // namespace

void playerFollowReset() {
    gPlayerFollow = PlayerFollow{};
}

bool playerFollowCapture(Object* player, Object* trigger, Addr32 keySet, int16_t length) {
    if (player == nullptr || (playerFlagsWord(player) & PF_RIDING)) return false;
    objectRefSet(&gPlayerFollow.trigger, trigger);
    gPlayerFollow.keySet = keySet;
    gPlayerFollow.pathLength = length;
    gPlayerFollow.time = 0;
    playerFlagsWord(player) |= PF_FOLLOW_PATH | PF_RIDING;
    return true;
}

bool playerFollowing(const Object* player) {
    return player != nullptr && gPlayerFollow.keySet != 0 &&
           (player->script[kPlayerFlagsWord] & PF_FOLLOW_PATH);
}

void playerFollowDrop(Object* player) {
    // Bit 0x2 can also belong to a slider, so the flags are cleared only when a capture is
    // recorded; the capture is forgotten either way.
    if (playerFollowing(player)) playerFlagsWord(player) &= ~(PF_FOLLOW_PATH | PF_RIDING);
    playerFollowReset();
}

void playerFollowStep(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    if (playerMovementMode(player) == PLAYER_MODE_WALL) playerLeaveWallMode(player, gs, ps);
    const KeyTrack* track = rideTrack();
    if (track == nullptr) {
        letGo(player, ps, SVector{0, 0, 0});
        return;
    }
    if (gPlayerFollow.time == 0) board(player, ps);
    // The cursor is built afresh and sought by time, so no cursor state has to survive between
    // frames.
    KeyCursor cursor{};
    keyTrackSeek(track, &cursor, gPlayerFollow.time);
    int16_t p[3];
    const SVector before = player->pos;
    if (evalRotationTrack(track, &cursor, p)) {
        player->pos = SVector{p[0], p[1], p[2]};
        moveCollisionFaces(
            player, SVector{int16_t(p[0] - before.x), int16_t(p[1] - before.y), int16_t(p[2] - before.z)},
            gs);
    }
    // Measured after the collision call, so the heading and the let-go speed follow where the hero
    // really ended up.
    const SVector motion{int16_t(player->pos.x - before.x), int16_t(player->pos.y - before.y),
                         int16_t(player->pos.z - before.z)};
    if (motion.x != 0 || motion.y != 0) {
        // Heading 0 points along -y, hence the added quarter turn: motion along +x gives 0 + 1024,
        // along -y gives -1024 + 1024 = 0. Purely vertical motion keeps the old heading.
        const int16_t heading = int16_t((ratan2(motion.y, motion.x) + 1024) & 4095);
        ps->setI16(pst::kHeading, heading);
        ps->setI16(pst::kTargetHeading, heading);
        player->rot = SVector{0, 0, heading};
    }
    ps->setI16(pst::kContactFlags, ps->u16(pst::kContactFlags) & ~kGroundBits);
    // While this flag is set, playerPowerUpdate reads the scripted pad.
    player->flags |= kPlayerHoldFlag;
    // Tested after the move, so the last key time is played too: a length of 30 takes 31 steps,
    // times 0 to 30.
    if (gPlayerFollow.time >= gPlayerFollow.pathLength) {
        letGo(player, ps, motion);
        return;
    }
    gPlayerFollow.time = int16_t(gPlayerFollow.time + 1);
}
