// Two small haunted-house props: the evil eye, which pays out three collectables once to a ducking
// hero, and the poltergeist, an invisible marker object.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kEvilEyeRows[];

enum EvilEyeState : int32_t { EYE_WAITING = 0, EYE_COUNTING = 1, EYE_DONE = 2 };
inline constexpr int32_t kEyeSound = 2334;
inline constexpr int32_t kEyePayFrame = 9;
inline constexpr int32_t kEyeDrops = 3, kEyeDropSpeed = 40, kEyeDropUp = 50, kEyeDropGravity = -5;
inline constexpr int32_t kEyeDropLift = 150;
inline constexpr int32_t kEyeDropAngles[kEyeDrops] = {2048, 2176, 1920}; // added to the placement's yaw

void evileyeProcess(Object* obj, GameState* gs);
void evileyeCollide(Object* obj, GameState* gs);
void polterInit(Object* obj, GameState* gs);
// The operations that do nothing (the eye's init, the poltergeist's process).
void evileyeNothing(Object* obj, GameState* gs);
