// Frame animation: which frame of the object's current animation is drawn, stepped by time or by the
// distance the object moved; and the point table of pose overrides that scripts attach to an object.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

// Rates: below 1 steps by ticks (0 and -1 every frame, -n every n frames); 1 and above steps once
// per `rate` units of distance moved; a magnitude above 1000 runs backward with 1000 taken off.
uint32_t objectAnimate(Object* obj, int32_t rate);
int32_t setAnimation(Object* obj, int32_t anim, int32_t frame);
int32_t animFrameCount(const Object* obj);
// The last frame of the object's current animation; 0 when it has none.
int32_t animLastFrame(const Object* obj);
int32_t animNextFrame(const Object* obj);
void animSetFrame(Object* obj, int32_t frame, int32_t wrap);
int32_t animAdvance(Object* obj, int32_t wrap);
int32_t animRetreat(Object* obj, int32_t wrap);
void animBackOneFrame(Object* obj);
int32_t eventAdvanceAnim(Object* obj, int32_t wrap);
int32_t eventSetAnim(Object* obj, int32_t anim, int32_t frame);

// Point tables: entries {x, y, z, id} ended by id 0xFFFF.
void attachPointTable(Object* obj, PointEntry* table, const uint16_t* ids, int32_t n);
int32_t setPointById(Object* obj, int16_t x, int16_t y, int16_t z, uint16_t id);
// xy = x | y << 16; zid = z | id << 16.
int32_t setPointByIdPacked(Object* obj, uint32_t xy, uint32_t zid);
int32_t setPointByIdVector(Object* obj, const int16_t vector[3], uint16_t id);
