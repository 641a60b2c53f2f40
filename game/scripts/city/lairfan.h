// The lair fan and the leaping bull of the villain's city ("qorop___").
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kLairFanRows[];

enum QorfanState : int32_t { QORFAN_OFF = 0, QORFAN_DELAY = 1, QORFAN_ON = 2 };
inline constexpr int32_t kQorfanTopSpeed = 272;
inline constexpr int32_t kQorfanRamp = 14;        // speed gained or lost a frame
inline constexpr int32_t kQorfanReachStep = 40;   // the stream reaches this much further each frame
inline constexpr int32_t kQorfanHalfWidth = 280;  // of the stream, exclusive
inline constexpr int32_t kQorfanPush = 64;
inline constexpr int32_t kQorfanLoopSound = 2333, kQorfanStartSound = 2307, kQorfanStopSound = 2306;
inline constexpr int32_t kQorfanSoundRange = 2800;
inline constexpr uint32_t kQorfanRefreshBit = 0x8000; // flags2: every other frame
inline constexpr uint32_t kPlayerFlagInStream = 0x100; // the hero climbs a wall in the stream
void qorfanInit(Object* obj, GameState* gs);
void qorfanProcess(Object* obj, GameState* gs);

enum QorbullState : int32_t {
    QORBULL_WAITING = 0,
    QORBULL_WINDUP = 1,
    QORBULL_LEAP = 2,
    QORBULL_SINKING = 3,
    QORBULL_KNOCKED = 4,
    QORBULL_SINKING_FAST = 5,
};
inline constexpr int32_t kQorbullLeapAnim = 1;
inline constexpr int32_t kQorbullLeapFrame = 12; // the wind-up leaps at this frame
inline constexpr int32_t kQorbullHoldFrame = 15;
inline constexpr int32_t kQorbullFallMax = 80;
inline constexpr int32_t kQorbullKnockSpeed = 32;
inline constexpr int32_t kQorbullSink = 8, kQorbullSinkFast = 32;
inline constexpr uint16_t kQorbullKillFace = 0x8; // terrain face flag that destroys the bull
void qorbullInit(Object* obj, GameState* gs);
void qorbullProcess(Object* obj, GameState* gs);
void qorbullCollide(Object* obj, GameState* gs);
