// Search and spot lights of the villain's city ("qorop___").
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kCityLightRows[];

// Search light: its light group flashes in a 32-frame pattern.
inline constexpr int32_t kSearchCycleEnd = 31;
void srchlitInit(Object* obj, GameState* gs);
void srchlitProcess(Object* obj, GameState* gs);

// Spot light: a beam 1280 units wide that turns by -128 a frame; the hero in it is lit by light 0.
inline constexpr int32_t kSpotBeamStep = -128;
inline constexpr int32_t kSpotBeamSteps = 10; // the beam spans this many steps
void spotlitInit(Object* obj, GameState* gs);
void spotlitProcess(Object* obj, GameState* gs);
