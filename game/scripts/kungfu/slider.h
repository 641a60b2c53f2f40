// The slide handle: the hero who touches it grabs it and slides along its placement's path; the
// handle's event list runs once per grab, and a grab cannot come again within two seconds.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

inline constexpr int32_t kSliderLockOut = 60; // frames after a grab before the next
inline constexpr int32_t kSliderSound = 2308;

struct SliderData {
    ScriptWords engine;
    int32_t lockOut;
};

void sliderInit(Object* obj, GameState* gs);
void sliderProcess(Object* obj, GameState* gs);
void sliderCollide(Object* obj, GameState* gs);

extern const ObjectScript kSliderRows[];
