/*
 * Runs a pair of televisions on the map level that the player chooses between to start one of two
 * levels. Init finds an object's side from its placement's group and selects the left one. Process
 * then reads the same pad in both objects, so their separate selected flags stay opposite without
 * either looking at the other.
 */
#include <cstdlib>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/scripts/shell/hubprops.h"

namespace {

constexpr uint32_t kGameFlagBusy = 0x1; // a fly-through or a rescue holds the hub
constexpr int32_t kStickLeft = -32, kStickRight = 33;

TempTvData& data(Object* obj) {
    return scriptData<TempTvData>(obj);
}

} // namespace

void temptvInit(Object* obj, GameState*) {
    TempTvData& d = data(obj);
    // Its place in its placement's group (whether the other stands yet or not); a television outside
    // a group stands alone as the left one.
    const Placement* p = obj->placement;
    d.index = 0;
    if (p != nullptr && p->group() != 0 && signalInImage(p->group(), 4)) {
        const uint32_t n = *ptr32<uint32_t>(p->group(), 4);
        // The bound 8 + 4 * i covers the count word and entries 0 to i, so an entry is checked
        // before it is read.
        for (uint32_t i = 0; i < n && signalInImage(p->group(), 8 + 4 * i); ++i)
            if (*ptr32<uint32_t>(p->group() + 4 + 4 * i, 4) == addr32(p)) d.index = i == 0 ? 0 : 1;
    }
    d.selected = d.index == 0 ? 1 : 0;
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | OBJ_KEEP_ALIVE;
}

void temptvProcess(Object* obj, GameState* gs) {
    TempTvData& d = data(obj);
    // Frames 0 and 1 are the left television selected and unselected, 2 and 3 the right one.
    obj->texFrame = int16_t(d.index * 2 + (d.selected ? 0 : 1));
    if (gs->gameFlags & kGameFlagBusy) return;
    // Tested before the stick, so the jump acts on the selection just drawn.
    if (d.selected && (gs->pads[0].pressed & PAD_JUMP)) {
        if (d.index == 1) {
            setNextLevel("prehst", "prehst1", gs);
        } else {
            setNextLevel("train", "train30", gs);
        }
    }
    const PadState& raw = gs->rawPads[0];
    if ((gs->pads[0].held & PAD_LEFT) || raw.x < kStickLeft) {
        d.selected = d.index == 0 ? 1 : 0;
    } else if ((gs->pads[0].held & PAD_RIGHT) || raw.x >= kStickRight) {
        d.selected = d.index == 1 ? 1 : 0;
    }
}

const ObjectScript kTempTvRows[] = {
    {"temptv__", "map_____", temptvInit, temptvProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
