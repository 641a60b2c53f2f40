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

// A sparkle is a shatter pair of the sparkle type's first model at the point, living `life` frames
// (a life outside 1..32767 spawns nothing: it would never count down or would end at once).
void fxSparkle(int16_t x, int16_t y, int16_t z, int32_t life, ObjectDef* model) {
    const Model* m = defModel(model, 0);
    if (gFxSystem == nullptr || m == nullptr || life < 1 || life > INT16_MAX) return;
    const SVector at{x, y, z};
    fxShatterModel(&at, m, gFxSystem, int16_t(life));
}

// The two effect handles: a ground blob 100 across on the terrain below the object, its two particles.
// A blob the object still holds goes back to the pool first, so that none is ever left behind.
void objectInitCollision(Object* obj) {
    if (gFxSystem == nullptr || obj == nullptr) return;
    objectReleaseEffects(obj);
    static const int16_t kCorners[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    FxParticle* first = nullptr;
    FxParticle* second = nullptr;
    fxSpawnModelBurst(obj, kCorners, gFxSystem, &first, &second);
    obj->fx1 = first;
    obj->fx2 = second;
}
