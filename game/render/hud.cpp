#include "game/render/hud.h"

namespace {
bool gDisabled[kHudItems];
}

void hudInit() {
    for (bool& d : gDisabled)
        d = false;
}

void hudDisableItem(int32_t item) {
    if (item >= 0 && item < kHudItems) gDisabled[item] = true;
}

bool hudItemEnabled(int32_t item) {
    return item >= 0 && item < kHudItems && !gDisabled[item];
}
