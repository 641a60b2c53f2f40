// The cartoon theme's timed hazards, all driven by their process alone (the hero meets them through
// their collision models): the trap that springs up out of the floor, the trap that hops from point to
// point, and the pusher that shoots out of a wall and back.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kTrapRows[];
// Forgets the pushers' vertex factors of the last level.
void trapsLevelReset();

// Springing trap: block (SpringTrapParams) {i16 first wait, i16 period, 4 bytes not read}.
namespace trapsitp {
inline constexpr uint32_t kFirstWait = 0, kPeriod = 2, kBytes = 4;
} // namespace trapsitp
inline constexpr int16_t kTrapsitDefaultPeriod = 120;
inline constexpr int16_t kTrapsitStep = 30; // z units a frame, rising and dropping
enum TrapsitState : int16_t {
    TRAPSIT_FIRST_WAIT = 0,
    TRAPSIT_PAUSE = 1,
    TRAPSIT_WIND_UP = 2,
    TRAPSIT_RISE = 3,
    TRAPSIT_DROP = 4,
    TRAPSIT_SETTLE = 5,
};
enum TrapsitAnim : uint8_t { TRAPSIT_ANIM_RISE = 0, TRAPSIT_ANIM_FALL = 1, TRAPSIT_ANIM_WIND_UP = 2 };
void trapsitInit(Object* obj, GameState* gs);
void trapsitProcess(Object* obj, GameState* gs);

// Hopping trap: block (HopTrapParams) {i16 count, i16 first index, u32 table of `count` pointers to
// {i16 x, y, z}}; type data (HopCurve): 30 i16 of the hop curve in 4.12.
namespace trapmuvp {
inline constexpr uint32_t kCount = 0, kFirst = 2, kTable = 4, kBytes = 8;
} // namespace trapmuvp
inline constexpr int kHopCurvePoints = 30;
inline constexpr int16_t kHopFrames = 30, kHopTurnFrames = 10;
inline constexpr int32_t kHopTurn = 256;
enum TrapmuvState : int16_t { TRAPMUV_START = 0, TRAPMUV_HOP = 1, TRAPMUV_NEXT = 2, TRAPMUV_TURN = 3 };
void trapmuvInit(Object* obj, GameState* gs);
void trapmuvProcess(Object* obj, GameState* gs);
extern const int16_t kHopCurveDefault[kHopCurvePoints];

// Pusher: block (PusherParams) {i16 phase, rest, out, hold, back, cycle (written at init)}; type data
// (PusherTypeData) {i16 push length L, i16 vertex count n, n i16 vertex factors (at most 36 read)}.
namespace pusherp {
inline constexpr uint32_t kPhase = 0, kRest = 2, kOut = 4, kHold = 6, kBack = 8, kCycle = 10, kBytes = 12;
inline constexpr uint32_t kLength = 0, kVertexCount = 2, kFactors = 4, kTypeDataBytes = 4;
} // namespace pusherp
inline constexpr int kPusherMaxVertices = 36;
inline constexpr int16_t kPusherDefaultLength = 2304;
inline constexpr int32_t kPusherSound = 2310;
void pusherInit(Object* obj, GameState* gs);
void pusherProcess(Object* obj, GameState* gs);

// The fields as the tests read them.
struct TrapView {
    int16_t state, index, timer, targetYaw;
    int32_t counter;
    int16_t extension; // the pusher's, 4.12
};
TrapView trapView(Object* obj);
