/*
 * Answers two questions for the object code, both false without a hero: whether its power timer
 * runs and whether it is near an object.
 */
#include "game/scripts/circuit/circuit.h"

#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"

namespace {
// The uint16_t casts keep a negative x from sign-extending into y's half.
uint32_t packXY(const SVector& p) {
    return uint32_t(uint16_t(p.x)) | uint32_t(uint16_t(p.y)) << 16;
}
} // namespace

bool circuitHeroCharged(const GameState* gs) {
    return gs != nullptr && gs->player != nullptr && objectGetPowerTimer(gs->player) > 0;
}

bool circuitHeroWithin(const Object* obj, const GameState* gs, int32_t range) {
    const Object* hero = gs != nullptr ? gs->player : nullptr;
    return hero != nullptr && withinRange(packXY(obj->pos), obj->pos.z, packXY(hero->pos), hero->pos.z, range) != 0;
}
