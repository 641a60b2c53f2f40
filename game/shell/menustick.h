// A menu cursor's stick, read once a frame. A direction newly pushed (from centre, or turned to another
// direction) steps the cursor at once, however short the push: a tap held for a single poll counts as
// much as a long press. Held, the direction steps again at the screen's own rate. A direction already
// held when the cursor starts (its screen opened, or came back after a frame without it) steps nothing
// until it is let go, so that a key held on the screen before moves nothing on this one.
#pragma once

#include <cstdint>

// A screen's repeat while a direction is held.
struct MenuRepeat {
    int32_t first;  // frames from the push to the first repeat; 0: no repeat, one step per push
    int32_t period; // frames between later repeats
};
inline constexpr MenuRepeat kMenuNoRepeat{0, 0};

struct MenuStick {
    uint32_t frame;    // the frame count at the last read
    int32_t direction; // read then: 0 centred, else the screen's code for the direction
    int32_t heldFor;   // frames since the push; -1 while held from before the start
    int32_t reading;   // 0 until the first read after a start
};

// Starts again: the next read takes a direction held then as held from before.
void menuStickStart(MenuStick& stick);
// One frame's read: the direction to step the cursor in (0: no step). `direction` is this frame's (0
// centred). A read that does not follow one of the previous frame starts again first; a second read in
// the same frame steps nothing.
int32_t menuStickStep(MenuStick& stick, uint32_t frame, int32_t direction, MenuRepeat repeat);
// A stick axis as a direction: -1 below 0, 1 above, 0 centred.
inline int32_t menuStickAxis(int32_t axis) {
    return axis < 0 ? -1 : axis > 0 ? 1 : 0;
}
// Whether the direction read last was pushed since the start (not held from before it).
bool menuStickPushed(const MenuStick& stick);
