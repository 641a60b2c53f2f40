/*
 * Shifts the hero by the difference between two positions, narrowing each sum to 16 bits; without
 * a game state or a hero nothing happens.
 */
#include "game/scripts/routines/carry.h"

#include "game/core/gamestate.h"
#include "game/objects/object.h"

void carryRiderBy(GameState* gs, const SVector& before, const SVector& after, bool withZ) {
    if (gs == nullptr || gs->player == nullptr) return;
    SVector& p = gs->player->pos;
    p.x = int16_t(p.x + (after.x - before.x));
    p.y = int16_t(p.y + (after.y - before.y));
    if (withZ) p.z = int16_t(p.z + (after.z - before.z));
}
