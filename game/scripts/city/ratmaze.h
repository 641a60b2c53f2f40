// Rat maze of the villain's city: the generator, its rats, the zapper, the sparks and the counter panel.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kRatMazeRows[];

// Rat maze: the generator, its rats, the zapper, the sparks and the counter panel.
inline constexpr int32_t kRatCells = 20;     // cells of the counter panel: rats to catch
inline constexpr int32_t kRatDischarges = 5; // rats through to the zapper before it shocks
void rrgenInit(Object* obj, GameState* gs);
void rrgenProcess(Object* obj, GameState* gs);
void qorratInit(Object* obj, GameState* gs);
void qorratProcess(Object* obj, GameState* gs);
void qorratCollide(Object* obj, GameState* gs);
void rrzapInit(Object* obj, GameState* gs);
void rrzapProcess(Object* obj, GameState* gs);
void rrsparkInit(Object* obj, GameState* gs);
void rrsparkProcess(Object* obj, GameState* gs);
void rrdoorProcess(Object* obj, GameState* gs);
