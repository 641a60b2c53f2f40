/*
 * Runs the hero's death from the fatal hit or fall to his return. playerStartDeath enters the
 * dying mode, whose handler plays the animation, optionally holds its last frame for a fight, then
 * sets the death camera and enters the wait mode. When deathDelay runs out, playerDie drops what
 * he carries, takes a life and either requests a level change or calls playerRespawn. That resets
 * the hero, revives the level's placements and replays its starting signals. The game flags set on
 * the way hide the world and must be cleared by the respawn, and lives stays undiminished until
 * playerDie, so 1 means the last life before that.
 */
#include "game/player/playerdeath.h"

#include <algorithm>
#include <vector>

#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelfile.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerhooks.h"
#include "game/player/playermove.h"
#include "game/player/playerpath.h"
#include "game/player/playerpower.h"
#include "game/render/hud.h"
#include "game/render/text.h"
#include "platform/sys/crt.h"

// The wait ends when this drops below 0, so a start value of N lasts N + 1 calls of
// playerModeDeathWait.
int32_t deathDelay = 0;
// Above 0 while a finished death animation is held for a fight. Starting a death and resetting the
// hero both zero it, so a hold cannot leak into the next death.
int32_t deathHoldFrames = 0;
int32_t respawnPauseWord = 0;
PlayerDeathServices gPlayerDeathServices;

namespace {

constexpr uint32_t kGameOnlyFlagged = 0x400;
constexpr uint32_t kGamePitDeath = 0x20000;
constexpr uint32_t kCheatNoLifeLost = 0x20;
constexpr uint32_t kFlags2StaysVisible = 0x2000000;
constexpr uint32_t kFlags2DeathWait = 0x800000;
// Masks of the object flags that survive playerReset; bits outside them are cleared.
constexpr uint32_t kObjectFlagsKept = 0x1831048F;
constexpr uint32_t kObjectFlags2Kept = 0x1801C8;
constexpr uint32_t kDefKeepsPlacement = 0x2; // ObjectDef flags2: a respawn leaves its placements alone
constexpr uint32_t kPlacementRespawnBits = 0x10 | 0x80 | 0x100;
constexpr int32_t kCameraFixedMode = 7;
constexpr int32_t kCameraKeepMode = 2;
constexpr int32_t kCameraDeathMode = 8;
constexpr int32_t kDeathCameraDistance = 700;
constexpr int32_t kPitAnim = 19;
constexpr int32_t kCameraStep = 64;
constexpr uint8_t kDeathAnim = 13, kDeathAnimAlt = 45;
constexpr int32_t kMaxHitPoints = 4;

// Callers must check levelHeader first, as there is no null check here.
uint8_t* levelBytes(const GameState* gs) {
    return reinterpret_cast<uint8_t*>(gs->levelHeader);
}

int32_t levelPitDepth(const GameState* gs) {
    return gs->levelHeader != nullptr ? rdI32(levelBytes(gs) + lvh::kPitDepth) : kNoPit;
}

int16_t levelStartHeading(const GameState* gs) {
    return gs->levelHeader != nullptr ? rdI16(levelBytes(gs) + lvh::kStartHeading) : 0;
}

bool musicWanted() {
    return gPlayerNeighbours.musicOn();
}

// Lives has not been reduced yet, so 1 picks the music state of the last life.
void stopForDeath(GameState* gs) {
    sfxStopAll();
    gPlayerNeighbours.musicPause();
    gPlayerNeighbours.musicSetState(gs->lives == 1 ? 3 : 2, 3);
}

// The camera closes in on a pit fall: its position moves toward the hero by at most 64 a frame on each
// axis, and its tilt and heading turn by at most 64 toward the angles that put the hero at the centre of
// the picture (from the hero to the camera in the up frame, as the orbit places a camera). The camera
// is held while the hero falls, so the turn also goes into the look rotation the view is built from and
// into the desired rotation, as the modes' common tail keeps the three; the death camera then starts
// from the same rotation, on the same side of the hero.
void pitCamera(Object* player, CameraState* camera) {
    approachStep16(&camera->position.x, player->pos.x, kCameraStep);
    approachStep16(&camera->position.y, player->pos.y, kCameraStep);
    approachStep16(&camera->position.z, player->pos.z, kCameraStep);
    int16_t angles[3];
    anglesToPointUp(camera, angles, player->pos, camera->position);
    turnToward(&camera->rotation[0], angles[0], kCameraStep);
    turnToward(&camera->rotation[2], angles[2], kCameraStep);
    for (int k : {0, 2})
        camera->viewAngles[k] = camera->desiredRotation[k] = camera->rotation[k];
}

// An animation without frames gives 0 instead of -1.
int16_t lastFrame(Object* player) {
    return int16_t(std::max(animFrameCount(player) - 1, 0));
}

// The death's end: the death camera, then the death wait on the animation's last frame.
void endDeath(Object* player, GameState* gs) {
    playerDeathCamera(player, gs);
    player->frame = lastFrame(player);
    playerStartDeathWait(player, gs);
}

// The respawn's bonus: the highest tier whose counter has reached the level's total.
int32_t bonusKind(const GameState* gs) {
    if (gs->levelHeader == nullptr) return 0;
    const uint8_t* totals = levelBytes(gs) + lvh::kTierQuotas;
    // Tried from the top, so one counter is enough even if lower tiers fall short. Counters 12, 5,
    // 0 against totals 10, 5, 3 give 2. A total of 0 counts as reached.
    for (int32_t k = 3; k >= 1; --k)
        if (int64_t(gs->tierCounters[k - 1]) >= rdI32(totals + 4 * uint32_t(k - 1))) return k;
    return 0;
}

} // namespace

// Moves by whole steps and stops once within one step of the target, so it neither overshoots nor
// lands exactly: from 0 toward 200 by 64 it goes 64, 128, 192 and stays there.
void approachStep16(int16_t* value, int32_t target, int32_t step) {
    if (*value < target - step)
        *value = int16_t(*value + step);
    else if (*value > target + step)
        *value = int16_t(*value - step);
}

// Death ----------------------------------------------------------------------------------------------

void playerStartDeath(Object* player, GameState* gs) {
    const int32_t mode = playerMovementMode(player);
    // A second fatal hit during a death must not restart the animation or the wait.
    if (mode == PLAYER_MODE_DYING || mode == PLAYER_MODE_DEATH_WAIT) return;
    // Outside normal play the hero dies just when he is below the pit depth; running out of hit
    // points elsewhere is ignored.
    if (!(gs->stateFlags & STATE_NORMAL_PLAY) && player->pos.z >= levelPitDepth(gs)) return;
    PlayerState* ps = playerStateOf(player);
    // Done while the mode still says wall, before the dying mode replaces it.
    if (mode == PLAYER_MODE_WALL && ps != nullptr) playerLeaveWallMode(player, gs, ps);
    playerMovementMode(player) = PLAYER_MODE_DYING;
    deathHoldFrames = 0;
    playerFollowDrop(player);
    // One death in four uses the other animation, unless PF_SILENT is set.
    const bool alternative = (crt::rand() & 3) == 3 && !(playerFlagsWord(player) & PF_SILENT);
    player->anim = alternative ? kDeathAnimAlt : kDeathAnim;
    player->frame = 0;
    playerVelocity(player)[2] = 0;
    player->script[kPlayerGravityWord] = 0;
    if (ps != nullptr) {
        ps->setI16(pst::kSpeedIndex, 0);
        ps->setI16(pst::kSpeedStepFrame, 0);
    }
    if (player->points != nullptr) player->points[0].y = 0;
    playerFlagsWord(player) &= ~PF_CLEARED_AT_DEATH;
    // Stays set through the whole death until playerReset clears it.
    gs->gameFlags |= kGamePlayerDying;
    hudHideItem(HUD_BTIMER_BIG);
    hudHideItem(HUD_BTIMER_CLOCK);
}

void playerModeDying(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    // Stops the fall speed on the ground before gravity is applied again, so it does not build up
    // while he lies there.
    if (ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND) playerVelocity(player)[2] = 0;
    playerSelectGravity(player, gs, ps, pad);
    objectApplyGravity(player, gs);

    uint32_t& flags = playerFlagsWord(player);
    if (deathHoldFrames > 0) {
        // Held for the fight: he lies on his animation's last frame (gravity still brings him down)
        // until the fight lets him go by clearing its flag, or the hold runs out; then the death ends
        // as any death does.
        flags |= PF_SKIP_FRAME;
        player->frame = lastFrame(player);
        deathHoldFrames -= 1;
        if (!(flags & PF_HELD_DYING) || deathHoldFrames == 0) {
            deathHoldFrames = 0;
            endDeath(player, gs);
        }
    } else {
        const bool wrapped = player->flags2 & OBJ2_ANIM_ENDED;
        // A pit fall has its own clock, the screen transition, and ignores the end of its
        // animation. Other deaths end with the animation or as soon as PF_DEATH_EARLY is set.
        const bool over =
            player->anim == kPitAnim ? gs->transitionCounter >= -1 : (wrapped || (flags & PF_DEATH_EARLY));
        if (over) {
            // The end flags tell the fight that holds the hero that it has won.
            flags |= PF_SKIP_FRAME | PF_DEATH_ANIM_DONE;
            // The hold needs an animation that really ended; a death cut short by PF_DEATH_EARLY
            // goes straight to the camera and wait even when a fight holds him.
            if ((flags & PF_HELD_DYING) && wrapped) {
                deathHoldFrames = kDeathHoldFrames;
                player->frame = lastFrame(player);
            } else {
                endDeath(player, gs);
            }
        }
    }
    if (player->anim == kPitAnim && gs->camera != nullptr && gs->camera->mode != kCameraKeepMode)
        pitCamera(player, gs->camera);
}

void playerDeathCamera(Object* player, GameState* gs) {
    if (!(gs->gameFlags & kGamePitDeath) && musicWanted()) stopForDeath(gs);
    if (gs->camera != nullptr) {
        // Starts the death camera from the present rotation, so the view does not jump when the
        // mode changes.
        const int16_t angles[4] = {gs->camera->rotation[0], gs->camera->rotation[1], gs->camera->rotation[2],
                                   0};
        const int16_t offset[3] = {0, 0, 64};
        cameraEnterFixed(gs->camera, angles, kDeathCameraDistance, offset);
    }
    // These flags, the visible flag and noBackground are undone near the end of playerRespawn; a
    // new flag added here needs its counterpart there.
    gs->gameFlags |= GAME_NO_WORLD | kGameOnlyFlagged;
    if (player->anim != kPitAnim) player->flags2 |= kFlags2StaysVisible;
    gs->gameFlags |= GAME_NO_PARTICLES;
    gs->noBackground = 1;
}

// The wait is shorter after a pit death. Lives of 1 means the last one, since playerDie has not
// run yet.
void playerStartDeathWait(Object* player, GameState* gs) {
    playerMovementMode(player) = PLAYER_MODE_DEATH_WAIT;
    deathDelay = gs->lives == 1 ? kDeathWaitLastLife : kDeathWait;
    if (gs->gameFlags & kGamePitDeath) deathDelay -= kPitWaitSaving;
}

void playerModeDeathWait(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    gs->stateFlags |= STATE_ONE_FRAME;
    if (CameraState* camera = gs->camera) {
        // Turns the camera round the hero by 64 a call, a full turn of 4096 in 64 calls. Aim and
        // aim target are set to the same point, 64 above his position, matching the offset given
        // in playerDeathCamera.
        camera->fixedAngles[2] = int16_t(camera->fixedAngles[2] + kCameraStep);
        const SVector target{player->pos.x, player->pos.y, int16_t(player->pos.z + 64)};
        camera->lookAt = target;
        camera->lookAtTarget = target;
    }
    player->flags2 |= kFlags2DeathWait;
    player->frame = lastFrame(player);
    playerUpdateAttachments(player, gs, ps);

    deathDelay -= 1;
    if (deathDelay < 0) {
        // Runs before the pit flag is cleared. The wait flag is removed here explicitly because
        // the level-change path does not go through playerReset.
        playerDie(player, gs);
        player->flags2 &= ~kFlags2DeathWait;
        gs->gameFlags &= ~kGamePitDeath;
    } else if ((gs->gameFlags & kGamePitDeath) && gs->lives == 1) {
        textPrintBig("$#2\n\n\n GAME OVER");
    }
}

// Losing a life --------------------------------------------------------------------------------------

void playerReleaseItems(Object* player, GameState* gs) {
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    // An unspent shield is turned back into a hit point, up to 4. In playerDie this lasts just for
    // a death to the hub, since the other path overwrites the hit points afterwards.
    if (playerSpendShield(player, gs)) {
        gs->hitPoints = std::min(gs->hitPoints + 1, kMaxHitPoints);
        hudShowHitPoints(gs);
    }
    if (ps->u32(pst::kHeldObject) != 0) {
        playerReleaseHeld(player, gs);
        hudShowHitPoints(gs);
    }
    playerChangeCostume(player, gs, nullptr);
}

void playerDie(Object* player, GameState* gs) {
    PlayerState* ps = playerStateOf(player);
    uint32_t& flags = playerFlagsWord(player);
    flags &= ~PF_DEATH_EARLY;
    playerReleaseItems(player, gs);
    // A death to the hub costs no life and leaves the hit points as they are.
    if (!(flags & PF_DEATH_TO_HUB)) {
        if (!(flags & PF_NO_LIFE_LOST) && !(gs->cheatFlags & kCheatNoLifeLost)) gs->lives -= 1;
        hudSetItem(HUD_LIVES, gs->lives);
        if (ps != nullptr) gs->hitPoints = ps->i16(pst::kStartHitPoints);
    }
    gs->transitionType = 0;
    gs->transitionCounter = 30;
    gs->transitionLength = 30;
    inputReset();
    inputClearPressed();
    // Removes the death camera before the respawn looks at the mode, which then finds the camera
    // that was active underneath.
    if (gs->camera != nullptr && gs->camera->mode == kCameraDeathMode) cameraPopMode(gs->camera);
    respawnPauseWord = 10;
    // Puts back the pit depth saved in PlayerState, so a level that changed it during play starts
    // again with the saved value.
    if (ps != nullptr && gs->levelHeader != nullptr)
        wr32(levelBytes(gs) + lvh::kPitDepth, ps->u32(pst::kPitDepth));

    // The life has been taken by now, so 0 lives means the game is over; both cases request the
    // level change instead of a respawn.
    if ((flags & PF_DEATH_TO_HUB) || gs->lives < 1) {
        gs->gameFlags |= GAME_LEVEL_CHANGE_PENDING;
        setNextLevel(nullptr, "map5", gs);
    } else if (gs->levelHeader != nullptr) {
        const uint8_t* level = levelBytes(gs);
        const int16_t start[3] = {rdI16(level + lvh::kStartX), rdI16(level + lvh::kStartX + 2),
                                  rdI16(level + lvh::kStartX + 4)};
        playerRespawn(player, start, gs);
    }
}

// Reset and respawn ----------------------------------------------------------------------------------

void playerReset(Object* player, const int16_t position[3], GameState* gs) {
    PlayerState* ps = playerStateOf(player);
    if (gs->camera != nullptr) cameraInit(gs->camera);
    // Clears the hero's flags except these two, so a death to the hub must be decided before this
    // runs.
    playerFlagsWord(player) &= PF_NO_LIFE_LOST | PF_SKIP_FRAME;
    playerApplyLevelPowers(player);
    player->flags &= kObjectFlagsKept;
    player->flags2 &= kObjectFlags2Kept;
    playerMovementMode(player) = PLAYER_MODE_NORMAL;
    deathHoldFrames = 0;
    playerStateWord(player) = PS_WALK;
    player->anim = 8;
    player->frame = 0;
    player->light = 0;
    // Just the vertical speed; playerRespawn zeroes the other two axes itself, while a plain reset
    // keeps them.
    playerVelocity(player)[2] = 0;
    gPlayerContact.surface = 0;

    const SVector to{position[0], position[1], position[2]};
    // Taken before the position is overwritten, as the collision faces have to travel with the
    // hero. From (100, 0, 50) to (400, 0, 0) they move by (300, 0, -50); computed later it would
    // be zero.
    const SVector delta{int16_t(to.x - player->pos.x), int16_t(to.y - player->pos.y),
                        int16_t(to.z - player->pos.z)};
    moveCollisionFaces(player, delta, gs);
    moveCollisionFaces2(player, delta);
    gs->tallyMode = 0;
    gs->gameFlags &= ~uint32_t(GAME_SCRIPTED_INPUT | GAME_LEVEL_CHANGE_PENDING);

    player->pos = to;
    player->refPos = to;
    // 4096 is full size, which also ends a shock squash cut off by the reset.
    player->scale = SVector{4096, 4096, 4096};
    const int16_t heading = levelStartHeading(gs);
    // The heading lives in both the object's rotation and PlayerState; the two must be set
    // together.
    player->rot = SVector{0, 0, heading};
    if (ps != nullptr) {
        ps->setI16(pst::kHeading, heading);
        ps->setU32(pst::kCarrier, 0);
        ps->setI16(pst::kInvulnerable, kPlayerInvulnerableFrames);
    }
    gs->gameFlags &= ~kGamePlayerDying;
    if (gs->camera != nullptr) gs->camera->snapCount = 2;
    // Raises the hit points to the starting number but does not lower a higher count.
    if (ps != nullptr) gs->hitPoints = std::max<int32_t>(gs->hitPoints, ps->i16(pst::kStartHitPoints));
    helmetResetTextureSet();
    hudShowCollectCounts(gs);
    hudShowHitPoints(gs);
}

void playerRespawn(Object* player, const int16_t position[3], GameState* gs) {
    sfxStopAll();
    playerReset(player, position, gs);
    uint8_t* level = gs->levelHeader != nullptr ? levelBytes(gs) : nullptr;
    if (level != nullptr) {
        const uint32_t count = rd32(level + lvh::kPlacementCount);
        const Addr32 first = rd32(level + lvh::kPlacements);
        Placement* placements = first != 0 ? ptr32<Placement>(first, count * sizeof(Placement)) : nullptr;
        // A menu closed before the death stays closed: the respawn shows again what the level hid and
        // killed, but a closed menu's members shown again would open it (and take the controls) with
        // nothing to close it. Which ones are closed is read before any flag changes.
        std::vector<Placement*> closedMenus;
        for (uint32_t i = 0; placements != nullptr && i < count; ++i)
            if (gPlayerDeathServices.placementInClosedMenu != nullptr &&
                gPlayerDeathServices.placementInClosedMenu(&placements[i]))
                closedMenus.push_back(&placements[i]);
        // Clears the respawn bits on placements with a type, except where the type opts out or the
        // placement belongs to a closed menu. This comes before objectsResetForRestart, which is
        // handed the same placements.
        for (uint32_t i = 0; placements != nullptr && i < count; ++i) {
            Placement& p = placements[i];
            if (p.def() == 0 || (ptr32<ObjectDef>(p.def())->flags2() & kDefKeepsPlacement)) continue;
            if (std::find(closedMenus.begin(), closedMenus.end(), &p) != closedMenus.end()) continue;
            p.setFlags(p.flags() & ~kPlacementRespawnBits);
        }
        if (placements != nullptr && gs->objectList != nullptr) {
            objectsResetForRestart(placements, count);
            objectSweepDead(gs->objectList, 0x10);
        }
    }
    if (objectDefFind("btimer__") != nullptr && gPlayerDeathServices.btimerShowBonusItems != nullptr)
        gPlayerDeathServices.btimerShowBonusItems(gs);
    // playerDie has already popped the death mode, so this handles a fixed mode that was active
    // below it or set by another caller.
    if (gs->camera != nullptr && gs->camera->mode == kCameraFixedMode) cameraLeaveFixed(gs->camera);
    gs->gameFlags &= ~uint32_t(GAME_NO_WORLD | kGameOnlyFlagged | GAME_NO_PARTICLES);
    player->flags2 &= ~kFlags2StaysVisible;
    gs->noBackground = 0;
    if (level != nullptr) {
        // The level's values are applied and the signals reset before the start signal runs,
        // because a reset afterwards would undo what that stream had signalled. A zero start
        // address means there is none.
        signalApplyValueList(rd32(level + lvh::kValueList));
        signalResetAll();
        if (const Addr32 start = rd32(level + lvh::kStartSignal)) signalRunStream(player, start + 4, nullptr);
        if (gPlayerDeathServices.spawnBonusByKind != nullptr)
            gPlayerDeathServices.spawnBonusByKind(rd32(level + lvh::kPlacements), bonusKind(gs), 0);
    }
    // Cleared after the start signal, so speed it may have given the hero does not survive the
    // respawn.
    int32_t* v = playerVelocity(player);
    v[0] = v[1] = v[2] = 0;
    for (uint32_t& w : gs->respawnWords)
        w = 0;
}

void callPlayerReset(Object* player, const int16_t position[3], GameState* gs) {
    playerReset(player, position, gs);
}
void callPlayerRespawn(Object* player, const int16_t position[3], GameState* gs) {
    playerRespawn(player, position, gs);
}
