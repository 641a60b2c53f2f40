// Two hidden objects built round the hero: the hover carries him through the air under stick control
// while his body parts wobble within their limits; the hand beam asks the beam service for a beam from
// his hand (segment 20) along his yaw and keeps it on his hand.
#pragma once

#include <cstdint>

#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

inline constexpr int kHoverRows = 40;
inline constexpr int32_t kHoverGravity = -10, kHoverLimitXY = 64, kHoverLimitZ = 200, kHoverLift = 200;
inline constexpr int32_t kHoverStickAccel = 5, kHoverPartLimit = 64, kHoverCountdown = 30, kHoverRepick = 10;
inline constexpr int32_t kHoverCalm = 10; // new wobbles only while the vertical speed is below this
inline constexpr int32_t kHandSegment = 20;

// A row of the wobble table: the pose's limits and the range of its random accelerations, per axis.
struct HoverWobbleRow {
    int16_t minimum[3];
    int16_t pad0;
    int16_t maximum[3];
    int16_t pad1;
    int16_t range[3];
    int16_t pad2;
};
// Row `row` (0..39) of the wobble table.
const HoverWobbleRow& hoverWobbleRow(int row);

// The hover's level-scoped state: the parts' accelerations and velocities, the pose table the hero draws
// with (40 entries and the end entry) and the countdown to the next wobble.
struct HoverState {
    int16_t accel[kHoverRows][3];
    int16_t velocity[kHoverRows][3];
    PointEntry pose[kHoverRows + 1];
    int32_t countdown;
};
HoverState& hoverState();
void hoverLevelReset();

// The hover uses the spring block: velocity, acceleration (gravity in z) and limits.

// Parameter block of the hand beam: mode (0: from the hero's hand), beam length, two i16 and three bytes
// handed to the beam service.
inline constexpr uint32_t kHandBeamBlockBytes = 15;
// The record a beam service answers with: its two start points and its direction.
struct HandBeamRecord {
    int16_t start[2][3];
    int16_t direction[3];
};
struct HandBeamData {
    ScriptWords engine;
    Addr32 record; // 0: none
};

void heroHoverInit(Object* obj, GameState* gs);
void heroHoverProcess(Object* obj, GameState* gs);
void handBeamInit(Object* obj, GameState* gs);
void handBeamProcess(Object* obj, GameState* gs);

extern const ObjectScript kHoverScriptRows[];
