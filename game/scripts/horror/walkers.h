// What the haunted-house walkers (the zombie and the huck) and their flying parts share: moves along
// and against a heading, the leash around the placement, the knock-back that slides a struck walker
// back over the terrain, and reading a parameter word that may be missing.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct Object;

// flags2 bit a struck enemy sets (the hero's attack landed).
inline constexpr uint32_t kFlags2Struck = 0x200;

// The point d units along the heading h (forward is the ratan2 direction h - 1024): 4.12 products,
// arithmetic shift.
SVector headingPoint(const SVector& from, int32_t heading, int32_t d);
// Moves the object d units against its heading (rotation about z).
void moveBackward(Object* obj, int32_t d);
// Squared x-y distance of a point from the object's placement (its own position without one).
int64_t leashDistance(const Object* obj, const SVector& p);
// Inside the leash: no leash (0), or strictly closer than it.
bool insideLeash(const Object* obj, const SVector& p, uint32_t leash);
// One frame of knock-back: the spot `speed` units behind the walker; nothing when a leash is given
// and the spot is at or beyond it; else the vertical segment from 128 below to 60 above the walker
// at that spot is met with the terrain, and where it meets, the walker stands there at the met height.
void knockBackStep(Object* obj, int32_t speed, uint32_t leash);
// The first u32 word of the object's parameter block; `missing` without a block.
uint32_t paramWord(const Object* obj, uint32_t missing);
// Adds the contact's push vector (x, y, and z when `withZ`) to the position and moves the object's
// collision faces by the same vector.
void applyPush(Object* obj, bool withZ);
// Changes the animation and leaves the frame where it is (an animation the type lacks is not taken).
void setAnimKeepFrame(Object* obj, int32_t anim);

struct Placement;
// The Placement of entry i of the object's placement group (null without a group or past its count).
Placement* groupPlacement(const Object* obj, int32_t i);
// The first u32 word of a placement's parameter block; `missing` without one.
uint32_t placementParamWord(const Placement* p, uint32_t missing);
