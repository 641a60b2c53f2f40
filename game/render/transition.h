// Screen transitions: wipes that cover or uncover the picture over a number of frames, driven by the
// game state's counter, length and type. Whoever sets the counter starts one; the frame plays it out.
// Counter: negative while covering (-1 = fully covered, held), positive while uncovering, 0 idle.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct GameState;

enum TransitionType : int16_t {
    TRANSITION_IRIS = 0,
    TRANSITION_SLIDE_RIGHT = 1, // 1-4: slides
    TRANSITION_SLIDE_LEFT = 2,
    TRANSITION_SLIDE_DOWN = 3,
    TRANSITION_SLIDE_UP = 4,
    TRANSITION_HOLD_FIRST = 5, // 5-8: nothing drawn, the screen is not cleared
    TRANSITION_HOLD_LAST = 8,
    TRANSITION_SQUASH = 9, // television switch-off / switch-on
    TRANSITION_FADE = 10,
    TRANSITION_LETTERBOX = 11,
};

// 4.12 view scales of the squash: 4096 x 0.75^k for k = 0..15, then 41 fifteen times.
inline constexpr int kSquashTableEntries = 31;
extern const int16_t SquashTable[kSquashTableEntries];

// A transition is running while its counter is between its rest states: 0 (uncovered) and -1 (fully
// covered, held until the counter is set again).
constexpr bool transitionActive(int32_t counter) {
    return counter != 0 && counter != -1;
}

// A static 28-byte flat quad, taken and coloured by the level load: the only part of the screen
// cleared while a type 5-10 transition runs. Its corners are the last cover quad built this frame, or
// (0, 0) four times.
extern Addr32 transitionClearPacket;

// Draws this frame's cover quads at `entry` (entry 0 of the current ordering table) and steps the
// counter; for the squash it also sets the camera's view scales.
void runScreenTransition(GameState* gs, Addr32 entry);
