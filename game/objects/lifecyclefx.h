// The effects the object lifecycle asks for: the burst over a dying object's model, the small burst,
// the sparkles of the death motion and fade, and the ground-patch effect handles of a new object.
#pragma once

#include <cstdint>

struct Object;
struct ObjectDef;

void fxBurstModel(Object* obj);
void fxSmallBurst(Object* obj);
void fxSparkle(int16_t x, int16_t y, int16_t z, int32_t life, ObjectDef* model);
void objectInitCollision(Object* obj);
