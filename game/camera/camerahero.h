// Everything the camera reads of the hero, in one place: its position and rotation from the player
// Object, its movement mode, the ground face under it and its wall-mode surface vector. The camera's
// modes read the hero only through these.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct GameState;
struct Object;

// False when the game has no hero (then every other answer is zero).
bool heroPresent(const GameState* gs);
SVector heroPosition(const GameState* gs);
// 12-bit; the heading is the rotation about z.
int32_t heroHeading(const GameState* gs);
SVector heroRotation(const GameState* gs);
// True while the hero walks on walls.
bool heroOnWall(const GameState* gs);
// The face under the hero: false when it stands on none; else its flags and collision normal (4.12).
bool heroGroundFace(const GameState* gs, uint16_t* flags, SVector* normal);
// The normal (4.12) of the last good wall surface the hero clung to (zero when it names none).
SVector heroSurfaceVector(const GameState* gs);
// Non-zero while the hero wears its alternate model.
int32_t heroAlternateModel(const GameState* gs);
