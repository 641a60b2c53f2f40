/*
 * Edits the input's live binding table directly, so a change needs no separate commit and
 * cancelling means writing a saved copy back. keyConfigOpen takes that copy and has to run before
 * the first frame; from then on keyConfigFrame draws the page and reads the input. Each frame
 * serves at most one source, tried in this order: the pad's exit buttons, a pending keyboard key,
 * a joystick button. Changes and a return to the defaults set RUN_KEYS_CHANGED in the shell's save
 * record, and a cancel clears it.
 */
#include "game/shell/keybind.h"

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/pad.h"
#include "game/core/window.h"
#include "game/render/text.h"
#include "game/shell/gamemode.h"
#include "game/shell/savefile.h"
#include "platform/sys/keys.h"

namespace {

struct SpecialKey {
    uint8_t virtualKey;
    const char* name;
};

// Searched before the character keys. No code appears twice, so the order of the rows is free. The
// function keys are counted from VK_F1, so F10 is VK_F1 + 9.
constexpr SpecialKey kSpecialKeys[] = {
    {VK_BACK, "BACKSPACE"},   {VK_CAPITAL, "CAPSLOCK"}, {VK_CONTROL, "CTRL"}, {VK_DELETE, "DEL"},
    {VK_DOWN, "DOWN"},        {VK_END, "END"},          {VK_ESCAPE, "ESC"},   {VK_F1, "F1"},
    {VK_F1 + 9, "F10"},       {VK_F1 + 10, "F11"},      {VK_F1 + 11, "F12"},  {VK_F1 + 1, "F2"},
    {VK_F1 + 2, "F3"},        {VK_F1 + 3, "F4"},        {VK_F1 + 4, "F5"},    {VK_F1 + 5, "F6"},
    {VK_F1 + 6, "F7"},        {VK_F1 + 7, "F8"},        {VK_F1 + 8, "F9"},    {VK_HOME, "HOME"},
    {VK_INSERT, "INS"},       {VK_LEFT, "LEFT"},        {VK_NEXT, "PGDN"},    {VK_NUMLOCK, "NUMLOCK"},
    {VK_NUMPAD0 + 5, "PAD5"}, // the keypad key that stays itself through the arrow translation
    {VK_PRIOR, "PGUP"},       {VK_RETURN, "ENTER"},     {VK_RIGHT, "RIGHT"},  {VK_SCROLL, "SCRLOCK"},
    {VK_SHIFT, "SHIFT"},      {VK_TAB, "TAB"},          {VK_UP, "UP"},
};

// Character keys: the key that types the character is looked up when the table is searched.
struct CharacterKey {
    char character;
    const char* name;
};

// '*' and '8' share the name EIGHT because a US keyboard types both with the same key.
constexpr CharacterKey kCharacterKeys[] = {
    {' ', "SPACE"},     {'*', "EIGHT"},    {'+', "PLUS"}, {',', "COMMA"}, {'-', "MINUS"}, {'-', "PADMINUS"},
    {'.', "PERIOD"},    {'/', "FWDSLASH"}, {'0', "ZERO"}, {'1', "ONE"},   {'2', "TWO"},   {'3', "THREE"},
    {'4', "FOUR"},      {'5', "FIVE"},     {'6', "SIX"},  {'7', "SEVEN"}, {'8', "EIGHT"}, {'9', "NINE"},
    {';', "SEMICOLON"}, {'=', "EQUALS"},   {'A', "A"},    {'B', "B"},     {'C', "C"},     {'D', "D"},
    {'E', "E"},         {'F', "F"},        {'G', "G"},    {'H', "H"},     {'I', "I"},     {'J', "J"},
    {'K', "K"},         {'L', "L"},        {'M', "M"},    {'N', "N"},     {'O', "O"},     {'P', "P"},
    {'Q', "Q"},         {'R', "R"},        {'S', "S"},    {'T', "T"},     {'U', "U"},     {'V', "V"},
    {'W', "W"},         {'X', "X"},        {'Y', "Y"},    {'Z', "Z"},
};

constexpr uint32_t kButtonBits = 0xFF0; // 0x10 .. 0x800: the joystick buttons a row may take
constexpr int32_t kKeyColumn = 210;
constexpr int32_t kButtonColumn = 330;

// The guard is set again even when the sound is held back, so a run of quick presses sounds once:
// with presses at frames 0, 10 and 20 only the first is heard, as the guard still stands at 5 on
// each of the others.
void playGuarded(KeyConfigScreen* screen, int32_t id, int32_t pitch) {
    if (screen->soundGuard == 0) shellServices().playSound(id, 91, 64, pitch);
    screen->soundGuard = kKeyConfigSoundGuard;
}

void restoreSaved(KeyConfigScreen* screen) {
    keyConfigSetAll(screen->savedKeys, screen->savedMasks);
    gShellSave.runFlags &= ~uint16_t(RUN_KEYS_CHANGED);
}

// The refused keys: every fixed key, and the tilde key, which the fixed table names by the grave
// accent's character code.
bool isFixedKey(uint8_t virtualKey) {
    // Both sides are compared as virtual keys, so a fixed row's key is translated first.
    for (const KeyBinding& row : fixedKeys)
        if (keyBindingVirtualKey(row.key) == virtualKey) return true;
    return virtualKey == sysVkKeyScan('`');
}

// The first joystick button of a mask, -1 when none.
int firstButton(uint32_t mask) {
    // With several bits set the lowest index wins. The same index is the number the page prints
    // after BUTTON.
    for (int i = 0; i < kJoystickButtonMasks; ++i)
        if (mask & kJoystickMasks[i]) return i;
    return -1;
}

} // namespace

const char* keyConfigKeyName(uint32_t virtualKey) {
    for (const SpecialKey& k : kSpecialKeys)
        if (k.virtualKey == virtualKey) return k.name;
    for (const CharacterKey& k : kCharacterKeys) {
        const uint8_t scanned = sysVkKeyScan(k.character);
        // 0xFF: no key of the keyboard types the character.
        if (scanned != 0xFF && scanned == virtualKey) return k.name;
    }
    return nullptr;
}

bool keyConfigKeyAllowed(uint8_t virtualKey) {
    return keyConfigKeyName(virtualKey) != nullptr && !isFixedKey(virtualKey);
}

void keyConfigSetAll(const int16_t* keys, const uint16_t* masks) {
    for (int row = 0; row < kKeyBindingCount; ++row) {
        keyBindings[row].key = keys[row];
        keyBindings[row].joystickMask = masks[row];
    }
    // Called once, after the last row, so that it finds the whole new table and not a half-copied
    // one.
    inputBindingsChanged();
}

void keyConfigOpen(KeyConfigScreen* screen, GameState*) {
    for (int row = 0; row < kKeyBindingCount; ++row) {
        screen->savedKeys[row] = keyBindings[row].key;
        screen->savedMasks[row] = keyBindings[row].joystickMask;
    }
    // A key still pending here would be taken by the first frame as a command or a new binding.
    // The selected row is not reset, so the page reopens on the row it was left on.
    lastKeyDown = 0;
    menuStickStart(screen->stick);
}

void keyConfigFrame(KeyConfigScreen* screen, GameState* gs) {
    // Drawn before the input is read, so a new binding or selection shows from the next frame on.
    keyConfigDraw(screen, gs);
    keyConfigInput(screen, gs);
}

void keyConfigDraw(KeyConfigScreen* screen, GameState*) {
    setTextPosRaw(kSmallHomeX, kSmallHomeY);
    textPrint("\n");
    textPrint("\t\t Tab through the fields to highlight an\n");
    textPrint("\t\t action that you wish to change then press\n");
    textPrint("\t\t the new button or key\n\n");
    for (int row = 0; row < kKeyBindingCount; ++row) {
        const KeyBinding& b = keyBindings[row];
        textPrint("\t\t%s%s", row == screen->selected ? ">" : " ", b.name);
        // Only x moves: smallY is the line the row's name was just printed on, which keeps the
        // columns level.
        setTextPosRaw(kKeyColumn, gGlyphQueue.smallY);
        const char* name = keyConfigKeyName(keyBindingVirtualKey(b.key));
        textPrint("%s", name != nullptr ? name : "err...");
        const int button = firstButton(b.joystickMask);
        if (button >= 0) {
            setTextPosRaw(kButtonColumn, gGlyphQueue.smallY);
            textPrint("BUTTON %d", button);
        }
        textPrint("\n");
    }
    textPrint("\n");
    textPrint("\t\t press enter/select to make changes and exit\n\n");
    textPrint("\t\t press escape or start to exit w/o changes\n\n");
    textPrint("\t\t press backspace to restore defaults\n\n");
    textPrint("\t\t You may not use: esc F1 Q tilde end del\n");
    textPrint("\t\t use numpad and arrow keys to move\n");
}

void keyConfigInput(KeyConfigScreen* screen, GameState* gs) {
    if (screen->soundGuard > 0) --screen->soundGuard;
    uint32_t result = 0;
    PadState& raw = gs->rawPads[0];
    if (raw.pressed & (PAD_MENU | PAD_PAUSE)) {
        // PAD_PAUSE cancels and PAD_MENU keeps the changes; when both are pressed, the cancel
        // wins.
        if (raw.pressed & PAD_PAUSE) restoreSaved(screen);
        result = PAD_LOOK;
    } else if (lastKeyDown != 0) {
        switch (lastKeyDown & 0xFF) {
        case VK_BACK:
            keyConfigSetAll(defaultKeys.keys, defaultKeys.joystickMasks);
            gShellSave.runFlags |= RUN_KEYS_CHANGED;
            playGuarded(screen, kKeyConfigRestoreSound, 0);
            break;
        // Caught here so that the default case does not try to bind them; the selection moves
        // through the stick read below.
        case VK_TAB:
        case VK_UP:
        case VK_DOWN:
            break;
        // Nothing is left to store, since each accepted change is already in the live table.
        case VK_RETURN:
            result = PAD_LOOK;
            break;
        case VK_ESCAPE:
            restoreSaved(screen);
            result = PAD_LOOK;
            break;
        default:
            if (keyConfigAssignKey(screen, gs, screen->selected, lastKeyDown)) {
                // The stick is zeroed before it is read below, so the key just bound cannot also
                // move the selection in this frame.
                raw.held = 0;
                gs->pads[0].x = gs->pads[0].y = 0;
                playGuarded(screen, kKeyConfigAcceptSound, -100);
            } else {
                playGuarded(screen, kKeyConfigRefuseSound, -100);
            }
            break;
        }
        // Left set, the same key would be handled again on the next frame.
        lastKeyDown = 0;
    } else if (raw.pressed & kButtonBits) {
        keyConfigAssignButton(screen, gs);
    }
    const int32_t step =
        menuStickStep(screen->stick, gs->frameCount, menuStickAxis(gs->pads[0].y), kKeyConfigRepeat);
    if (step != 0) {
        // Adding the row count keeps the remainder from going negative: one step up from row 0
        // gives (0 - 1 + 12) % 12 = 11.
        screen->selected = (screen->selected + step + kKeyBindingCount) % kKeyBindingCount;
        shellServices().playSound(kKeyConfigSelectSound, 91, 64, 0);
    }
    // Replaces this frame's presses, so a button just bound here does not also reach the host as
    // an ordinary press.
    raw.pressed = result;
}

void keyConfigAssignButton(KeyConfigScreen* screen, GameState* gs) {
    const int row = screen->selected;
    if (row < 0 || row >= kKeyBindingCount || defaultKeys.joystickMasks[row] == 0) return;
    const int button = firstButton(gs->rawPads[0].pressed);
    if (button < 0) return;
    const uint16_t mask = kJoystickMasks[button];
    const uint16_t old = keyBindings[row].joystickMask;
    // The swap keeps a button from ending up on two rows: if this row has 0x10 and another 0x20,
    // pressing 0x20 leaves them with 0x20 and 0x10. A selected row without a button hands over 0,
    // and the other row is left with none.
    for (int other = 0; other < kKeyBindingCount; ++other)
        if (other != row && keyBindings[other].joystickMask == mask) keyBindings[other].joystickMask = old;
    keyBindings[row].joystickMask = mask;
    gShellSave.runFlags |= RUN_KEYS_CHANGED;
}

int32_t keyConfigAssignKey(KeyConfigScreen*, GameState*, int32_t row, uint32_t key) {
    if (row < 0 || row >= kKeyBindingCount) return 0;
    const uint8_t virtualKey = uint8_t(key & 0xFF);
    if (!keyConfigKeyAllowed(virtualKey)) return 0;
    // A key in use elsewhere is refused, not swapped as buttons are. The row itself is left out of
    // the test, so pressing the key it already has counts as a success.
    for (int other = 0; other < kKeyBindingCount; ++other)
        if (other != row && keyBindingVirtualKey(keyBindings[other].key) == virtualKey) return 0;
    gShellSave.runFlags |= RUN_KEYS_CHANGED;
    keyBindings[row].key = int16_t(virtualKey);
    inputBindingsChanged();
    return 1;
}
