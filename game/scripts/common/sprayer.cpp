#include "game/scripts/common/sprayer.h"

#include <cstdlib>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"

namespace {

// Spread of a shot per frame: its first eight vertex-offset words, in record order.
constexpr int16_t kSpread[8] = {-5, 5, -5, -5, 5, 5, 5, -5};
constexpr int32_t kHeroMid = 256; // the hero's middle above his feet

SprayData& data(Object* obj) {
    return scriptData<SprayData>(obj);
}

void sweep(SprayData& s) {
    if (s.sweepUp) {
        s.offset += kSpraySweepStep;
        if (s.offset >= kSpraySweepLimit) s.sweepUp = 0;
    } else {
        s.offset -= kSpraySweepStep;
        if (s.offset <= -kSpraySweepLimit) s.sweepUp = 1;
    }
}

// One shot from the muzzle along the heading turned by the sweep offset. Without the shot's type in
// the level nothing is sprayed.
void shoot(Object* obj, const SprayData& s) {
    const Model* model = defModel(objectDefFind("sprysht_"), 0);
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    // Along the front it is drawn with: its placement's yaw plus its own.
    const int32_t heading = objectHeading(obj);
    const int32_t facing = heading - 1024, aim = heading + s.offset - 1024;
    const SVector at{int16_t(obj->pos.x + ((rcos(facing) * kSprayMuzzle) >> 12)),
                     int16_t(obj->pos.y + ((rsin(facing) * kSprayMuzzle) >> 12)), obj->pos.z};
    const SVector velocity{int16_t((rcos(aim) * kSprayShotSpeed) >> 12),
                           int16_t((rsin(aim) * kSprayShotSpeed) >> 12), 0};
    fxSpawnShard(model, modelPolygon(model, 0), &at, &velocity, nullptr, gFxSystem, fxInitFromTriangle,
                 sprayShotCallback, kSprayShotLife);
}

} // namespace

void sprayInit(Object*, GameState*) {}

void sprayProcess(Object* obj, GameState* gs) {
    Object* hero = gs->player;
    if (hero == nullptr) return;
    SprayData& s = data(obj);
    turnToward(&obj->rot.z, objectYawFor(obj, ratan2(hero->pos.y - obj->pos.y, hero->pos.x - obj->pos.x) + 1024),
               kSprayTurnStep);
    s.frameCounter += 1;
    // The frame that starts the spray is the last of the rest: 90 frames each way.
    if (obj->state() == SPRAY_RESTING) {
        if (s.frameCounter >= kSprayPeriod) {
            obj->state() = SPRAY_SPRAYING;
            s.frameCounter = 0;
        }
        return;
    }
    sweep(s);
    shoot(obj, s);
    if (playerStateWord(hero) & PS_KNOCK_BACK) s.hitCounter += 1;
    if (s.frameCounter >= kSprayPeriod || s.hitCounter >= kSprayKnockLimit) {
        s.frameCounter = 0;
        s.hitCounter = 0;
        obj->state() = SPRAY_RESTING;
    }
}

void sprayCollide(Object* obj, GameState* gs) {
    if (!contactHeroHitByClass(obj->collision, gs, 6)) return;
    objectPlaySound(obj, kSprayDeathSound, 0);
    objectKillEx(obj, 5, 3);
}

void sprayShotCallback(FxParticle* p, FxSystem* fx) {
    int16_t* words = &p->vertices[0][0];
    for (int i = 0; i < 8; ++i)
        words[i] = int16_t(words[i] + kSpread[i]);
    fxUpdateParticle(p, fx);
    GameState* gs = gGameState;
    Object* hero = gs != nullptr ? gs->player : nullptr;
    if (hero == nullptr) return;
    const int64_t dx = hero->pos.x - p->position.x, dy = hero->pos.y - p->position.y;
    const bool near =
        dx * dx + dy * dy < kSprayHitReach2 && std::abs(hero->pos.z + kHeroMid - p->position.z) < kHeroMid;
    if (near && !(playerStateWord(hero) & PS_KNOCK_BACK)) playerHurtKnockback(gs, 120, 0);
}

const ObjectScript kSprayerRows[] = {
    {"spray___", "horror__", sprayInit, sprayProcess, sprayCollide},
    {"spray___", "train___", sprayInit, sprayProcess, sprayCollide},
    {"spray___", "kungfu__", sprayInit, sprayProcess, sprayCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
