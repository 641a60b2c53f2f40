// Slider and swing rides: an object the hero touched carries it while it hangs on. A "slider__"
// carries it along the object's keyframed path; any other grabbable object swings it over a bar.
// The ride is exclusive (player flag 0x1) and suspends the stick and gravity.
#pragma once

#include <cstdint>

struct GameState;
struct Object;
struct PadState;
struct PlayerState;

inline constexpr uint32_t PF_RIDING = 0x1;          // player flag: a ride is on
inline constexpr uint32_t PF_RIDE_REVERSED = 0x2;   // player flag: along a slider path backward
inline constexpr uint32_t kObjNoGravity = 0x400000; // player Object flag: gravity suspended
inline constexpr int32_t kSliderDrop = 200;         // letting go drops the hero this far
inline constexpr int32_t kSwingRadiusX = 2000;
inline constexpr int32_t kSwingRadiusZ = 1200;
inline constexpr int32_t kSwingDrop = 200; // the swing's circle centre below the object
inline constexpr int32_t kSwingYStep = 128;
inline constexpr int32_t kSwingAngleStep = 136;
inline constexpr int32_t kSwingTop = 1024;

// The swing's words in the swung object's script area.
inline constexpr int kSwingModeWord = 9;   // 1 swinging, -1 done
inline constexpr int kSwingStateWord = 10; // 0 swinging, 1 stopped at the top
inline constexpr int kSwingAngleWord = 11;
inline constexpr int kSwingRadiusWord = 12;
inline constexpr int kSwingTargetYWord = 13;
inline constexpr int kSwingYStepWord = 14;
inline constexpr int kSwingAngleStepWord = 15;

// Starts the ride on the object in PlayerState +224 when it can start.
void playerTryGrabSlider(Object* player);
// The same, in the form of the contact pass's calls.
void playerTryGrabSlider(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateSlider(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
// Start and step of either ride; each answers whether the ride started or goes on.
bool playerRideStart(Object* player, Object* ridden);
bool playerRideStep(Object* player, Object* ridden);
