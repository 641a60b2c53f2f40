#include "game/objects/pickup.h"

#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/signal.h"
#include "game/objects/object.h"

void countedPickup(Object* obj) {
    GameState* gs = gGameState;
    if (obj == nullptr || obj->def == nullptr || gs->levelHeader == nullptr) return;
    const char* name = ptr32<char>(obj->def->objectName(), 8);
    if (name == nullptr) return;
    const uint8_t* level = reinterpret_cast<const uint8_t*>(gs->levelHeader);
    for (uint32_t k = 0; k < 3; ++k) {
        const char* counted = ptr32<char>(rd32(level + lvh::kTierNames + 4 * k), 8);
        if (counted == nullptr || std::memcmp(name, counted, 8) != 0) continue;
        gs->tierCounters[k] += 1;
        if (int32_t(gs->tierCounters[k]) == rdI32(level + lvh::kTierQuotas + 4 * k)) {
            if (const Addr32 signal = rd32(level + lvh::kTierSignals + 4 * k))
                signalRunStream(gs->player, signal + 4, nullptr);
        }
        return;
    }
}
