// Iris door, object generator and gurney of the villain's city ("qorop___").
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kIrisRows[];

enum IrisState : int32_t { IRIS_CLOSED = 0, IRIS_OPENING = 1, IRIS_OPEN = 2, IRIS_CLOSING = 3 };
inline constexpr int32_t kIrisEntryRadius = 800;
inline constexpr int32_t kIrisEntryHeight = 600; // either side of the iris, exclusive
inline constexpr int32_t kIrisExitHalf = 1100;   // half side of the exit square, exclusive
inline constexpr int32_t kIrisHold = 2;          // frames an iris stays open after the hero was in
inline constexpr int32_t kIrisLockDelay = 2;
inline constexpr int32_t kIrisExitCameraMode = 10;
void irisInit(Object* obj, GameState* gs);
void irisProcess(Object* obj, GameState* gs);

void tvgenInit(Object* obj, GameState* gs);
void tvgenProcess(Object* obj, GameState* gs);

inline constexpr int32_t kGurneyModelFrame = 40; // the alternative model is dropped at this count
inline constexpr int32_t kGurneySeekBack = 40;   // the re-seek stands this long before the end
inline constexpr int32_t kGurneyReach = 1280;
void tvgurnyInit(Object* obj, GameState* gs);
void tvgurnyProcess(Object* obj, GameState* gs);
void tvgurnyCollide(Object* obj, GameState* gs);
