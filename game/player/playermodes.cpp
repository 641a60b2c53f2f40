// The movement-mode handlers, the state-handler table and the transition routines the state handlers
// share. Movement physics, the state handlers' own rules and death have named entries here whose
// bodies come with that work.
#include <algorithm>
#include <cstdlib>

#include "game/audio/voice.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerexit.h"
#include "game/player/playerhooks.h"
#include "game/player/playerledge.h"
#include "game/player/playermove.h"
#include "game/player/playerride.h"
#include "game/player/playerstates.h"
#include "game/render/hud.h"
#include "platform/sys/crt.h"

namespace {

// A state is one bit, and bit n belongs to entry n of PlayerStateHandler: the exit walk 0x10000000
// is bit 28 and entry 28. The kStates masks test several states at once.
constexpr uint32_t kStatesKeepVertical = 0x260088; // jump, rebound, launch, duck jump, knock-back
constexpr uint32_t kStatesNoMotion = 0x72010000;   // slider, prize, exit, tally, shocked
// Differs from kStatesNoMotion by bit 16 alone: the slider state skips playerMoveStep but still
// goes through objectApplyGravity.
constexpr uint32_t kStatesNoGravity = 0x72000000;
constexpr uint32_t kStatesLookStill = 0x1028613;
constexpr uint32_t kNoInputPressed = 0xCE0;
constexpr uint32_t kNoInputHeld = 0x8000000F;
constexpr int32_t kWarpPhaseFacing = 100;

bool onGround(const PlayerState* ps) {
    return ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND;
}

} // namespace

// Entries 5 and 7, 6 and 22, and 17 and 21 share a handler, which can tell its two states apart by
// the state word. Entry 31 is null, so playerModeNormal tests the pointer before the call.
const PlayerHandler PlayerStateHandler[32] = {
    playerStateIdle,         playerStateWalk,          playerStateRun,      playerStateJump,
    playerStateTailWhip,     playerStateBounce,        playerStateFall,     playerStateBounce,
    playerStateStop,         playerStateLand,          playerStatePush,     playerStateSlide,
    playerStateDuck,         playerStateDuckWhip,      playerStateStandUp,  playerStateLedgeClimb,
    playerStateSlider,       playerStateLaunched,      playerStateDuckJump, playerStateEdge,
    playerStateTongue,       playerStateLaunched,      playerStateFall,     playerStateSkid,
    playerStateRecover,      playerStateShowPrize,     playerStateHurt,     playerStateWallBump,
    playerStateExitApproach, playerStateLevelComplete, playerStateShocked,  nullptr,
};

const PlayerHandler PlayerModeHandler[kPlayerModes] = {
    playerModeNormal, playerModeWall, playerModeDying, playerModeDeathWait, playerModeWarp, nullptr,
};

// Runs one frame of normal mode. Steering comes first because the movement below uses the stick
// angle and heading it stores; gravity and the wall test follow the move, and then the contact
// history is rolled over for the next frame.
void playerModeNormal(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    playerSteer(player, gs, ps, pad);
    player->flags2 |= OBJ2_CASTS_SHADOW;
    const uint32_t state = playerStateWord(player);
    if (PlayerHandler h = PlayerStateHandler[playerStateIndex(state)]) h(player, gs, ps, pad);

    // The handler may have changed the state, and the rest of the frame goes by the new one: when
    // the ledge climb ends in idle, normal movement and gravity apply at once.
    const uint32_t now = playerStateWord(player);
    // Clears the fall speed on the ground, so gravity below starts from zero instead of adding up
    // frame by frame. The launching states are left out, or their upward speed would be lost
    // before the hero leaves the floor.
    if (onGround(ps) && !(now & kStatesKeepVertical)) playerVelocity(player)[2] = 0;
    if (!(now & kStatesNoMotion)) {
        // playerLedgeGrabTest zeroes the gravity word for the climb; choosing gravity here would
        // pull the hero off the ledge.
        if (now != PS_LEDGE_CLIMB) playerSelectGravity(player, gs, ps, pad);
        if (onGround(ps)) {
            playerSpeedUpdate(player, gs, ps, pad);
            if (gs->camera != nullptr) gs->camera->heightWords[0] = player->pos.z;
        }
        playerMoveStep(player, gs, ps, pad);
        player->rot.z = ps->i16(pst::kHeading);
    }
    if (!(now & kStatesNoGravity)) objectApplyGravity(player, gs);
    // Comes after gravity because entering wall mode zeroes the vertical velocity; a fall step
    // after it would move the hero away from where he was placed.
    playerEnterWallMode(player, gs, ps, pad);

    // Off the wall both surfaces are forgotten, so the next entry blends the camera from upright
    // in playerSurfaceChanged. On the wall this frame's surface becomes the one to compare with.
    if (playerMovementMode(player) != PLAYER_MODE_WALL) {
        gPlayerContact.surface = gPlayerContact.previousSurface = 0;
    } else {
        gPlayerContact.previousSurface = gPlayerContact.surface;
    }
    gPlayerContact.previousNormal = gPlayerContact.normal;
    const uint16_t contact = ps->u16(pst::kContactFlags);
    // Copies the ground bit into the last-frame bit, by which playerLandOrWalk tells the landing
    // frame from later ones.
    ps->setI16(pst::kContactFlags, (contact & ~CONTACT_ON_GROUND_LAST) |
                                       ((contact & CONTACT_ON_GROUND) ? CONTACT_ON_GROUND_LAST : 0));

    if (player->points != nullptr) {
        if (playerStateWord(player) & kStatesLookStill) player->points[0].y = 0;
        player->points[1].x = player->points[0].x = 0;
    }
    if (!(gs->gameFlags & GAME_SCRIPTED_INPUT) && (playerFlagsWord(player) & PF_HUD_REFRESH)) {
        hudShowCollectCounts(gs);
        hudSetItem(0, gs->lives);
        hudShowHitPoints(gs);
        playerFlagsWord(player) &= ~PF_HUD_REFRESH;
    }
    if ((gs->cheatFlags & 0x10) && (pad->pressed & PAD_MENU)) voiceForce(crt::rand() % 127);
}

// Runs one frame on a sticky surface. playerOrientToSurface can end wall mode, so the mode is
// tested again before anything moves. A pending prize blocks steering and movement, and so does
// the recover state while it lasts.
void playerModeWall(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    playerOrientToSurface(player, gs);
    if (playerMovementMode(player) == PLAYER_MODE_WALL) {
        const uint32_t state = playerStateWord(player);
        if (state == PS_RECOVER) playerStateRecover(player, gs, ps, pad);
        const bool prize = playerFlagsWord(player) & PF_PRIZE_PENDING;
        if (!prize && playerStateWord(player) != PS_RECOVER) {
            playerSteer(player, gs, ps, pad);
            playerSpeedUpdate(player, gs, ps, pad);
            playerMoveStep(player, gs, ps, pad);
            if (playerStateWord(player) != PS_TAIL_WHIP) playerTryTailWhip(player, gs, ps, pad);
            if (playerStateWord(player) == PS_TAIL_WHIP)
                playerStateTailWhip(player, gs, ps, pad);
            else
                player->anim =
                    (ps->i16(pst::kStickAngle) != 0 && !(ps->u16(pst::kContactFlags) & CONTACT_WALL_TEST))
                        ? 12
                        : 14;
            gPlayerContact.previousSurface = gPlayerContact.surface;
        } else if (prize) {
            if (player->script[kPlayerPrizeWord] != 0) playerStartShowPrize(player, gs, ps, pad);
            player->anim = 14;
        }
    }
    // A normal z below 512 of 4096 means a surface steeper than about 83 degrees, or an overhang;
    // the shadow is turned off there.
    if (gPlayerContact.surface != 0 && gPlayerContact.normal.z < 512)
        player->flags2 &= ~uint32_t(OBJ2_CASTS_SHADOW);
    else
        player->flags2 |= OBJ2_CASTS_SHADOW;
}

void playerModeWarp(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    if (gs->warpCounter >= 1 && gs->warpCounter <= 9 && gs->warpWord == kWarpPhaseFacing)
        playerFaceTarget(player, gs, ps, 0);
}

// Transition routines ---------------------------------------------------------------------------------

void playerCheckExitOrPrize(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    // A pending prize goes before the exit, but while PF_FRAME_40000000 holds the prize back the
    // exit is still tested.
    if (!onGround(ps)) return;
    uint32_t& flags = playerFlagsWord(player);
    if ((flags & PF_PRIZE_PENDING) && !(flags & PF_FRAME_40000000)) {
        playerStartShowPrize(player, gs, ps, pad);
        voiceQueue(126);
    } else if (flags & PF_EXIT_TOUCHED) {
        playerStateWord(player) = PS_EXIT_WALK;
        player->anim = 0;
        player->frame = 0;
        ps->setI16(pst::kExitWord, 0);
        voiceQueue(67);
        if (gs->camera != nullptr) gs->camera->mode = 8;
    }
}

void playerLandOrWalk(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    if (onGround(ps)) {
        player->frame = 0;
        const bool noInput = !(pad->pressed & kNoInputPressed) && !(pad->held & kNoInputHeld);
        if ((noInput || (player->flags & kPlayerHoldFlag)) && ps->i16(pst::kStickAngle) == 0) {
            playerStateWord(player) = PS_LAND;
            // A drop of 1025 units or more picks animation 37: falling from 1500 to 400 is 1100
            // and gives 37, while 1500 to 600 is 900 and gives 20.
            player->anim = ps->i16(pst::kFallStartZ) - player->pos.z >= 1025 ? 37 : 20;
        } else {
            playerStateWord(player) = PS_WALK;
            player->anim = 8;
        }
        gPlayerStateNeighbours.spawnImpactEffect(player, gs);
        // Jump length is measured on the first ground frame. The square is capped to 32 bits for
        // isqrt, and the root to 32767 for the 16-bit field.
        if (!(ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND_LAST)) {
            const int32_t dx = player->pos.x - ps->i16(pst::kTakeOff),
                          dy = player->pos.y - ps->i16(pst::kTakeOff + 2);
            // Squared in 64 bits: a jump across the whole map squares past 32 bits.
            const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
            const uint32_t d = isqrt(uint32_t(std::min<int64_t>(d2, UINT32_MAX)));
            ps->setI16(pst::kJumpDistance, int32_t(std::min<uint32_t>(d, INT16_MAX)));
        }
    } else {
        const int32_t height = player->pos.z - ps->i16(pst::kTakeOff + 4);
        if (height > ps->i16(pst::kFallHeight)) ps->setI16(pst::kFallHeight, height);
    }
}

void playerTryPush(Object* player, GameState*, PlayerState* ps, PadState*) {
    if ((ps->u16(pst::kContactFlags) & CONTACT_WALL_PUSH) && !(playerFlagsWord(player) & PF_SILENT)) {
        playerStateWord(player) = PS_PUSH;
        player->anim = 24;
    }
}

void playerTryWallBump(Object* player, GameState*, PlayerState* ps, PadState*) {
    if (!(ps->u16(pst::kContactFlags) & CONTACT_WALL_PUSH)) return;
    if (ps->i16(pst::kSpeedIndex) < ps->i16(pst::kSpeedLimit) - 1) return;
    const int32_t ax = player->pos.x - ps->i16(pst::kTakeOff),
                  ay = player->pos.y - ps->i16(pst::kTakeOff + 2);
    // The way travelled since take-off, measured along the wall's normal, is negative when it
    // leads into the wall. With normal (-4096, 0, 0), 300 units along x give -300 and pass the
    // limit; 200 give -200 and do not.
    const int32_t approach = (ax * gPlayerContact.normal.x + ay * gPlayerContact.normal.y) >> 12;
    if (approach >= -256 || ps->i16(pst::kWallFrames) <= kWallBumpRunFrames) return;
    playerStateWord(player) = PS_WALL_BUMP;
    player->anim = 48;
    player->frame = 0;
    // Throws the hero back along the normal: a component of 4096 gives an impulse of 64 and a
    // damping of -4, opposite in sign.
    const int16_t ix = int16_t(gPlayerContact.normal.x >> 6), iy = int16_t(gPlayerContact.normal.y >> 6);
    ps->setI16(pst::kImpulse, ix);
    ps->setI16(pst::kImpulse + 2, iy);
    ps->setI16(pst::kImpulse + 4, 0);
    ps->setI16(pst::kImpulseDamping, -(ix >> 4));
    ps->setI16(pst::kImpulseDamping + 2, -(iy >> 4));
    ps->setI16(pst::kImpulseDamping + 4, 0);
    ps->setI16(pst::kSpeedIndex, 0);
    ps->setI16(pst::kSpeedStepFrame, 0);
    if (player->points != nullptr) player->points[0].y = 0;
}

void playerCheckEdge(Object* player, GameState*, PlayerState* ps, PadState*) {
    if (!(ps->u16(pst::kContactFlags) & CONTACT_FLOOR_AHEAD)) {
        playerStateWord(player) = PS_EDGE;
        player->frame = 0;
        player->anim = 33;
    }
}

void playerTrySlide(Object* player, GameState*, PlayerState* ps, PadState*) {
    if ((ps->u16(pst::kContactFlags) & CONTACT_SLIPPERY) && !(playerFlagsWord(player) & PF_SILENT)) {
        playerStateWord(player) = PS_SLIDE;
        player->anim = 23;
        player->frame = 0;
    }
}

