// Props that react to attacks, wake one another through their placement group, or animate themselves:
// the attack switch wakes member 1; the tilt lever tips over, holds a fixed view of member 3, wakes
// member 2 and gives the camera back; the spin fader runs through 38 texture frames once woken and goes;
// the breakable box breaks two frames after an attack with the piece it spawned; the spinner turns; the
// breathing model makes its type's shared model swell and shrink.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;
struct Model;

inline constexpr int32_t kLeverTipped = 1800, kLeverWakeFrame = 10, kLeverReleaseFrame = 51;
inline constexpr int32_t kFaderFrames = 38;
inline constexpr int32_t kBrokenPieceRow = 1;
inline constexpr int32_t kBreatheVertices = 32, kBreathePhaseFrames = 30, kBreatheStep = 51;
inline constexpr uint32_t kBreatheQuarterTurn = 0x80000000u;
// Parameter block of the breathing model: flags, then the 32 saved vertices (three i16 each).
inline constexpr uint32_t kBreatheBlockBytes = 4 + kBreatheVertices * 6;

struct TiltLeverData {
    ScriptWords engine; // state: 0 idle, 1 tipping, 2 holding the view
    int32_t counter;
};
struct BreakableBoxData {
    ScriptWords engine; // state 1: broken
    uint32_t piece[2];  // the spawned piece (an object reference)
    int32_t timer;
};
struct BreatheData {
    ScriptWords engine;
    int32_t phase; // 0 swell, 1 shrink
    int32_t counter;
    int32_t freeze; // 1: nothing happens (set from outside)
};

// The number of vertices a model has: one past the highest vertex its segments or polygons name.
uint32_t modelVertexCount(const Model* model);

void attackSwitchInit(Object* obj, GameState* gs);
void attackSwitchCollide(Object* obj, GameState* gs);
void tiltLeverProcess(Object* obj, GameState* gs);
void spinFaderInit(Object* obj, GameState* gs);
void spinFaderProcess(Object* obj, GameState* gs);
void breakableProcess(Object* obj, GameState* gs);
void breakableCollide(Object* obj, GameState* gs);
void spinnerProcess(Object* obj, GameState* gs);
void breatheInit(Object* obj, GameState* gs);
void breatheProcess(Object* obj, GameState* gs);

extern const ObjectScript kSwitchRows[];
