// Keyboard and joysticks turned into pad words once per frame.
#pragma once

#include <cstdint>

#include "game/core/pad.h"

struct GameState;

// A bindable action: key is a virtual-key code, or 0x8000 | a character (turned into a key code at
// every use); joystickMask holds the pad bits of joystick buttons that stand for the action.
struct KeyBinding {
    const char* name;
    uint32_t padBit;
    int16_t key;
    uint16_t joystickMask;
};

inline constexpr int kKeyBindingCount = 12;
inline constexpr int kFixedKeyCount = 17;
inline constexpr uint16_t kKeyIsCharacter = 0x8000;

// The rebindable rows (changed by the key-binding screen, stored in save files) and the fixed keys.
extern KeyBinding keyBindings[kKeyBindingCount];
extern const KeyBinding fixedKeys[kFixedKeyCount];

// The defaults the key-binding screen restores.
struct DefaultKeys {
    int16_t keys[kKeyBindingCount];
    uint16_t joystickMasks[kKeyBindingCount];
};
extern const DefaultKeys defaultKeys;

// The eight joystick button masks a binding may carry, in the order saves and the binding screen
// number them ("BUTTON 0" to "BUTTON 7").
inline constexpr int kJoystickButtonMasks = 8;
inline constexpr uint16_t kJoystickMasks[kJoystickButtonMasks] = {0x10,  0x20,  0x40,  0x80,
                                                                  0x100, 0x200, 0x400, 0x800};

// The virtual-key code a binding's key stands for now (a character row through the keyboard's
// character-to-key table, low byte).
uint8_t keyBindingVirtualKey(int16_t key);

// Called first in each frame tick: joysticks, pad processing, then the keyboard.
void inputPoll(GameState* gs);
// The pad the game modes' screens read (MENU, the pause menu, the debug menu): pad 0, or, while the
// hero follows the script pads or a scripted sequence blanks pad 0, the raw pad, which keeps the
// player's keys then (and, under the script pads, the joystick buttons). Its axes are then those of
// its direction bits, as the raw axes follow the script.
PadState gameModePad(const GameState* gs);
// The whole poll again within a frame (the hub's fly-through, as it ends, under the game flags as they
// are then): the joysticks are read again, and the keyboard gives the pads the key sets this frame's
// poll worked out, its key messages being read once a frame: a key pressed or tapped this frame is
// pressed for the readers after it too, and none is pressed twice.
void inputPollAgain(GameState* gs);
// Boot: looks for joystick 0 (a diagnostic line when there is none) and calibrates the joysticks that
// answer. Every read looks again, so a joystick plugged in later (or again) is calibrated then.
void joystickInit();
// Reads both joysticks into the raw pad words again within a frame (the hub's fly-through); raw pad 0
// keeps the keys this frame's poll gave it, so that a key held or tapped this frame reads as the
// joystick button for its action does, for the reader and for every reader after it in the frame.
void joystickReadAgain(GameState* gs);
// The pad bits joystick j (0 or 1) newly pressed at the latest read, as it gave them: a pending level
// change blanks the pads after the read, not these (the movie between two levels reads its skip here).
uint32_t joystickPressed(int j);
// Focus gained, level loads, pause, respawn and script turns: forgets the presses not yet polled and
// the pressed words; keys and buttons still down stay held.
void inputReset();
// Clears the game set's and pad 0's pressed words; a key still held stays held and is not reported as
// newly pressed.
void inputClearPressed();
// The key bindings changed: a key down now holds its new action from the next poll on without
// pressing it (the key just bound on the key-binding screen, or one held through a save's load, does
// not also act as a fresh press of its action).
void inputBindingsChanged();
// Focus lost: every key is let go (the next poll reports each held action released, once), and what a
// joystick holds now stays unseen until it is let go, so nothing is held when the focus comes back
// until it is pressed again.
void inputReleaseAll();

// Window procedure: a key went down or up (the key is lastKeyDown / lastKeyUp; the pad is not read).
void keyDownMessage(PadState* pad);
void keyUpMessage(PadState* pad);

// Puts the bindings back to their initial rows and forgets every key, joystick and pad history
// (start of a run, tests).
void inputStateReset();
