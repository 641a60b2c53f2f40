/*
 * Counts a pickup against the three names in the level header and shows the new count as a
 * bouncing pair of particles. Each particle is handed its own update function and keeps the floor
 * height and bounce count in its mode area, so the update does not need the pickup any more. That
 * update ages, moves and bounces the particle, then swaps it for a puff when its life runs out.
 */
#include "game/objects/pickup.h"

#include <algorithm>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"

namespace {

// The floor height and the bounces made, kept in the particle's mode area.
constexpr int kFloorWord = 0, kBouncesWord = 1;
constexpr int kPuffRow = 7; // "puffa___"
constexpr int16_t kPuffLife = 20;

// The pair shows the counter as the frame of the model's UV animation (frame counter % frames).
void spawnCountEffect(Object* obj, uint32_t counter) {
    const Model* model = defModel(objectDefFind("count___"), 0);
    if (gFxSystem == nullptr || model == nullptr) return;
    const SVector at{obj->pos.x, obj->pos.y, int16_t(std::min(obj->pos.z + kCountFxRise, int(INT16_MAX)))};
    FxParticle* pair = fxShatterModel(&at, model, gFxSystem, kCountFxLife);
    if (pair == nullptr) return;
    // A scratch object carries the frame, leaving the pickup's own texFrame alone; with a UV
    // period of 4, count 3 stores 12.
    Object shown{};
    shown.texFrame = int16_t(counter * fxUvPeriod(model));
    const FxParticle* both[2] = {pair, fxNext(pair)};
    for (int i = 0; i < 2; ++i) {
        FxParticle* p = const_cast<FxParticle*>(both[i]);
        fxMaterialFromFrame(p, modelPolygon(model, uint32_t(1 - i)), model, &shown);
        p->update = countFxUpdate;
        p->flags &= uint16_t(~FXP_FROZEN);
        p->velocity = SVector{0, 0, kCountFxSpeed};
        p->acceleration = SVector{0, 0, kCountFxGravity};
        p->modeArea[kFloorWord] = obj->pos.z;
        p->modeArea[kBouncesWord] = 0;
    }
}

} // namespace

void countFxUpdate(FxParticle* p, FxSystem* fx) {
    if (p->life > 0) p->life -= 1;
    if (p->life == 0) {
        if (const Model* puff = defModel(SpawnTable[kPuffRow].def, 0)) {
            const SVector at{p->position.x, p->position.y,
                             int16_t(std::min(p->position.z + kCountFxPuffRise, int(INT16_MAX)))};
            fxShatterModel(&at, puff, fx, kPuffLife);
        }
        fxFreeParticle(p, fx);
        return;
    }
    fxMoveBallistic(p);
    // The first two landings rebound at 46 and 32; later ones set the vertical speed to 0, and
    // this snap keeps holding the particle at the floor.
    if (p->position.z < p->modeArea[kFloorWord]) {
        p->position.z = p->modeArea[kFloorWord];
        const int bounces = p->modeArea[kBouncesWord];
        p->velocity.z = int16_t(bounces < 2 ? kCountFxBounce[bounces] : 0);
        if (bounces < 2) p->modeArea[kBouncesWord] = int16_t(bounces + 1);
    }
}

void countedPickup(Object* obj) {
    GameState* gs = gGameState;
    if (obj == nullptr || obj->def == nullptr || gs->levelHeader == nullptr) return;
    const char* name = ptr32<char>(obj->def->objectName(), 8);
    if (name == nullptr) return;
    const uint8_t* level = reinterpret_cast<const uint8_t*>(gs->levelHeader);
    // The first matching name takes the pickup, so a name listed twice advances only the earlier
    // counter.
    for (uint32_t k = 0; k < 3; ++k) {
        const char* counted = ptr32<char>(rd32(level + lvh::kTierNames + 4 * k), 8);
        if (counted == nullptr || std::memcmp(name, counted, 8) != 0) continue;
        gs->tierCounters[k] += 1;
        spawnCountEffect(obj, gs->tierCounters[k]);
        // The count is already raised here, so the signal runs as it lands on the total and not on
        // later pickups; a total of 0 is passed by the first.
        if (int32_t(gs->tierCounters[k]) == rdI32(level + lvh::kTierQuotas + 4 * k)) {
            if (const Addr32 signal = rd32(level + lvh::kTierSignals + 4 * k))
                signalRunStream(gs->player, signal + 4, nullptr);
        }
        if (gObjectServices.soundPlayAt != nullptr && gs->player != nullptr)
            gObjectServices.soundPlayAt(gs->player, kCountSound, int32_t(gs->tierCounters[k]) * 50, 100, 1500);
        return;
    }
}
