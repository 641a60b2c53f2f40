/*
 * Turns a direction polled once a frame into cursor steps by comparing each read with the one
 * before; the state lives in the caller's MenuStick.
 */
#include "game/shell/menustick.h"

void menuStickStart(MenuStick& stick) {
    stick = MenuStick{};
}

int32_t menuStickStep(MenuStick& stick, uint32_t frame, int32_t direction, MenuRepeat repeat) {
    if (stick.reading && frame == stick.frame) return 0;
    if (!stick.reading || frame != stick.frame + 1) {
        stick.reading = 1;
        stick.frame = frame;
        stick.direction = direction;
        stick.heldFor = direction != 0 ? -1 : 0;
        return 0;
    }
    stick.frame = frame;
    if (direction != stick.direction) {
        stick.direction = direction;
        stick.heldFor = 0;
        return direction;
    }
    if (direction == 0 || stick.heldFor < 0) return 0;
    stick.heldFor += 1;
    if (repeat.first <= 0 || stick.heldFor < repeat.first) return 0;
    // With first 8 and period 2, steps fall at heldFor 8, 10 and 12. A period of 0 falls back to
    // first, which keeps the divisor above zero.
    const int32_t period = repeat.period > 0 ? repeat.period : repeat.first;
    return (stick.heldFor - repeat.first) % period == 0 ? direction : 0;
}

bool menuStickPushed(const MenuStick& stick) {
    return stick.reading && stick.direction != 0 && stick.heldFor >= 0;
}
