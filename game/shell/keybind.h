// The key-binding screen: a text page on which the player binds the twelve actions of the input's
// binding table to a keyboard key and, for eight of them, to a joystick button. Changes take effect
// at once; Enter keeps them, Escape (or the pad's start) puts back what the screen opened with,
// Backspace the defaults. The hub television that hosts it opens it and runs it every frame; the
// screen says "back" by leaving LOOK as the raw pad's only newly pressed button.
#pragma once

#include <cstdint>

#include "game/core/input.h"
#include "game/shell/menustick.h"

struct GameState;

inline constexpr int32_t kKeyConfigRestoreSound = 2050;
inline constexpr int32_t kKeyConfigAcceptSound = 2080;
inline constexpr int32_t kKeyConfigRefuseSound = 2061;
inline constexpr int32_t kKeyConfigSelectSound = 2079;
inline constexpr int32_t kKeyConfigSoundGuard = 15; // frames between two key sounds
// The selection: a push moves it one row at once; held, it moves on every other frame once the hold has
// outlasted a tap (8 frames).
inline constexpr MenuRepeat kKeyConfigRepeat{8, 2};

// The screen's record, kept on its object (zeroed when the object is made).
struct KeyConfigScreen {
    int32_t selected;   // row 0..11
    MenuStick stick;    // pad 0's stick y, which moves the selection
    int32_t soundGuard; // frames
    int16_t savedKeys[kKeyBindingCount];
    uint16_t savedMasks[kKeyBindingCount];
};

// Keeps a copy of the bindings (what Escape puts back) and forgets any key pressed before.
void keyConfigOpen(KeyConfigScreen* screen, GameState* gs);
// Draws the page and reacts to the keys and buttons, once per frame while it is shown.
void keyConfigFrame(KeyConfigScreen* screen, GameState* gs);
void keyConfigDraw(KeyConfigScreen* screen, GameState* gs);
void keyConfigInput(KeyConfigScreen* screen, GameState* gs);
// Sets all twelve rows from two arrays.
void keyConfigSetAll(const int16_t* keys, const uint16_t* masks);
// The joystick button newly pressed on the raw pad, for the selected row (rows without a default
// button take none); a row that had it gets the selected row's old button.
void keyConfigAssignButton(KeyConfigScreen* screen, GameState* gs);
// 1 when the key (its low byte a virtual-key code) was bound to the row; 0, changing nothing, for a
// key without a name, one another row uses, or one of the fixed keys.
int32_t keyConfigAssignKey(KeyConfigScreen* screen, GameState* gs, int32_t row, uint32_t key);
// Whether a row may be bound to the key at all: it has a name and is none of the fixed keys (the screen
// and the reading of saved bindings refuse the others).
bool keyConfigKeyAllowed(uint8_t virtualKey);
// The name shown for a virtual-key code; null when the key has none.
const char* keyConfigKeyName(uint32_t virtualKey);
