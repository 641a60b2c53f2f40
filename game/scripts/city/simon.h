// Sequence puzzle of the villain's city ("qorop___"): the controller and its pads and screens.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kSimonRows[];

// Sequence puzzle: the controller and its pads and screens.
inline constexpr int32_t kSimonShownFrames = 60;   // a target screen shows this long
inline constexpr int32_t kSimonSolvedFrames = 45;  // from the last correct step to the finish
inline constexpr int16_t kSimonDrop = 10112;       // the player is moved this far toward -y
void simonInit(Object* obj, GameState* gs);
void simonProcess(Object* obj, GameState* gs);
void simontvInit(Object* obj, GameState* gs);
void simontvProcess(Object* obj, GameState* gs);
void simontvCollide(Object* obj, GameState* gs);

