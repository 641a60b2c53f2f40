/*
 * Keeps the on-screen counters and pictures and draws them. Setting a value records a target and,
 * if the item is off screen or leaving, starts its slide in; drawing then advances each active
 * item through sliding in, shown, sliding out and hidden. All timing counts calls of hudDraw, so
 * it should run once a frame. Numbers do not jump to a higher target but flip towards it one step
 * at a time, and each flip renews the time the item stays up.
 */
#include "game/render/hud.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/render/hudsprite.h"

// Hidden until a level's load or a value shows them.
HudItem gHudItems[kHudItems] = {
    {0, 0, HUD_HIDDEN, 0, 0, 0}, {0, 0, HUD_HIDDEN, 0, 0, 0}, {0, 0, HUD_HIDDEN, 0, 0, 0},
    {0, 0, HUD_HIDDEN, 0, 0, 0}, {0, 0, HUD_HIDDEN, 0, 0, 0}, {0, 0, HUD_HIDDEN, 0, 0, 0},
    {0, 0, HUD_HIDDEN, 0, 0, 0},
};

namespace {

// SpawnTable rows of the pictures: "hud_____" (digits, lives, hit points), the level's collectible
// types (36 + item for items 1..3, 37 for the bonus timer's picture) and "btimer__".
constexpr int32_t kHudRow = 5;
constexpr int32_t kCollectRowBase = 36;
constexpr int32_t kBonusPictureRow = 37;
constexpr int32_t kBonusClockRow = 51;
enum HudFrames : int32_t { FRAME_DIGIT = 0, FRAME_HIT_POINT = 1, FRAME_LIVES = 2 };

// 48 in steps of 4 makes a slide last 12 calls of hudDraw.
constexpr int16_t kSlideFull = 48;
constexpr int16_t kSlideStep = 4;
constexpr int16_t kShowFrames = 90;
constexpr int16_t kBonusMoveFrames = 20;
constexpr int16_t kParked = 1000; // a slide that never finishes: the bonus pictures stay parked
constexpr int32_t kRestY = 24;    // 240-line units
constexpr int32_t kStackStep = 24;
constexpr int32_t kUnit = 4096;
constexpr int32_t kMaxHitPoints = 4;

bool validItem(int32_t item) {
    return item >= 0 && item < kHudItems;
}
bool isBonus(int32_t item) {
    return item == HUD_BTIMER_BIG || item == HUD_BTIMER_CLOCK;
}
bool isOff(int16_t state) {
    return state == HUD_HIDDEN || state == HUD_DISABLED;
}

// Slide in and out, and the time shown.
void stepItem(int32_t item, HudItem& h) {
    if (h.state == HUD_SLIDING_IN || h.state == HUD_SLIDING_OUT) {
        h.slide = int16_t(h.slide - kSlideStep);
        // Reaching 0 ends the slide in either direction. The bonus pictures get 20 calls in the
        // shown state, which is exactly the length of their move to the corner.
        if (h.slide <= 0) {
            h.slide = 0;
            h.state = h.state == HUD_SLIDING_IN ? HUD_SHOWN : HUD_HIDDEN;
            h.timer = isBonus(item) ? kBonusMoveFrames : kShowFrames;
        }
    } else if (h.state == HUD_SHOWN) {
        h.timer = int16_t(h.timer - 1);
        if (h.timer == 0) {
            h.state = HUD_SLIDING_OUT;
            h.slide = kSlideFull;
        }
    }
}

int32_t frameTime() {
    return gGameState != nullptr ? int32_t(gGameState->frameCount / 2) : 0;
}

// The bonus pictures: large in the middle while sliding in, moving to their corner while shown,
// parked there while sliding out. {start x, start y, corner x, corner y}.
struct BonusPath {
    int32_t row, scale, width, height;
    int32_t x0, y0, x1, y1;
};
constexpr BonusPath kBonusPaths[2] = {
    {kBonusPictureRow, 8192, 20, 20, 320, 150, 310, 230},
    {kBonusClockRow, 6144, 14, 34, 250, 140, 400, 225},
};

void drawBonus(int32_t item, HudItem& h, HudSprite& s) {
    // The table is indexed by distance from HUD_BTIMER_BIG, so its rows must keep the order of the
    // two item ids.
    const BonusPath& p = kBonusPaths[item - HUD_BTIMER_BIG];
    s.row = p.row;
    s.frame = 0;
    s.time = frameTime();
    s.scaleX = s.scaleY = p.scale;
    s.width = p.width;
    s.height = p.height;
    if (h.state == HUD_SLIDING_IN) {
        s.x = p.x0;
        s.y = p.y0;
    } else if (h.state == HUD_SHOWN) {
        // The timer runs from 20 down, so t grows from 0. Halfway, at t = 10, the first picture is
        // at x 320 - 5 = 315 and y 150 + 40 = 190.
        const int32_t t = kBonusMoveFrames - h.timer;
        s.x = p.x0 + t * (p.x1 - p.x0) / kBonusMoveFrames;
        s.y = p.y0 + t * (p.y1 - p.y0) / kBonusMoveFrames;
    } else {
        s.x = p.x1;
        s.y = p.y1;
        // stepItem takes 4 off at every call; loading the value again each time keeps the slide
        // from reaching 0. The picture stays until it is hidden, disabled or set again.
        h.slide = kParked;
    }
    drawHudIconByIndex(&s);
}

} // namespace

// The other fields may keep old values: a hidden item is not drawn, and hudSetItem loads its
// slide, flip and target before it appears.
void hudInit() {
    for (HudItem& h : gHudItems) {
        h.state = HUD_HIDDEN;
        h.shown = 0;
    }
}

void hudHideItem(int32_t item) {
    if (validItem(item)) gHudItems[item].state = HUD_HIDDEN;
}

// A disabled item ignores hudSetItem. Any of the hide calls, or hudInit, puts it back to hidden
// and so lets it be set again.
void hudDisableItem(int32_t item) {
    if (validItem(item)) gHudItems[item].state = HUD_DISABLED;
}

void hudHideAll() {
    for (HudItem& h : gHudItems)
        h.state = HUD_HIDDEN;
}

void hudSetItem(int32_t item, int32_t value) {
    if (!validItem(item)) return;
    HudItem& h = gHudItems[item];
    if (h.state == HUD_DISABLED) return;
    // An item leaving with slide 40 is drawn at y 40 - 24 = 16. Turned back its slide is 8, and 24
    // - 8 is again 16, so it does not jump.
    if (h.state == HUD_HIDDEN || h.state == HUD_SLIDING_OUT) {
        // From sliding out the item turns back from where it is.
        h.slide = h.state == HUD_HIDDEN ? kSlideFull : int16_t(kSlideFull - h.slide);
        h.state = HUD_SLIDING_IN;
        h.flip = 0;
        // The bonus pictures stay large in the middle for `value` frames.
        if (isBonus(item)) h.slide = int16_t(value * kSlideStep);
    } else if (h.state == HUD_SHOWN) {
        h.timer = kShowFrames;
    }
    h.target = int16_t(value);
}

int32_t hudStackOffset(int32_t item) {
    if (item == 2 || item == 3) return isOff(gHudItems[item - 1].state) ? 0 : kStackStep;
    return 0;
}

void hudDrawNumber(int32_t item, HudSprite* sprite, int32_t xTens, int32_t xWide) {
    HudItem& h = gHudItems[item];
    sprite->row = kHudRow;
    sprite->frame = FRAME_DIGIT;
    sprite->width = sprite->height = 10;
    sprite->x = h.shown > 9 ? xWide : xTens;
    // A flip takes three calls: half height, mirrored half height, then full height with the new
    // number. Rising values pass through every number, so 3 to 5 takes six calls; a falling value
    // goes straight to its target in three.
    if (h.shown != h.target) {
        // One flip phase a frame; a change waits in phase 0 until the item is shown.
        if (h.state == HUD_SHOWN && h.flip == 0) {
            h.flip = 1;
            sprite->scaleY = kUnit / 2;
        } else if (h.flip == 1) {
            h.flip = 2;
            sprite->scaleY = -kUnit / 2;
        } else if (h.flip == 2) {
            h.flip = 0;
            sprite->scaleY = kUnit;
            h.shown = h.target > h.shown ? int16_t(h.shown + 1) : h.target;
        }
        // Holding the timer full while the number changes keeps the item up until 90 calls after
        // the last flip.
        if (h.state == HUD_SHOWN) h.timer = kShowFrames;
    }
    sprite->time = h.shown;
    drawHudIconByIndex(sprite);
    if (h.shown > 9) {
        // The tens digit flips together with the units only when it is about to change: at 19
        // going to 20 both turn, while at 14 going to 20 the tens stay upright.
        const bool tensTurn = h.shown / 10 != h.target / 10 && h.shown % 10 == 9;
        if (!tensTurn) sprite->scaleY = kUnit;
        sprite->x = xTens;
        sprite->time = h.shown / 10;
        drawHudIconByIndex(sprite);
    }
    // Restores full height, since the caller's sprite may have been left squashed or mirrored by a
    // flip.
    sprite->scaleY = kUnit;
}

void hudDraw() {
    for (int32_t item = 0; item < kHudItems; ++item) {
        HudItem& h = gHudItems[item];
        if (isOff(h.state)) continue;
        stepItem(item, h);
        // Tested again because the step above may just have finished the slide out.
        if (h.state == HUD_HIDDEN) continue;

        HudSprite s{};
        s.width = s.height = 20;
        s.scaleX = s.scaleY = kUnit;
        // Sliding in, y rises from -24 to 24 as the slide falls from 48 to 0; sliding out, the
        // same fall takes it from 24 back to -24.
        s.y = h.state == HUD_SLIDING_IN ? kRestY - h.slide : h.state == HUD_SHOWN ? kRestY : h.slide - kRestY;
        if (item >= 1 && item <= 3) s.y += hudStackOffset(item);

        if (item == HUD_LIVES) {
            s.row = kHudRow;
            s.frame = FRAME_LIVES;
            s.x = 48;
            drawHudIconByIndex(&s);
            // Making the two equal beforehand skips the flip, so the lives count changes at once.
            h.shown = h.target;
            hudDrawNumber(item, &s, 83, 105);
        } else if (item <= 3) {
            s.row = kCollectRowBase + item;
            s.frame = 0;
            s.time = frameTime();
            s.x = 416;
            drawHudIconByIndex(&s);
            hudDrawNumber(item, &s, 444, 466);
        } else if (isBonus(item)) {
            drawBonus(item, h, s);
        } else {
            // The clamp keeps the count within the four icons. With 3 hit points the icons at x
            // 170, 226 and 282 get time 0 and the one at 338 gets time 1.
            const int32_t n = std::clamp<int32_t>(h.target, 0, kMaxHitPoints);
            s.row = kHudRow;
            s.frame = FRAME_HIT_POINT;
            for (int32_t k = 0; k < kMaxHitPoints; ++k) {
                s.x = 170 + 56 * k;
                s.time = k < n ? 0 : 1;
                drawHudIconByIndex(&s);
            }
        }
    }
}
