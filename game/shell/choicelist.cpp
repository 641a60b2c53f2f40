/*
 * Draws the choices and turns pad 0 into cursor steps and a result. Its timing, stick and button
 * state sit in the one shared gChoiceList, so a single list can be in use at a time.
 */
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
    // Called every frame, the sum below equals the frame count: started at 100, the next call
    // compares 101 with 101. One skipped frame makes it 102 against 101 and restarts the list.
    s.sinceStart += 1;
    // Not shown in the previous frame: start again.
    if (gs->frameCount > s.startFrame + uint32_t(s.sinceStart)) {
        s.startFrame = gs->frameCount;
        s.sinceStart = 0;
        menuStickStart(s.stick);
        s.pressedSet = 0;
    }
    // The stick is read from the start, so that one held from before stays held; its steps count only
    // once the first 15 frames are over.
    const int32_t step =
        menuStickStep(s.stick, gs->frameCount, menuStickAxis(gs->pads[0].y), kChoiceListRepeat);
    if (s.sinceStart <= kChoiceListGuardFrames) return;

    const PadState& raw = gs->rawPads[0];
    s.pressedSet |= choiceButtons(raw.pressed);
    const uint32_t released = choiceButtons(raw.released);
    // A release counts only if its press came after the guard frames.
    if (released & s.pressedSet) {
        *result = released;
        // With the start frame at zero, the next call sees a gap and starts again with a new
        // guard.
        s.startFrame = 0;
    } else if (step != 0) {
        const int32_t next = *cursor + step;
        // The cursor stops at both ends, silently.
        if (next >= 0 && next < count) {
            *cursor = next;
            shellServices().playSound(kChoiceListSound, 91, 64, 0);
        }
    }
}
