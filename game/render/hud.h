// The HUD counters: seven items (lives, the level's three collect counts, the two bonus-timer
// pictures, hit points) that slide in from the top edge when their value changes, stay a while and
// slide out again, drawn as HUD sprites of the "hud_____", collectible and "btimer__" types.
#pragma once

#include <cstdint>

struct HudSprite;

inline constexpr int kHudItems = 7;

enum HudItemIndex : int32_t {
    HUD_LIVES = 0,
    HUD_COLLECT_FIRST = 1, // 1, 2, 3: the level's three collectible types
    HUD_BTIMER_BIG = 4,    // the bonus timer's collectible picture
    HUD_BTIMER_CLOCK = 5,  // the bonus timer's clock picture
    HUD_HIT_POINTS = 6,
};

enum HudState : int16_t {
    HUD_SLIDING_IN = 1,
    HUD_SHOWN = 2,
    HUD_SLIDING_OUT = 3,
    HUD_HIDDEN = 4,
    HUD_DISABLED = 5,
};

struct HudItem {
    int16_t shown;  // the number on screen
    int16_t target; // the value last set
    int16_t state;  // HudState
    int16_t slide;  // slide offset, 48 down to 0 in steps of 4
    int16_t timer;  // frames left while shown
    int16_t flip;   // digit flip phase 0, 1, 2
};
static_assert(sizeof(HudItem) == 12);

extern HudItem gHudItems[kHudItems];

// Every item hidden with nothing shown (each level load).
void hudInit();
void hudHideItem(int32_t item);
// A disabled item ignores hudSetItem until it is hidden again.
void hudDisableItem(int32_t item);
void hudHideAll();
void hudSetItem(int32_t item, int32_t value);
// Steps and draws every item; once per frame.
void hudDraw();
// The extra y of items 1..3, which stack below the ones shown above them.
int32_t hudStackOffset(int32_t item);
// Draws an item's number with digit sprites (row 5, frame 0) on the sprite's line: the ones digit at
// xWide when the number has two digits, else at xTens; the tens digit at xTens. A changing number
// flips its ones digit over three frames per step and counts up one unit a step, or drops at once.
void hudDrawNumber(int32_t item, HudSprite* sprite, int32_t xTens, int32_t xWide);
