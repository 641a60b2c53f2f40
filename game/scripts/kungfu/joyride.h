// The ride car: the hero who touches it is drawn onto its seat, rides the car along its placement keys
// and is thrown off at the far end; the car then waits to take the hero back the other way.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Parameter block (optional): +0 Signal run when boarding at the start of the path, +4 at the far end.
inline constexpr uint32_t kJoyrideParamBytes = 8;
inline constexpr uint16_t kJoyrideTouched = 0x1;
inline constexpr int32_t kJoyrideSeatNear2 = 224 * 224; // the hero this close to the seat is seated
inline constexpr int32_t kJoyrideBoardFrames = 16;
inline constexpr int16_t kJoyrideSeatUp = 128, kJoyrideLaunchUp = 256;
inline constexpr int32_t kJoyrideRideAnim = 14;
enum JoyrideState : int16_t { JOYRIDE_IDLE = 0, JOYRIDE_BOARDING = 1, JOYRIDE_RIDING = 3, JOYRIDE_THROWN = 4 };

struct JoyrideData {
    ScriptWords engine; // state: JoyrideState; the per-object key cursors
    uint16_t flags;
    int16_t direction;
    int32_t touchFrames;
    int16_t seat[3];
    int16_t pad;
    Addr32 heroPlacement; // the hero's own, given back after the ride
};

void joyrideAtPathEnd(Object* car, GameState* gs);
void joyrideLaunchPlayer(Object* car, GameState* gs);
void joyrideAimSegments(Object* car, GameState* gs);

void joyrideInit(Object* obj, GameState* gs);
void joyrideProcess(Object* obj, GameState* gs);
void joyrideCollide(Object* obj, GameState* gs);

extern const ObjectScript kJoyrideRows[];
