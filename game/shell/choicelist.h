// A vertical list of choices in the big letters, centred on the screen, moved with the stick and
// chosen by releasing a button. It ignores input for its first 15 frames and starts again when it was
// not shown in the previous frame, so that a button held from the screen before chooses nothing (and a
// stick held from before moves nothing until it is let go).
#pragma once

#include <cstdint>

#include "game/shell/menustick.h"

struct GameState;

inline constexpr int32_t kChoiceListGuardFrames = 15;
inline constexpr int32_t kChoiceListSound = 2080;
// The stick: a push moves the cursor at once; held, it moves again every fourth frame.
inline constexpr MenuRepeat kChoiceListRepeat{4, 4};

// Result codes: the buttons released, JUMP 1, TONGUE 2, TAIL WHIP 4, LOOK 8.
enum ChoiceButtons : uint32_t {
    CHOICE_JUMP = 1,
    CHOICE_TONGUE = 2,
    CHOICE_TAIL_WHIP = 4,
    CHOICE_LOOK = 8,
};

struct ChoiceListState {
    uint32_t startFrame; // the frame count at the last (re)start
    int32_t sinceStart;  // frames since then
    MenuStick stick;     // pad 0's stick y
    uint32_t pressedSet; // ChoiceButtons pressed since the start
};
extern ChoiceListState gChoiceList;
void choiceListStateReset();

// Once per frame while the list is shown. The cursor is the caller's; the result is written only when
// a choice is made. y is the first line's y in 240-line units, -1 meaning 63.
void choiceListUpdate(GameState* gs, const char* const* items, int32_t count, int32_t* cursor,
                      uint32_t* result, int32_t y);
