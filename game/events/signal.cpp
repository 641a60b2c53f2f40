#include "game/events/signal.h"

#include <cstring>

int32_t logicVariables[kLogicVariables];

namespace {

struct EventTimer {
    int32_t frames;
    Addr32 stream;
};
struct HeightTrigger {
    int32_t height;
    Addr32 stream;
};

EventTimer eventTimers[kEventTimers];
HeightTrigger heightTriggers[kHeightTriggers];
Addr32 textSlots[kTextSlots];

} // namespace

void signalRunStream(Object*, Addr32, const void*) {}

void signalResetAll() {
    std::memset(eventTimers, 0, sizeof eventTimers);
    std::memset(heightTriggers, 0, sizeof heightTriggers);
    std::memset(textSlots, 0, sizeof textSlots);
    std::memset(logicVariables, 0, 32 * sizeof logicVariables[0]);
}

void signalClearSystemLogic() {
    for (int i = 32; i < kLogicVariables; ++i)
        logicVariables[i] = 0;
}

void signalUpdateFrame() {}
