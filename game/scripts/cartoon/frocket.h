// The ride-on rocket of the cartoon levels: once the level has armed it, a hero who clings to it for
// eleven frames is taken on board, it runs its boarding signal, plays its boarding animation, runs its
// launch signal and flies off along its key track with the hero held in his place on it. The camera
// record names the rocket while the hero rides it.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;
struct Object;

extern const ObjectScript kFrocketRows[];

// Parameter block (RideRocketParams): the boarding Signal, then the launch Signal; either may be 0.
namespace frocketp {
inline constexpr uint32_t kBoarding = 0, kLaunch = 4, kBytes = 8;
} // namespace frocketp

enum FrocketState : int16_t {
    FROCKET_WAITING = 0,
    FROCKET_BOARDING = 1,
    FROCKET_LAUNCHING = 2,
    FROCKET_FLYING = 3,
};
inline constexpr int32_t kFrocketArmVariable = 31; // the logic variable that arms the rocket
inline constexpr int32_t kFrocketClingFrames = 10;  // boarding starts after more clinging frames than this
inline constexpr int16_t kFrocketLaunchFrame = 15;  // the boarding animation's frame that launches
inline constexpr int32_t kFrocketSound = 2051, kFrocketSoundPitch = -450, kFrocketSoundVolume = 115;
inline constexpr int32_t kFrocketSoundRange = 7500;
inline constexpr int32_t kFrocketLeftBehind = 1000; // at removal a hero farther than this joins the rocket
inline constexpr uint32_t kFrocketRideOver = 0x100; // the hero's flags word: a ride has ended

// The rocket flies by its key set, so the engine's words (its key cursors and key sound) keep their places;
// the state is the engine's state word.
struct FrocketData {
    ScriptWords engine; // state: FrocketState
    int16_t launch;  // set with the launch signal; its first launching frame clears it
    int32_t touched; // the clinging hero touched it this frame (cleared at the end of every frame)
    int32_t touchFrames;
    int16_t rider[3]; // the hero's place in the rocket's own frame
    int16_t pad;
    uint32_t sound;
};

void frocketInit(Object* obj, GameState* gs);
void frocketProcess(Object* obj, GameState* gs);
void frocketCollide(Object* obj, GameState* gs);
