// The hero's state handlers: one per bit of the state word, each an ordered list of "try" routines
// that test one input or contact bit and, when it holds, write a new state bit, animation and frame.
// Also the tongue's catch, the dust and debris effects, the impulse damping and the invulnerable blink.
#pragma once

#include <cstdint>

#include "game/objects/object.h"
#include "platform/sys/addr32.h"

struct GameState;
struct Model;
struct PadState;
struct PlayerState;

// A run throws dust puffs in its first frames; a jump into a wall bumps only after more frames of
// running (PlayerState +398) than kWallBumpRunFrames.
inline constexpr int32_t kRunPuffFrames = 3;
inline constexpr int32_t kWallBumpRunFrames = 30;

// Try routines: each acts only when its condition holds.
void playerTryJump(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStartFall(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerBackToIdle(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryStopOrSkid(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryTailWhip(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryTongue(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryBounce(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryDuck(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryDuckWhip(Object* player, GameState* gs, PlayerState* ps, PadState* pad);

// State handlers (PlayerStateHandler rows).
void playerStateIdle(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateWalk(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateRun(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateJump(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateTailWhip(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateBounce(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateFall(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateStop(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateLand(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStatePush(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateSlide(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateDuck(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateDuckWhip(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateStandUp(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateLaunched(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateDuckJump(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateEdge(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateTongue(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateSkid(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateRecover(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateShowPrize(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateHurt(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateWallBump(Object* player, GameState* gs, PlayerState* ps, PadState* pad);

// Effects and helpers of the handlers.
void playerDampImpulse(Object* player, GameState* gs, PlayerState* ps);
void playerDustPuffs(Object* player, GameState* gs, PlayerState* ps, PadState* pad, int32_t speed);
void playerLandingDebris(Object* player, GameState* gs);
void playerTonguePickup(Object* eaten, GameState* gs);
void playerTongueEat(Object* candidate, GameState* gs);
// Puts the tail mesh into the tail slots of the three level-of-detail models for this frame.
void playerShowTail(PlayerState* ps);

// The calls the handlers make on neighbours that have no home yet: the impact and stars effects, the
// voice requests and the per-level voice entry, a sound's playing state, the music variable and the
// signal run of a finished ride. The defaults record the call in the hero's call log (playerhooks.h)
// and make it (the effects and the signal run); the level voice entry defaults to -1 (none) and no
// sound plays.
struct PlayerStateNeighbours {
    void (*spawnImpactEffect)(Object* at, GameState* gs);
    void (*objectSpawnStars)(Object* owner, int32_t zOffset, int32_t scale, int32_t segment, int32_t scaleZ,
                             int32_t frames);
    void (*voiceRequest)(int32_t category);
    int32_t (*levelVoiceEntry)(GameState* gs);
    bool (*soundPlaying)(int32_t soundId);
    void (*musicVariable)(int32_t a, int32_t b);
    void (*signalRun)(Object* owner, Addr32 stream);
};
extern PlayerStateNeighbours gPlayerStateNeighbours;
// Puts the recording neighbours back and forgets the effect models and collectible operations.
void playerStatesReset();

// The models of the dust puffs and the landing debris; null while the level has none.
extern const Model* gPlayerDustModel;
extern const Model* gPlayerDebrisModel;
// The collide operations of the four collectible kinds; null until those scripts are bound. The tongue
// eats an object whose registry row carries SCRIPT_TAG_COLLECTABLE by running the first of them.
extern ObjectOp gCollectibleCollide[4];
