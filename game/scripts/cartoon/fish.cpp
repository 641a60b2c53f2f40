/*
 * Watches a fish's height against a fixed water surface and swaps its model, with a splash,
 * whenever it passes through. Init stores the water height, and each process pass compares the
 * present position with refPos, the one saved at the end of the pass before. The movement itself
 * is not done here. Contact with the hero either kills the fish or hurts him, depending on the
 * contact class.
 */
#include "game/scripts/cartoon/fish.h"

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/scripts/cartoon/fallobj.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

FishData& fish(Object* obj) {
    return scriptData<FishData>(obj);
}

int32_t surfaceOffset(const Object* obj) {
    return obj->typeData != 0 ? rdI32(ptr32<const uint8_t>(obj->typeData, 4)) : kFishDefaultSurface;
}

void splash(Object* obj, FishData& s, int32_t surface, int16_t model, int32_t pitchBase) {
    s.splashAt = SVector{obj->pos.x, obj->pos.y, int16_t(surface)};
    obj->model = model;
    spawnParticleBurst(s.splashAt, kFishBurst);
    grrfishSpawnDrops(s.splashAt, kFishDropSize);
    s.splash = kFishSplashFrames;
    gScriptServices.soundPlayAt(obj, kFishSplashSound, (crt::rand() & 63) + pitchBase, 50, 3400);
}

} // namespace

// Size is in 4096ths, so 8192 doubles the vertices. Without a free particle nothing happens.
void grrfishSpawnDrops(const SVector& point, int32_t size) {
    FxParticle* p = fxSpawnDebris(&point);
    if (p == nullptr) return;
    for (auto& v : p->vertices)
        for (int k = 0; k < 3; ++k)
            v[k] = int16_t((v[k] * size) >> 12);
}

void grrfishInit(Object* obj, GameState*) {
    FishData& s = fish(obj);
    s = FishData{};
    s.water = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
    obj->model = surfaceOffset(obj) >= 0 ? kFishUnderModel : kFishOutModel;
}

void grrfishProcess(Object* obj, GameState*) {
    FishData& s = fish(obj);
    objectAnimate(obj, -1);
    // Runs before the crossing test, so a new splash adds its own droplet at once and ten more on
    // the following passes. Another crossing moves the point and restarts the count.
    if (s.splash > 0) {
        s.splash -= 1;
        grrfishSpawnDrops(s.splashAt, kFishDropSize);
    }
    const int32_t surface = s.water + surfaceOffset(obj);
    // A height equal to the surface counts as under water in both tests, so a fish stopping
    // exactly there splashes once, not twice.
    if (obj->pos.z > surface && obj->refPos.z <= surface)
        splash(obj, s, surface, kFishOutModel, 30);
    else if (obj->pos.z <= surface && obj->refPos.z > surface)
        splash(obj, s, surface, kFishUnderModel, 40);
    // Must stay last: saved any earlier, it would equal pos and no crossing would be seen.
    obj->refPos = obj->pos;
}

void grrfishCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (!contactHeroHit(c, gs)) return;
    if (contactClass(c) > 5)
        objectKillEx(obj, 5, 3);
    else
        playerHurtByObject(obj, gs);
}

const ObjectScript kFishRows[] = {
    {"grrfish_", "looney__", grrfishInit, grrfishProcess, grrfishCollide},
    {},
};
