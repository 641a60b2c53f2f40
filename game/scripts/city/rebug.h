// Rebug generators, their master and the rebug, of the villain's city ("qorop___").
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kRebugRows[];

inline constexpr int32_t kRebugCandidates = 5; // the master's first five group members
inline constexpr int32_t kRebugMaxWake = 4;    // generators one wave wakes at the most
inline constexpr int32_t kRebugDrops = 3;
inline constexpr int16_t kRebugDropRaise = 256;
enum RebugState : int32_t { REBUG_RUNNING = 0, REBUG_BURSTING = 1 };
inline constexpr int32_t kRebugBurstAnim = 1;
void rebggenInit(Object* obj, GameState* gs);
void rebggenProcess(Object* obj, GameState* gs);
void rbmastrProcess(Object* obj, GameState* gs);
void rebugInit(Object* obj, GameState* gs);
void rebugProcess(Object* obj, GameState* gs);
void rebugCollide(Object* obj, GameState* gs);
