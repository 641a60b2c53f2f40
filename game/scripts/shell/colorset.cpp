/*
 * Sets the object's texture frame from its parameter block and lets a hero hit kill the object if
 * its definition has the breakable bit.
 */
#include "game/core/gamestate.h"
#include "game/events/signal.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/shell/hubprops.h"

namespace {
constexpr uint32_t kDefBreakable = 0x40000; // ObjectDef flag: the player may break it
} // namespace

void colorsetInit(Object* obj, GameState*) {
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    // Without a usable two-byte block, texFrame keeps the value it had before.
    if (obj->params != 0 && signalInImage(obj->params, 2))
        obj->texFrame = rdI16(ptr32<uint8_t>(obj->params, 2));
}

void colorsetCollide(Object* obj, GameState* gs) {
    if (obj->def == nullptr || !(obj->def->flags() & kDefBreakable)) return;
    if (contactHeroHitByClass(obj->collision, gs, 6)) objectKillEx(obj, 5, 3);
}

const ObjectScript kColorSetRows[] = {
    {"colorset", "looney__", colorsetInit, nullptr, colorsetCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
