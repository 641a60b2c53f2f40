/*
 * Spins the object about z by one step per call, a full turn divided by the period in its type
 * data.
 */
#include "game/core/fixed.h"
#include "game/events/signal.h"
#include "game/scripts/shell/hubprops.h"

int32_t dishStep(const Object* obj) {
    if (obj->typeData == 0 || !signalInImage(obj->typeData, 4)) return kDishDefaultStep;
    // The division drops the remainder, so a period above fx::kTurn gives step 0.
    const int32_t period = int32_t(rd32(ptr32<uint8_t>(obj->typeData, 4)));
    // A period of 0 counts as none.
    return period != 0 ? fx::kTurn / period : kDishDefaultStep;
}

void dishProcess(Object* obj, GameState*) {
    obj->rot.z = int16_t(fx::angleWrap(obj->rot.z + dishStep(obj)));
}

const ObjectScript kDishRows[] = {
    {"dish____", "map_____", nullptr, dishProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
