#include "game/shell/choicelist.h"

#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/render/text.h"
#include "game/shell/gamemode.h"

ChoiceListState gChoiceList{};

namespace {

constexpr int32_t kDefaultY = 63;
constexpr int32_t kLineStep = 48;
constexpr int32_t kRepeatFrames = 3;

uint32_t choiceButtons(uint32_t pad) {
    uint32_t code = 0;
    if (pad & PAD_JUMP) code |= CHOICE_JUMP;
    if (pad & PAD_TONGUE) code |= CHOICE_TONGUE;
    if (pad & PAD_TAIL_WHIP) code |= CHOICE_TAIL_WHIP;
    if (pad & PAD_LOOK) code |= CHOICE_LOOK;
    return code;
}

} // namespace

void choiceListStateReset() {
    gChoiceList = ChoiceListState{};
}

void choiceListUpdate(GameState* gs, const char* const* items, int32_t count, int32_t* cursor,
                      uint32_t* result, int32_t y) {
    if (y == -1) y = kDefaultY;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = int32_t(std::strlen(items[i]));
        setBigTextPos((512 - (length - 1) * kBigCell) / 2, y + kLineStep * i);
        textPrintBig(i == *cursor ? "#2%s" : "#0%s", items[i]);
    }

    ChoiceListState& s = gChoiceList;
    s.sinceStart += 1;
    // Not shown in the previous frame: start again.
    if (gs->frameCount > s.startFrame + uint32_t(s.sinceStart)) {
        s.startFrame = gs->frameCount;
        s.sinceStart = 0;
        s.repeatGuard = 1;
        s.pressedSet = 0;
    }
    if (s.sinceStart <= kChoiceListGuardFrames) return;

    const PadState& raw = gs->rawPads[0];
    s.pressedSet |= choiceButtons(raw.pressed);
    const uint32_t released = choiceButtons(raw.released);
    if (released & s.pressedSet) {
        *result = released;
        s.startFrame = 0;
    } else if (s.repeatGuard != 0) {
        if (++s.repeatGuard > kRepeatFrames) s.repeatGuard = 0;
    } else {
        const int32_t stick = gs->pads[0].y;
        int32_t next = *cursor;
        if (stick < 0 && next > 0) --next;
        if (stick > 0 && next < count - 1) ++next;
        if (next != *cursor) {
            *cursor = next;
            s.repeatGuard = 1;
            shellServices().playSound(kChoiceListSound, 91, 64, 0);
        }
    }
}
