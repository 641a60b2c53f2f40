/*
 * Runs the hero's behaviour as a set of per-state handlers, which share the state word, animation
 * and frame on the Object and the tuning values and counters in PlayerState. A handler first deals
 * with its own ending or timing, then calls try routines that look at the pad and contact flags
 * and may switch the state. A later try sees what an earlier one wrote, so call order decides
 * which action wins. The tongue part feeds a collision query into the collectible code and applies
 * the pickup. The effects at the end move the hero by a decaying impulse and spawn dust and
 * debris.
 */
#include "game/player/playerstates.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/objects/lifecycle.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playercarry.h"
#include "game/player/playerhooks.h"
#include "game/player/playerledge.h"
#include "game/player/playerpower.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/hud.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "platform/sys/crt.h"

const Model* gPlayerDustModel = nullptr;
const Model* gPlayerDebrisModel = nullptr;
// Entry 0 is the operation playerTongueEat calls on a collectible the tongue tip touched; while it
// is null the touch has no effect.
ObjectOp gCollectibleCollide[4] = {};

namespace {

void recImpactEffect(Object* at, GameState* gs) {
    playerRecordCall("spawnImpactEffect");
    spawnImpactEffect(at, gs);
}
void recSpawnStars(Object* owner, int32_t zOffset, int32_t scale, int32_t segment, int32_t scaleZ,
                   int32_t frames) {
    playerRecordCall("objectSpawnStars", zOffset, scale, frames);
    objectSpawnStars(owner, zOffset, scale, segment, scaleZ, frames);
}
void recVoiceRequest(int32_t category) {
    playerRecordCall("voiceRequest", category);
}
// Returns -1, which playerStateTailWhip reads as no voice entry, so with the default table a whip
// that hits asks for no voice.
int32_t noLevelVoice(GameState*) {
    return -1;
}
// Reports silence for any sound, so with the default table the extra-life pickup plays its sound
// every time.
bool noSoundPlaying(int32_t) {
    return false;
}
void recMusicVariable(int32_t a, int32_t b) {
    playerRecordCall("musicVariable", a, b);
}
void runSignal(Object* owner, Addr32 stream) {
    playerRecordCall("signalRun", int32_t(stream));
    signalRunStream(owner, stream, nullptr);
}
// Filled by position, so the entries must stay in the member order of PlayerStateNeighbours. The
// voice and music entries just record the call; the effect, star and signal entries record it and
// then carry it out.
constexpr PlayerStateNeighbours kStateNeighbours = {recImpactEffect, recSpawnStars,  recVoiceRequest,
                                                    noLevelVoice,    noSoundPlaying, recMusicVariable,
                                                    runSignal};

} // namespace

PlayerStateNeighbours gPlayerStateNeighbours = kStateNeighbours;

// Puts back the default call table and clears the model and collide pointers. Puffs, debris and
// tongue catches then do nothing until those pointers are set again, because their users test for
// null.
void playerStatesReset() {
    gPlayerStateNeighbours = kStateNeighbours;
    gPlayerDustModel = gPlayerDebrisModel = nullptr;
    for (ObjectOp& op : gCollectibleCollide)
        op = nullptr;
}

namespace {

constexpr uint32_t kPressedActions = 0xCE0;      // DUCK, JUMP, TONGUE, TAIL WHIP
constexpr uint32_t kHeldDirections = 0x8000000F; // the four directions and the stick-moved bit
// Every button of the pad (LOOK and the camera buttons among them) and the stick-moved bit.
constexpr uint32_t kAnyButton = 0x0000FFFF | 0x80000000;
constexpr uint32_t kPadDuck = PAD_DUCK | PAD_DUCK2;
constexpr uint32_t kFirstPadDuckLatch = 0x40000000;  // the first pad keeps the crouch while this is held
constexpr uint32_t kObjNoJump = 0x40000;             // player Object flag: jumping is not allowed
constexpr uint32_t kStateFlagsPrizeShow = 0x8000000; // GameState stateFlags: timers pause for the prize
// Angles run 4096 to the circle, so this is about 125 degrees: the stick must swing well past a
// right angle to count as a reversal.
constexpr int32_t kSkidAngle = 1422;
constexpr int32_t kTongueTipSegment = 19;
constexpr int32_t kTongueRadius = 10;
constexpr int32_t kCaughtAngleWord = 12; // the caught object's direction toward the hero (low i16)
constexpr int32_t kMaxHitPoints = 4;

bool onGround(const PlayerState* ps) {
    return ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND;
}
bool contact(const PlayerState* ps, uint16_t bit) {
    return ps->u16(pst::kContactFlags) & bit;
}
bool animEnded(const Object* p) {
    return p->flags2 & OBJ2_ANIM_ENDED;
}
bool scripted(const Object* p) {
    return p->flags & kPlayerHoldFlag;
}
// Action buttons count just on the frame they are pressed, directions for as long as they are
// held. A hero with nothing but the jump button held down therefore still counts as having no
// input.
bool noInput(const PadState* pad) {
    return !(pad->pressed & kPressedActions) && !(pad->held & kHeldDirections);
}
int32_t& verticalSpeed(Object* p) {
    return playerVelocity(p)[2];
}

// Every state change writes the state bit and the animation, and frame 0 unless the frame is kept.
void enter(Object* p, uint32_t state, int32_t anim) {
    playerStateWord(p) = state;
    p->anim = uint8_t(anim);
    p->frame = 0;
}
// For changes between related cycles, such as walk to run, where the new animation goes on from
// the current frame number instead of restarting.
void enterKeepFrame(Object* p, uint32_t state, int32_t anim) {
    playerStateWord(p) = state;
    p->anim = uint8_t(anim);
}
// Freezes a finished animation on its final pose: with 14 frames the frame becomes 13. An
// animation without frames is left alone, as n - 1 would be negative.
void holdLastFrame(Object* p) {
    const int32_t n = animFrameCount(p);
    if (n > 0) p->frame = int16_t(n - 1);
}
void stopSpeed(PlayerState* ps) {
    ps->setI16(pst::kSpeedIndex, 0);
    ps->setI16(pst::kSpeedStepFrame, 0);
}
void clearFlags(Object* p, uint32_t bits) {
    playerFlagsWord(p) &= ~bits;
}

// Entry `index` of one of the speed-indexed tables, 0 outside it or without the table.
int32_t speedTableEntry(const PlayerState* ps, uint32_t table, int32_t index) {
    const Addr32 at = ps->u32(table);
    if (at == 0 || index < 0 || index >= ps->i16(pst::kSpeedSteps)) return 0;
    return rdI16(ptr32<const uint8_t>(at + 2 * uint32_t(index), 2));
}
int32_t topSpeedIndex(const PlayerState* ps) {
    return ps->i16(pst::kSpeedSteps) - 1;
}
// Sets the index and its frame counter together, so the counter starts one below the step's
// threshold: a threshold of 6 stores 5. An index outside the table reads as 0 and stores -1.
void setSpeedIndex(PlayerState* ps, int32_t index) {
    ps->setI16(pst::kSpeedIndex, index);
    ps->setI16(pst::kSpeedStepFrame, speedTableEntry(ps, pst::kThresholdTable, index) - 1);
}

// Runs try routines in order; each sees the state the ones before it wrote.
void runTries(Object* player, GameState* gs, PlayerState* ps, PadState* pad,
              std::initializer_list<PlayerHandler> tries) {
    // Nothing ends the chain early, so a later success overwrites the state an earlier one set.
    // With jump and tail whip pressed on one frame, playerStateWalk tries the whip last and it
    // takes the state, while playerStateRun tries the jump after the whip.
    for (PlayerHandler t : tries)
        t(player, gs, ps, pad);
}

// The heading's direction (sin h, -cos h) in 4.12.
void headingDirection(int32_t heading, int32_t* dx, int32_t* dy) {
    *dx = rsin(heading);
    *dy = -rcos(heading);
}

int32_t levelVoiceEntry(GameState* gs) {
    return gPlayerStateNeighbours.levelVoiceEntry(gs);
}

// The idle animation drawn from the weights list: the number of weights added until their sum
// reaches r (a roll of 0..99), less one unless r is 0.
int32_t drawIdleAnim(const PlayerState* ps) {
    // With weights 60, 30, 10 and a roll of 75, the sum goes 60, then 90, after two entries, so
    // the result is 1. Rolls of 0 to 60 give 0. A zero weight ends the list, which stops the loop
    // if the weights add up to less than the roll.
    const Addr32 list = ps->u32(pst::kIdleWeights);
    const int32_t r = crt::rand() % 100;
    int32_t sum = 0, n = 0;
    if (list != 0)
        for (Addr32 at = list; sum < r; at += 2, ++n) {
            const int16_t w = rdI16(ptr32<const uint8_t>(at, 2));
            if (w == 0) break;
            sum += w;
        }
    return r != 0 ? n - 1 : n;
}

} // namespace

// Writes the tail mesh word through the first slot of each group of three, which is the tail's
// slot in the near, middle and far models. Handlers whose moves use the tail repeat the call on
// every frame of the move. An empty slot is skipped.
void playerShowTail(PlayerState* ps) {
    const uint32_t tail = ps->u32(pst::kTailMesh);
    for (uint32_t model = 0; model < 3; ++model)
        if (const Addr32 slot = ps->u32(pst::kMeshSlots + 12 * model)) wr32(ptr32<uint8_t>(slot, 4), tail);
}

// Try routines ---------------------------------------------------------------------------------------

void playerTryJump(Object* player, GameState*, PlayerState* ps, PadState* pad) {
    if ((player->flags & kObjNoJump) || !(pad->pressed & PAD_JUMP)) return;
    // The jump speed comes from a table indexed by running speed, with a floor: at index 2 and a
    // jump index of 5 the jump uses entry 5, while index 8 stays 8. PF_FRAME_200 gives the top
    // entry at any speed.
    int32_t index = ps->i16(pst::kSpeedIndex);
    if (playerFlagsWord(player) & PF_FRAME_200)
        index = topSpeedIndex(ps);
    else if (index < ps->i16(pst::kJumpSpeedIndex))
        index = ps->i16(pst::kJumpSpeedIndex);
    setSpeedIndex(ps, index);
    verticalSpeed(player) = speedTableEntry(ps, pst::kJumpTable, index);
    // Reads the state before enter replaces it, so the duck jump needs the hero still in PS_RUN
    // here. If an earlier try in the same frame has already left the run, the result is an
    // ordinary jump.
    if ((pad->held & kPadDuck) && playerStateWord(player) == PS_RUN) {
        enter(player, PS_DUCK_JUMP, 32);
        verticalSpeed(player) /= 2;
        clearFlags(player, PF_IMPACT_MADE);
    } else {
        enter(player, PS_JUMP, 10);
    }
    // The mark belongs to the animation just replaced. Left set, it could make playerStateJump
    // take the new jump for finished and freeze it on its last frame.
    player->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    // playerStateJump counts this up and tests for landing from the second frame on, so it has to
    // start at zero with each jump.
    ps->setI16(pst::kStateTimer, 0);
    ps->setI16(pst::kTakeOff, player->pos.x);
    ps->setI16(pst::kTakeOff + 2, player->pos.y);
    // The take-off height is the base from which playerStateBounce measures the greatest height
    // reached, which restarts at zero on the next line.
    ps->setI16(pst::kTakeOff + 4, player->pos.z);
    ps->setI16(pst::kFallHeight, 0);
}

void playerStartFall(Object* player, GameState*, PlayerState* ps, PadState*) {
    if (onGround(ps)) return;
    enter(player, PS_FALL, 19);
    ps->setI16(pst::kFallStartZ, player->pos.z);
    // A fall that began by walking off an edge allows the late jump; one after a jump does not.
    ps->setI16(pst::kFallFrames, contact(ps, CONTACT_ON_GROUND_LAST) ? 0 : ps->i16(pst::kLateJumpFrames));
}

void playerBackToIdle(Object* player, GameState* gs, PlayerState*, PadState* pad) {
    // Scripted control and game mode 4 force the idle state even with the stick held. Handlers
    // call this right after choosing the walk, so it can turn that walk into idle within the same
    // frame.
    if (noInput(pad) || scripted(player) || gs->gameMode == 4) enter(player, PS_IDLE, 0);
}

void playerTryStopOrSkid(Object* player, GameState*, PlayerState* ps, PadState* pad) {
    // Below the stop index the hero is too slow to brake or skid, and the run goes on to the other
    // tries.
    if (ps->i16(pst::kSpeedIndex) < ps->i16(pst::kStopSpeedIndex) || (playerFlagsWord(player) & PF_SILENT))
        return;
    if (noInput(pad) || scripted(player)) {
        enter(player, PS_STOP, 17);
        return;
    }
    const int32_t a = ps->i16(pst::kStickAngle), b = ps->i16(pst::kStickAngle2);
    // A zero angle means no stick direction, so both angles must be set before their difference
    // counts as a reversal. For example, 300 against 2300 differs by 2000 and skids, while 300
    // against 1300 differs by 1000 and does not.
    if (a != 0 && b != 0 && std::abs(angleDiff(a, b)) >= kSkidAngle) enter(player, PS_SKID, 36);
}

void playerTryTailWhip(Object* player, GameState*, PlayerState* ps, PadState* pad) {
    if (!(pad->pressed & PAD_TAIL_WHIP)) return;
    const uint32_t state = playerStateWord(player);
    int32_t anim = 11;
    if (playerMovementMode(player) == PLAYER_MODE_WALL)
        anim = 15;
    else if (state == PS_WALK || state == PS_RUN)
        anim = 26;
    playerShowTail(ps);
    enter(player, PS_TAIL_WHIP, anim);
    // Clears the marks of the previous whip, so the new one starts without an impact or an
    // animated hit to its name.
    clearFlags(player, PF_IMPACT_MADE | PF_HIT_ANIMATED);
}

void playerTryTongue(Object* player, GameState*, PlayerState*, PadState* pad) {
    // PF_TONGUE_ASKED starts the tongue without a button press. It stays set until a state that
    // runs this try comes along, and is used up here.
    if (!(pad->pressed & PAD_TONGUE) && !(playerFlagsWord(player) & PF_TONGUE_ASKED)) return;
    enter(player, PS_TONGUE, 34);
    clearFlags(player, PF_TONGUE_ASKED);
}

void playerTryBounce(Object* player, GameState*, PlayerState*, PadState* pad) {
    if (!(pad->pressed & PAD_JUMP) || (playerFlagsWord(player) & PF_SILENT)) return;
    enter(player, PS_BOUNCE, 25);
    clearFlags(player, PF_IMPACT_MADE);
}

void playerTryDuck(Object* player, GameState*, PlayerState*, PadState* pad) {
    if (!(pad->pressed & kPadDuck) || (playerFlagsWord(player) & PF_SILENT)) return;
    enter(player, PS_DUCK, 27);
}

void playerTryDuckWhip(Object* player, GameState*, PlayerState* ps, PadState* pad) {
    if (!(pad->pressed & PAD_TAIL_WHIP)) return;
    enter(player, PS_DUCK_WHIP, 30);
    playerShowTail(ps);
    clearFlags(player, PF_IMPACT_MADE);
}

// State handlers -------------------------------------------------------------------------------------

void playerStateIdle(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (ps->i16(pst::kStickAngle) != 0 && gs->gameMode == 0) {
        enter(player, PS_WALK, 8);
    } else if (animEnded(player)) {
        const int32_t last = ps->i16(pst::kLastIdleAnim);
        int32_t choice = last;
        // Draws up to three times for an animation other than the last one. If all three match it,
        // the last one is repeated, so the loop cannot run on when one weight dominates.
        for (int tries = 0; tries < 3; ++tries) {
            const int32_t drawn = drawIdleAnim(ps);
            if (drawn != last) {
                choice = drawn;
                break;
            }
        }
        // Animation 6 needs the hero in view; otherwise the plain idle animation 0 takes its place
        // and is also remembered as the last choice.
        if (choice == 6 && !(player->flags & OBJ_IN_VIEW)) choice = 0;
        player->anim = uint8_t(choice);
        ps->setI16(pst::kLastIdleAnim, choice);
    }
    runTries(player, gs, ps, pad,
             {playerStartFall, playerTryJump, playerTryTailWhip, playerTryTongue, playerTryDuck,
              playerTrySlide, playerCheckEdge, playerCheckExitOrPrize});
}

void playerStateWalk(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    // The wall bump needs a run of some length, so the count is held at zero while walking and
    // starts with the run.
    ps->setI16(pst::kWallFrames, 0);
    // The run begins at one below the limit: with a limit of 10, index 8 still walks and index 9
    // runs. playerStateRun uses the same bound to drop back, so the two must change together.
    if (ps->i16(pst::kSpeedIndex) < ps->i16(pst::kSpeedLimit) - 1) {
        player->anim = 8;
    } else {
        enterKeepFrame(player, PS_RUN, 9);
        ps->setI16(pst::kStateTimer, 0);
    }
    runTries(player, gs, ps, pad,
             {playerBackToIdle, playerTryPush, playerStartFall, playerTryJump, playerTryTailWhip,
              playerTryTongue, playerTryDuck, playerTrySlide, playerCheckExitOrPrize});
}

void playerStateRun(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    // Both i16 counters stop once past the last value read (the wall bump's, the puffs' of the first
    // frames): counted on through a long run they would wrap negative and read as a run just begun.
    const int32_t wallFrames = ps->i16(pst::kWallFrames);
    if (wallFrames <= kWallBumpRunFrames) ps->setI16(pst::kWallFrames, wallFrames + 1);
    const int32_t timer = ps->i16(pst::kStateTimer);
    // Puffs appear just in the first kRunPuffFrames frames of a run, counted from the zero that
    // playerStateWalk wrote on entering it.
    if (timer < kRunPuffFrames) {
        ps->setI16(pst::kStateTimer, timer + 1);
        playerDustPuffs(player, gs, ps, pad, 0);
    }
    if (ps->i16(pst::kSpeedIndex) < ps->i16(pst::kSpeedLimit) - 1) {
        enter(player, PS_WALK, 8);
    } else if (player->anim == 16 && player->frame > 14) {
        player->anim = 9;
        player->frame = 0;
    }
    if (animEnded(player)) {
        player->anim = 9;
        ps->setI16(pst::kHeading, ps->i16(pst::kTargetHeading));
    }
    runTries(player, gs, ps, pad,
             {playerStartFall, playerTryStopOrSkid, playerTryTailWhip, playerTryJump, playerTrySlide,
              playerCheckExitOrPrize});
}

void playerStateJump(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    const int32_t timer = ps->i16(pst::kStateTimer) + 1;
    ps->setI16(pst::kStateTimer, timer);
    if (animEnded(player)) holdLastFrame(player);
    // Upward speed is positive, so a negative value means the top of the jump is passed.
    // playerStartFall does nothing if the hero is on the ground, which leaves landing to the test
    // below.
    if (verticalSpeed(player) < 0) playerStartFall(player, gs, ps, pad);
    playerTryWallBump(player, gs, ps, pad);
    // On the first frame the timer is 1 and the ground contact of the take-off may still be set;
    // testing for landing then could end the jump at once.
    if (timer > 1) {
        playerLandOrWalk(player, gs, ps, pad);
        playerTrySlide(player, gs, ps, pad);
    }
    playerTryTailWhip(player, gs, ps, pad);
    // The bounce is held back until the rise has nearly ended, so a second press early in the jump
    // does nothing.
    if (verticalSpeed(player) < 32) playerTryBounce(player, gs, ps, pad);
}

void playerStateDuckJump(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (animEnded(player)) holdLastFrame(player);
    // Touching something at the side ends the duck jump and turns it into a plain fall, measured
    // from the present height.
    if (contact(ps, CONTACT_SIDE)) {
        enter(player, PS_FALL, 19);
        ps->setI16(pst::kFallStartZ, player->pos.z);
    }
    playerShowTail(ps);
    runTries(player, gs, ps, pad, {playerTryWallBump, playerLandOrWalk, playerTrySlide});
}

void playerStateFall(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (player->anim == 49 && animEnded(player)) {
        player->anim = 19;
        player->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    }
    runTries(player, gs, ps, pad,
             {playerTryWallBump, playerLandOrWalk, playerTrySlide, playerTryTailWhip, playerTryBounce});
    playerLedgeGrabTest(player, gs, ps);
    // playerStartFall sets this to 0 after walking off an edge and to the limit after a jump, so
    // the test below opens the late jump just for the first case. With a limit of 6, frames 0 to 5
    // accept a jump.
    const int32_t frames = ps->i16(pst::kFallFrames);
    // PS_LAND can have been set by playerLandOrWalk a few lines up; accepting it here lets a jump
    // pressed on the very frame of landing count.
    if (frames < ps->i16(pst::kLateJumpFrames) || playerStateWord(player) == PS_LAND)
        playerTryJump(player, gs, ps, pad);
    ps->setI16(pst::kFallFrames, frames + 1);
}

void playerStateBounce(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    // The first half handles the descent of the bounce, the second the rebound that it starts.
    // Both share the tries and the height record at the end.
    if (playerStateWord(player) == PS_BOUNCE) {
        if (animEnded(player)) holdLastFrame(player);
        if (onGround(ps)) {
            // Jump still held on touching the ground turns the landing into a rebound. The
            // vertical speed is zeroed here and the upward speed follows on frame 1 of animation
            // 18.
            if (pad->held & PAD_JUMP) {
                enter(player, PS_REBOUND, 18);
                verticalSpeed(player) = 0;
                gPlayerStateNeighbours.spawnImpactEffect(player, gs);
            } else {
                playerLandOrWalk(player, gs, ps, pad);
            }
            playerTrySlide(player, gs, ps, pad);
        }
        playerShowTail(ps);
        playerLedgeGrabTest(player, gs, ps);
    } else {
        // On this frame the hero can still be touching the ground. Counting it with the airborne
        // case lets the upward speed be set instead of ending the move as a landing.
        const bool reboundFrame = player->anim == 18 && player->frame == 1;
        if (!onGround(ps) || reboundFrame) {
            if (verticalSpeed(player) < 32 && (pad->pressed & PAD_JUMP)) {
                enter(player, PS_BOUNCE, 25);
                clearFlags(player, PF_IMPACT_MADE);
            } else if (!animEnded(player)) {
                if (reboundFrame) {
                    const int32_t full = speedTableEntry(ps, pst::kJumpTable, ps->i16(pst::kSpeedIndex));
                    const bool strong = playerFlagsWord(player) & (PF_FRAME_200 | PF_JUMP_GRAVITY);
                    // The factor is 4.12 fixed point: a table speed of 80 with a factor of 3072
                    // gives 80 * 3072 >> 12 = 60. Either flag gives the full 80.
                    verticalSpeed(player) = strong ? full : (full * ps->i16(pst::kReboundFactor)) >> 12;
                }
            } else {
                player->anim = 19;
            }
        } else {
            playerLandOrWalk(player, gs, ps, pad);
            playerTrySlide(player, gs, ps, pad);
        }
    }
    runTries(player, gs, ps, pad, {playerTryWallBump, playerTryTailWhip, playerCheckExitOrPrize});
    // Keeps the greatest height above the take-off point: from z 100, reaching 180 records 80, and
    // sinking to 150 afterwards leaves the 80 in place.
    const int32_t height = player->pos.z - ps->i16(pst::kTakeOff + 4);
    if (height > ps->i16(pst::kFallHeight)) ps->setI16(pst::kFallHeight, height);
}

void playerStateStop(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    // Braking goes on while its animation plays and no input arrives; scripted control counts as
    // no input, whatever the pad holds.
    const bool braking = player->anim == 17 && !animEnded(player) && (noInput(pad) || scripted(player));
    if (!braking) {
        const PadState& raw = gs->rawPads[0];
        const int32_t a = ratan2(-raw.y, raw.x) + 1024;
        const int32_t last = ps->i16(pst::kStickAngle2);
        // A direction close to the last one resumes as a walk from zero speed. A swing of
        // kSkidAngle or more becomes a skid toward the new heading.
        if (last == 0 || a == 0 || std::abs(angleDiff(a, last)) < kSkidAngle) {
            enterKeepFrame(player, PS_WALK, 8);
            stopSpeed(ps);
        } else {
            enterKeepFrame(player, PS_SKID, 36);
            const int32_t cameraHeading = gs->camera != nullptr ? gs->camera->rotation[2] : 0;
            // The stick angle is relative to the camera, so adding the camera's heading gives a
            // world heading. The mask wraps it into one circle: 3500 + 1024 = 4524 becomes 428.
            ps->setI16(pst::kWantedHeading, (cameraHeading + a) & 4095);
            ps->setI16(pst::kStickAngle, a);
        }
        // Runs after the choice above so that a released stick can still turn the walk or skid
        // into idle, and a pressed button into its action.
        runTries(player, gs, ps, pad, {playerBackToIdle, playerTryJump, playerTryTailWhip, playerTryDuck});
    }
    if (gs->frameCount & 1) playerDustPuffs(player, gs, ps, pad, 10);
    playerTrySlide(player, gs, ps, pad);
}

void playerStateSkid(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (animEnded(player)) {
        enterKeepFrame(player, PS_RUN, 9);
        runTries(player, gs, ps, pad, {playerBackToIdle, playerTryJump, playerTryTailWhip, playerTryDuck});
        // Out of the skid at top speed at once, along the new heading.
        ps->setI16(pst::kTargetHeading, ps->i16(pst::kWantedHeading));
        ps->setI16(pst::kHeading, ps->i16(pst::kWantedHeading));
        // Comes after the tries, so it replaces a speed index that a jump among them has just set.
        setSpeedIndex(ps, topSpeedIndex(ps));
        ps->setI16(pst::kWallFrames, 0);
    }
    if (gs->frameCount & 1) playerDustPuffs(player, gs, ps, pad, 10);
    playerTrySlide(player, gs, ps, pad);
    playerTryJump(player, gs, ps, pad);
}

void playerStateLand(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    stopSpeed(ps);
    // Any held button or a moved stick cuts the landing animation short. A button outside the
    // action and direction sets, such as a camera button, does this too, but playerBackToIdle then
    // turns the walk into idle.
    if (animEnded(player) || (pad->held & kAnyButton)) {
        enter(player, PS_WALK, 8);
        playerBackToIdle(player, gs, ps, pad);
    }
    playerTryJump(player, gs, ps, pad);
    playerCheckExitOrPrize(player, gs, ps, pad);
}

void playerStatePush(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (!contact(ps, CONTACT_WALL_PUSH)) enter(player, PS_WALK, 8);
    runTries(player, gs, ps, pad, {playerBackToIdle, playerTryJump, playerTryTailWhip});
}

void playerStateSlide(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (!contact(ps, CONTACT_SLIPPERY)) enter(player, PS_STOP, 17);
    // One puff on every eighth frame; speed 0 places it at the hero rather than ahead of him.
    if ((gs->frameCount & 7) == 0) playerDustPuffs(player, gs, ps, pad, 0);
}

void playerStateDuck(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    stopSpeed(ps);
    // Once the crouching-down animation 27 ends, animation 29 takes over and is restarted whenever
    // it ends, for as long as the crouch lasts.
    if (animEnded(player)) {
        player->anim = 29;
        player->frame = 0;
    }
    const bool duckHeld = (pad->held & kPadDuck) || (gs->pads[0].held & kFirstPadDuckLatch);
    // Standing up is decided before the whip and jump tries, so either of them can still take over
    // on the frame the button is released. A pending prize ends the crouch even with the button
    // held.
    if (!duckHeld || (playerFlagsWord(player) & PF_PRIZE_PENDING)) enter(player, PS_STAND_UP, 28);
    playerTryDuckWhip(player, gs, ps, pad);
    playerTryJump(player, gs, ps, pad);
    // Skipped if anything above has moved the hero out of the crouch on this frame.
    if (playerStateWord(player) == PS_DUCK)
        playerRestoreFaceTexture(playerHeadFaceRecord(ps), uint16_t(ps->u16(pst::kHeadTexture) - 58), 70,
                                 4900);
}

// Returns to the crouch with animation 29, the held pose, so the crouching-down animation is not
// played again.
void playerStateDuckWhip(Object* player, GameState*, PlayerState* ps, PadState*) {
    if (animEnded(player))
        enter(player, PS_DUCK, 29);
    else
        playerShowTail(ps);
}

void playerStateStandUp(Object* player, GameState*, PlayerState* ps, PadState*) {
    // No try runs in this state, so the pad cannot interrupt standing up.
    if (!animEnded(player)) return;
    enter(player, PS_IDLE, 0);
    stopSpeed(ps);
}

void playerStateTailWhip(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    const uint32_t before = playerStateWord(player);
    if (animEnded(player)) {
        const bool wall = playerMovementMode(player) == PLAYER_MODE_WALL;
        // In wall mode the hero goes back to animation 12 and skips the idle and fall tests, which
        // belong to movement on the ground.
        enter(player, PS_WALK, wall ? 12 : 8);
        clearFlags(player, PF_IMPACT_MADE);
        if (!wall) {
            playerBackToIdle(player, gs, ps, pad);
            playerStartFall(player, gs, ps, pad);
        }
    } else {
        playerShowTail(ps);
    }
    // A new whip is accepted from frame 10 on, or once this one has just ended. Presses during
    // frames 0 to 9 are ignored, so quick tapping cannot keep restarting the move.
    if (player->frame > 9 || playerStateWord(player) != before) playerTryTailWhip(player, gs, ps, pad);
    if ((playerFlagsWord(player) & PF_HIT_ANIMATED) && levelVoiceEntry(gs) != -1)
        gPlayerNeighbours.voiceMaybePlay(7, 25);
}

void playerStateEdge(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (contact(ps, CONTACT_FLOOR_AHEAD)) enter(player, PS_IDLE, 0);
    runTries(player, gs, ps, pad, {playerTryJump, playerStartFall, playerTryTongue});
}

void playerStateLaunched(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    const int32_t timer = ps->i16(pst::kStateTimer) + 1;
    ps->setI16(pst::kStateTimer, timer);
    playerDampImpulse(player, gs, ps);
    // Read after playerDampImpulse, so it reflects what is left of the push for the next frame.
    // Landing and the other ways out stay closed until all three axes have run down.
    const bool still =
        ps->i16(pst::kImpulse) == 0 && ps->i16(pst::kImpulse + 2) == 0 && ps->i16(pst::kImpulse + 4) == 0;
    if (timer > 1 && still) {
        runTries(player, gs, ps, pad, {playerLandOrWalk, playerTrySlide, playerTryTailWhip, playerTryBounce});
    }
    if (player->anim == 46) {
        playerLandingDebris(player, gs);
        gPlayerNeighbours.voiceMaybePlay(81, 100);
    }
}

void playerStateWallBump(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    // The push back from the wall lasts as long as the animation. After that the last pose is held
    // until the hero is on the ground.
    if (!animEnded(player)) {
        playerDampImpulse(player, gs, ps);
        return;
    }
    holdLastFrame(player);
    playerTrySlide(player, gs, ps, pad);
    if (onGround(ps)) {
        // Idle with animation 40 instead of 0: playerStateIdle draws no new animation until this
        // one has ended.
        enter(player, PS_IDLE, 40);
        playerCheckExitOrPrize(player, gs, ps, pad);
        gPlayerStateNeighbours.objectSpawnStars(player, 20, 8192, 13, 8192, 40);
    }
}

void playerStateRecover(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (!animEnded(player)) {
        stopSpeed(ps);
        return;
    }
    if (playerMovementMode(player) == PLAYER_MODE_WALL) {
        enter(player, PS_WALK, 12);
        return;
    }
    playerMovementMode(player) = PLAYER_MODE_NORMAL;
    enterKeepFrame(player, PS_WALK, 8);
    stopSpeed(ps);
    // Zero reads as no stick direction, so the walk does not begin with an angle left over from
    // before the recovery.
    ps->setI16(pst::kStickAngle, 0);
    runTries(player, gs, ps, pad,
             {playerBackToIdle, playerTryJump, playerTryTailWhip, playerTryDuck, playerTrySlide});
}

void playerStateShowPrize(Object*, GameState* gs, PlayerState* ps, PadState*) {
    if (const Addr32 prize = ps->u32(pst::kPrizeObject)) {
        Object* obj = ptr32<Object>(prize);
        if (obj->process != nullptr) {
            // The prize and then the held object are processed from here while the prize is shown.
            // The held object's turn depends on the prize having a process of its own.
            obj->process(obj, gs);
            gs->stateFlags |= kStateFlagsPrizeShow;
            if (const Addr32 held = ps->u32(pst::kHeldObject)) {
                Object* h = ptr32<Object>(held);
                if (h->process != nullptr) h->process(h, gs);
            }
        }
    }
    stopSpeed(ps);
}

void playerStateHurt(Object* player, GameState*, PlayerState* ps, PadState*) {
    if (!animEnded(player)) return;
    enterKeepFrame(player, PS_WALK, 8);
    stopSpeed(ps);
    // The invulnerable time is counted from the end of the hurt animation, not from the hit.
    ps->setI16(pst::kInvulnerable, kPlayerInvulnerableFrames);
}

// The tongue ------------------------------------------------------------------------------------------

namespace {

// The tongue query's collide operation: its record names the object the tip touched.
void tongueQueryCollide(Object* owner, GameState* gs) {
    // The collide operation receives the query's owner, the hero, and finds the touched object in
    // the hero's collision record. The pointers are tested first because the record may be absent.
    if (owner != nullptr && owner->collision != nullptr && owner->collision->other != nullptr)
        playerTongueEat(owner->collision->other, gs);
}

} // namespace

void playerStateTongue(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    // The same flag that scripted() tests, so routines such as playerBackToIdle treat the hero as
    // having no input.
    player->flags |= kPlayerHoldFlag;
    stopSpeed(ps);
    if (!animEnded(player)) {
        const Model* model = ptr32<const Model>(ps->u32(pst::kNearModel));
        // The tip is segment 19, so the model needs at least 20 segments before its transform may
        // be read.
        if (player->segmentXforms != nullptr && model != nullptr &&
            model->segmentCount() > uint32_t(kTongueTipSegment)) {
            const MatrixRecord& tip = player->segmentXforms[kTongueTipSegment];
            CollisionQuery q{};
            q.current = {tip.t[0], tip.t[1], tip.t[2], kTongueRadius, kTongueRadius * kTongueRadius};
            // Previous equal to current makes the query test a sphere standing still at the tip,
            // not one swept along a path.
            q.previous = q.current;
            q.collide = tongueQueryCollide;
            q.owner = player;
            queryVsObjects(&q, gs);
        }
    } else {
        // In this state the kShield word names the caught object. Without a catch the hero goes
        // idle. With one it is picked up and animation 35 plays, and when that ends the word is
        // zero, so the same test leads to idle.
        const Addr32 caught = ps->u32(pst::kShield);
        if (caught == 0) {
            player->points = ptr32<PointEntry>(ps->u32(pst::kLookPose));
            enter(player, PS_IDLE, 0);
        } else {
            playerTonguePickup(ptr32<Object>(caught), gs);
            // playerTonguePickup ends by killing the object, so its pointer is dropped before the
            // word is read again below.
            ps->setU32(pst::kShield, 0);
            enter(player, PS_TONGUE, 35);
        }
    }
    const Addr32 caught = ps->u32(pst::kShield);
    if (caught != 0 && player->anim == 34) {
        if (player->frame > 5) {
            const Object* obj = ptr32<const Object>(caught);
            // Turns the object's direction into an angle relative to the hero, from -2047 to 2048.
            // With a word of 3000 and a rotation of 500 it is 3000 + 1024 - 500 = 3524, which
            // folds to -572, the shorter way round.
            int32_t yaw = ((int16_t(obj->script[kCaughtAngleWord]) + 1024) - player->rot.z) & 4095;
            if (yaw > 2048) yaw -= 4096;
            int16_t pitch = 0, heading = int16_t(yaw);
            playerSetLookPose(player, &pitch, &heading, gs);
        }
        if (!(playerFlagsWord(player) & PF_SILENT)) gPlayerStateNeighbours.voiceRequest(1);
    }
}

void playerTongueEat(Object* candidate, GameState* gs) {
    if (candidate == nullptr || candidate->collision == nullptr) return;
    if (candidate->collision->thisKind != CONTACT_SPHERE ||
        !objectHasScriptTag(candidate, SCRIPT_TAG_COLLECTABLE))
        return;
    // The collectible's operation has to see the hero as the other party, so it is given a copy of
    // the record with that field changed. The copy lives on the stack, so the saved pointer must
    // be put back before returning.
    CollisionRecord record = *candidate->collision;
    record.other = gs->player;
    CollisionRecord* saved = candidate->collision;
    candidate->collision = &record;
    if (gCollectibleCollide[0] != nullptr) gCollectibleCollide[0](candidate, gs);
    candidate->collision = saved;
}

void playerTonguePickup(Object* eaten, GameState* gs) {
    Object* player = gs->player;
    PlayerState* ps = playerStateOf(player);
    const Addr32 held = ps->u32(pst::kHeldObject);
    auto holds = [&](const char* name) {
        return held != 0 && objectIsNamed(ptr32<const Object>(held), name);
    };
    // The first script word selects the effect: 0 adds a hit point up to 4, 1 gives fire, 2 gives
    // ice and 4 adds a life up to its limit. Any other value has no effect, but the object is
    // removed all the same.
    switch (int32_t(eaten->script[0])) {
    case 0:
        gs->hitPoints = std::min(gs->hitPoints + 1, kMaxHitPoints);
        hudShowHitPoints(gs);
        break;
    case 1:
    case 2: {
        const bool fire = eaten->script[0] == 1;
        // Picking up the power already held just restarts its countdown. A different one first
        // releases the held object and then creates the new power, so the two are not held
        // together.
        if (holds(fire ? "fpower__" : "ice_____")) {
            ps->setI16(pst::kBeepCountdown, kPowerFrames);
        } else {
            playerReleaseHeld(player, gs);
            if (fire) {
                spawnFirePower(player, gs);
            } else if (Object* ice = spawnIcePower(player, gs)) {
                playerAttachHeld(ice, 0, gs);
            }
        }
        ps->setI16(pst::kBeepPeriod, kBeepPeriodAtPickUp);
        gPlayerNeighbours.soundPlayAt(2067, player, 0, 117, 2500);
        break;
    }
    case 4:
        gs->lives = std::min(gs->lives + 1, kPlayerMaxLives);
        // A sound that is still running is not started a second time, though the life is counted
        // either way.
        if (!gPlayerStateNeighbours.soundPlaying(2077))
            gPlayerNeighbours.soundPlayAt(2077, player, 0, 100, 2500);
        hudSetItem(0, gs->lives);
        break;
    default:
        break;
    }
    objectKillUnlessDead(eaten);
}

// Effects ---------------------------------------------------------------------------------------------

void playerDampImpulse(Object* player, GameState*, PlayerState* ps) {
    player->pos.x = int16_t(player->pos.x + ps->i16(pst::kImpulse));
    player->pos.y = int16_t(player->pos.y + ps->i16(pst::kImpulse + 2));
    player->pos.z = int16_t(player->pos.z + ps->i16(pst::kImpulse + 4));
    for (uint32_t axis = 0; axis < 3; ++axis) {
        const uint32_t io = pst::kImpulse + 2 * axis, d = pst::kImpulseDamping + 2 * axis;
        // The damping must have the opposite sign to the impulse, or the push grows. An impulse of
        // 30 with damping -8 moves the hero 30, 22 and 14; then |14 - 8| is not above 8, so both
        // words are cleared after 66 units in all.
        const int32_t impulse = ps->i16(io), damping = ps->i16(d);
        if (damping == 0) {
            // Without damping the impulse acts for a single frame.
            ps->setI16(io, 0);
        } else if (std::abs(impulse + damping) > std::abs(damping)) {
            ps->setI16(io, impulse + damping);
        } else {
            ps->setI16(io, 0);
            ps->setI16(d, 0);
        }
    }
}

void playerDustPuffs(Object* player, GameState*, PlayerState* ps, PadState*, int32_t speed) {
    if (gPlayerDustModel == nullptr || gFxSystem == nullptr) return;
    int32_t dx = 0, dy = 0;
    headingDirection(ps->i16(pst::kTargetHeading), &dx, &dy);
    // The heading parts are 4.12, so the shift brings them back to whole units: speed 10 at
    // heading 1024 gives vx 10 and vy 0. The puff then starts 8 times that far ahead, 80 units,
    // with a random shift of -7 to 8 on x and y.
    const int32_t vx = (speed * dx) >> 12, vy = (speed * dy) >> 12;
    const SVector at{int16_t(player->pos.x + 8 * vx - 7 + (crt::rand() & 15)),
                     int16_t(player->pos.y + 8 * vy - 7 + (crt::rand() & 15)),
                     int16_t(player->pos.z + 5 + (crt::rand() & 7))};
    FxParticle* shard = fxShatterModel(&at, gPlayerDustModel, gFxSystem, 20);
    fxSetVelocity(shard, int16_t(vx), int16_t(vy), 4);
    const int16_t scale[3] = {3 * 4096, 3 * 4096, 3 * 4096};
    fxScaleShard(shard, scale);
}

void playerLandingDebris(Object* player, GameState* gs) {
    if ((gs->frameCount & 1) || gPlayerDebrisModel == nullptr || gFxSystem == nullptr) return;
    // One random number supplies every variation: bits 0-4 shift x, 5-9 shift y and 10-13 shift z.
    // The low bits are used again for the scale and its signs, so shape and place are linked.
    const int32_t r = crt::rand();
    const SVector at{int16_t(player->pos.x - 15 + (r & 31)), int16_t(player->pos.y - 15 + ((r >> 5) & 31)),
                     int16_t(player->pos.z + 121 + ((r >> 10) & 15))};
    FxParticle* shard = fxShatterModel(&at, gPlayerDebrisModel, gFxSystem, 30);
    fxSetVelocity(shard, 0, 0, 16);
    // The scale runs from 3.0 to just under 4.0 in 4.12, at most 0x3FFF, so it fits an i16 with
    // either sign. A negative value mirrors the shard along that axis.
    int32_t sx = 0x3000 + (r & 4095), sz = 0x3000 + (r & 4095);
    if (r & 0x4) sx = -sx;
    if (r & 0x8) sz = -sz;
    const int16_t scale[3] = {int16_t(sx), 0x3000, int16_t(sz)};
    fxScaleShard(shard, scale);
}
