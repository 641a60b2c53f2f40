#include "game/objects/lifecyclefx.h"

#include "game/objects/object.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"

void fxBurstModel(Object* obj) {
    if (gFxSystem != nullptr && obj != nullptr) fxExplodeObject(obj, gFxSystem);
}

void fxSmallBurst(Object* obj) {
    if (gFxSystem != nullptr && obj != nullptr) fxExplodeModel(obj, gFxSystem, obj->pos.x, obj->pos.y, obj->pos.z);
}

// The sparkle effect and the ground patch are the particle system's to define; until their models
// are chosen they spawn nothing.
void fxSparkle(int16_t, int16_t, int16_t, int32_t, ObjectDef*) {}

void objectInitCollision(Object*) {}
