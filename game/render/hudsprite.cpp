#include "game/render/hudsprite.h"

int16_t spriteOrderingEntry = 0;

void drawHudIconByIndex(const HudSprite*) {
    // No SpawnTable row resolves to an object type yet: a missing type draws nothing.
}
