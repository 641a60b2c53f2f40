#include "game/core/input.h"

#include <cstring>
#include <initializer_list>

#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/window.h"
#include "game/render/text.h"
#include "platform/sys/keys.h"
#include "platform/sys/window.h"

namespace {

constexpr int16_t characterKey(char c) {
    return int16_t(kKeyIsCharacter | uint8_t(c));
}

constexpr KeyBinding kInitialBindings[kKeyBindingCount] = {
    {"JUMP", PAD_JUMP, 'J', 0x80},
    {"TAIL WHIP", PAD_TAIL_WHIP, 'K', 0x20},
    {"TONGUE lash", PAD_TONGUE, 'L', 0x40},
    {"LOOK around", PAD_LOOK, VK_SPACE, 0x10},
    {"DUCK", PAD_DUCK2, 'H', 0x400},
    {"also DUCK", PAD_DUCK2, 'M', 0x800},
    {"UP", PAD_UP, 'W', 0},
    {"LEFT", PAD_LEFT, 'A', 0},
    {"DOWN", PAD_DOWN, 'S', 0},
    {"RIGHT", PAD_RIGHT, 'D', 0},
    {"CAMERA RT.", PAD_CAMERA_RT, characterKey('.'), 0x200},
    {"CAMERA LT.", PAD_CAMERA_LT, characterKey(','), 0x100},
};

// Action bits of a key set: held, pressed and released this pass, and held at the last pass.
struct KeySet {
    uint32_t held;
    uint32_t pressed;
    uint32_t released;
    uint32_t previous;
};

// Joystick buttons 1..10 as pad bits.
constexpr uint32_t kJoystickButtonBits[10] = {PAD_TAIL_WHIP, PAD_JUMP, PAD_TONGUE, PAD_LOOK, PAD_CAMERA_LT,
                                              PAD_CAMERA_RT, PAD_DUCK, PAD_DUCK2,  PAD_MENU, PAD_PAUSE};
constexpr uint32_t kDirectionBits = PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT;
// Held all at once on one joystick, these blank that pad.
constexpr uint32_t kJoystickPanicBits =
    PAD_CAMERA_LT | PAD_CAMERA_RT | PAD_DUCK | PAD_DUCK2 | PAD_PAUSE | PAD_MENU;
constexpr int32_t kAxisThreshold = 96;

// The keyboard as the key messages left it. A key is down from its key-down to its key-up (auto-repeat
// key-downs change nothing); each code a key stands for (keypad digits stand for arrows) counts the keys
// down that give it, and notes a fresh press until the next poll, so that a key pressed and let go
// between two polls still counts as held for that one poll.
bool keyDown[256];
uint8_t codeDownCount[256];
bool codePressed[256];
KeySet keySetA;
KeySet keySetB;

// A joystick: whether it answers (checked at every read, so a pad plugged in later is found), its
// calibration, the pad bits it held at the last read, and the bits that stay unseen until they are let
// go (everything held when the window lost the focus).
struct Joystick {
    bool present;
    int32_t centreX, centreY;
    int32_t deadZone;
    uint16_t previous;
    uint32_t ignored;
};
Joystick joysticks[2];
// The bits each joystick newly pressed at the latest read, before the pad processing, which may blank
// the raw pads.
uint32_t joystickPressedBits[2];
uint32_t previousRawHeld[2];
uint32_t previousGameHeld[2];
PadState nullPad;

uint8_t rowKey(int16_t key) {
    return keyBindingVirtualKey(key);
}

// A bit is held while any key bound to it is down, or when one of those keys was pressed since the
// last poll (a tap between two polls is held for one poll and let go at the next).
void mapOneKey(uint8_t key, uint32_t bit, uint32_t& held) {
    if (codeDownCount[key] != 0 || codePressed[key]) held |= bit;
}

// The bits the keys down now hold under the current bindings.
uint32_t keysHeld(bool skipTabAndBackspace) {
    uint32_t held = 0;
    auto mapRow = [&](const KeyBinding& row) {
        const uint8_t key = rowKey(row.key);
        if (skipTabAndBackspace && (key == VK_TAB || key == VK_BACK)) return;
        mapOneKey(key, row.padBit, held);
    };
    for (const KeyBinding& row : keyBindings)
        mapRow(row);
    for (const KeyBinding& row : fixedKeys)
        mapRow(row);
    return held;
}

// Pressed and released come from held against the last pass: a key still held is never pressed again,
// and a second key for an action already held neither presses nor lets go of it.
void mapKeys(KeySet& set, bool skipTabAndBackspace) {
    set.held = keysHeld(skipTabAndBackspace);
    set.pressed = set.held & ~set.previous;
    set.released = set.previous & ~set.held;
    set.previous = set.held;
}

void mapKeysToRawPad() {
    mapKeys(keySetA, false);
}
void mapKeysToGamePad() {
    mapKeys(keySetB, true);
}

int32_t axisFromLeftRight(uint32_t held) {
    if (held & PAD_LEFT) return -127;
    if (held & PAD_RIGHT) return 127;
    return 0;
}

int32_t axisFromUpDown(uint32_t held) {
    if (held & PAD_UP) return -127;
    if (held & PAD_DOWN) return 127;
    return 0;
}

// Sets or clears each source bit in held, with pressed and released against the previous bits.
void applySourceBit(PadState& pad, uint32_t bit, bool on, uint32_t previous) {
    if (on) {
        pad.held |= bit;
        if ((previous & bit) == 0) pad.pressed |= bit;
    } else {
        pad.held &= ~bit;
        if ((previous & bit) != 0) pad.released |= bit;
    }
}

void padDirectionBits(PadState& pad, uint32_t bits, uint32_t previous) {
    for (uint32_t bit : {uint32_t(PAD_UP), uint32_t(PAD_DOWN), uint32_t(PAD_LEFT), uint32_t(PAD_RIGHT)})
        applySourceBit(pad, bit, (bits & bit) != 0, previous);
}

// `buttons` are pad bits (buttonPadBits).
void padJoystickButtons(PadState& pad, uint32_t buttons, uint32_t previous) {
    for (uint32_t bit : kJoystickButtonBits)
        applySourceBit(pad, bit, (buttons & bit) != 0, previous);
}

// A button word (bit n = button n + 1) as the pad bits of the game's button mapping.
uint32_t buttonPadBits(uint32_t buttons) {
    uint32_t bits = 0;
    for (int i = 0; i < 10; ++i)
        if ((buttons >> i) & 1) bits |= kJoystickButtonBits[i];
    return bits;
}

// Takes the calibration of a joystick that answers; false when its capabilities cannot be read.
bool joystickCalibrate(uint32_t j) {
    SysJoyCaps caps{};
    const uint32_t error = sysJoyGetCaps(j, caps);
    if (error != JOYERR_NOERROR) {
        diagPrintf("Can't get joystick capabilities: %d.\n", int(error));
        return false;
    }
    Joystick& joy = joysticks[j];
    joy.centreX = int32_t((int64_t(caps.xMin) + caps.xMax) / 2);
    joy.centreY = int32_t((int64_t(caps.yMin) + caps.yMax) / 2);
    // The whole difference is taken in floating point and truncated once.
    joy.deadZone = int32_t(joy.centreX - joy.centreX * 0.5);
    joy.present = true;
    return true;
}

// The pad bits a joystick shows now: none while it does not answer. A joystick that starts to answer
// (plugged in, also after start-up, or again) is calibrated first; one that stops is noted once.
uint32_t joystickBits(uint32_t j) {
    Joystick& joy = joysticks[j];
    SysJoyInfo info{};
    const uint32_t error = sysJoyGetPos(j, info);
    if (error != JOYERR_NOERROR) {
        if (joy.present) diagPrintf("Joystick read error: %d\n", int(error));
        joy.present = false;
        return 0;
    }
    if (!joy.present && !joystickCalibrate(j)) return 0;
    uint32_t bits = 0;
    const int64_t x = info.x, y = info.y;
    if (x > joy.centreX + joy.deadZone) bits |= PAD_RIGHT;
    if (x < joy.centreX - joy.deadZone) bits |= PAD_LEFT;
    if (y > joy.centreY + joy.deadZone) bits |= PAD_DOWN;
    if (y < joy.centreY - joy.deadZone) bits |= PAD_UP;
    return bits | buttonPadBits(info.buttons);
}

void joystickReadPads(PadState* rawPads) {
    for (int p = 0; p < 2; ++p)
        rawPads[p].held = rawPads[p].pressed = rawPads[p].released = 0;
    for (uint32_t j = 0; j < 2; ++j) {
        Joystick& joy = joysticks[j];
        PadState& pad = rawPads[j];
        uint32_t bits = joystickBits(j);
        // What was held when the focus went stays unseen until it is let go.
        joy.ignored &= bits;
        bits &= ~joy.ignored;
        padDirectionBits(pad, bits & kDirectionBits, joy.previous);
        padJoystickButtons(pad, bits & ~kDirectionBits, joy.previous);
        if ((pad.held & kJoystickPanicBits) == kJoystickPanicBits) pad.held = pad.pressed = pad.released = 0;
        joystickPressedBits[j] = pad.pressed;
    }
    for (int j = 0; j < 2; ++j)
        joysticks[j].previous = uint16_t(rawPads[j].held);
    for (int p = 0; p < 2; ++p)
        rawPads[p].x = rawPads[p].y = 0;
}

// The axes that direction bits stand for, starting from the given axes.
void axesFromDirections(uint32_t held, int32_t& x, int32_t& y) {
    if (held & PAD_UP) {
        y = -128;
    } else if (held & PAD_DOWN) {
        y = 127;
    }
    if (held & PAD_LEFT) {
        x = -128;
    } else if (held & PAD_RIGHT) {
        x = 127;
    }
}

void processPad(GameState* gs, int p) {
    PadState& raw = gs->rawPads[p];
    PadState& game = gs->pads[p];
    if (raw.y < -kAxisThreshold) raw.held |= PAD_UP;
    if (raw.y > kAxisThreshold) raw.held |= PAD_DOWN;
    if (raw.x < -kAxisThreshold) raw.held |= PAD_LEFT;
    if (raw.x > kAxisThreshold) raw.held |= PAD_RIGHT;
    raw.pressed = raw.held & ~previousRawHeld[p];
    previousRawHeld[p] = raw.held;

    game.x = raw.x;
    game.y = raw.y;
    axesFromDirections(raw.held, game.x, game.y);

    if (gs->gameFlags & GAME_SCRIPTED_INPUT) {
        const PadState& script = gs->scriptPads[p];
        game.pressed = script.held & ~game.held;
        game.released = game.held & ~script.held;
        game.held = script.held;
        raw.x = script.x;
        raw.y = script.y;
        axesFromDirections(script.held, raw.x, raw.y);
    } else if (gs->gameFlags & GAME_LEVEL_CHANGE_PENDING) {
        gs->pads[0] = gs->pads[1] = PadState{};
        gs->rawPads[0] = gs->rawPads[1] = PadState{};
    } else {
        game.pressed = raw.held & ~previousGameHeld[p];
        // Released is this frame's alone: without it a let-go bit would stay set for good.
        game.released = previousGameHeld[p] & ~raw.held;
        game.held = raw.held;
        previousGameHeld[p] = game.held;
        if (raw.held & kDirectionBits) {
            int32_t x = 0, y = 0;
            axesFromDirections(raw.held, x, y);
            raw.x = x;
            raw.y = y;
        }
    }
}

void applyJoystickBindings(GameState* gs) {
    PadState& pad = gs->pads[0];
    auto remap = [](uint32_t& word) {
        uint32_t collected = 0;
        for (const KeyBinding& row : keyBindings) {
            if (word & row.joystickMask) {
                collected |= row.padBit;
                word &= ~uint32_t(row.joystickMask);
            }
        }
        word |= collected;
    };
    remap(pad.held);
    remap(pad.pressed);
}

void addKeySet(PadState& pad, const KeySet& set) {
    pad.held |= set.held;
    pad.pressed |= set.pressed;
    pad.released |= set.released;
}

// `again`: a poll again within the frame, which takes the key sets as the frame's poll worked them out
// (the key messages are read once a frame): a key pressed or tapped this frame is pressed in both
// polls, and none is pressed twice.
void readKeyboardPads(GameState* gs, bool again) {
    applyJoystickBindings(gs);
    if (!again) mapKeysToRawPad();
    PadState& raw = gs->rawPads[0];
    PadState& game = gs->pads[0];
    addKeySet(raw, keySetA);
    if (const int32_t x = axisFromLeftRight(keySetA.held)) game.x = x;
    if (const int32_t y = axisFromUpDown(keySetA.held)) game.y = y;

    // The game set follows the keys also while a script steers (its words are dropped then), so that a
    // key held through the script's turn is still held, not pressed anew, when the pad comes back. The
    // set itself is kept: a poll again in the frame, the steering over, gives the pad this frame's keys.
    if (!again) mapKeysToGamePad();
    if (gs->gameFlags & (GAME_SCRIPTED_INPUT | GAME_LEVEL_CHANGE_PENDING)) {
        game.pressed = 0;
    } else {
        addKeySet(game, keySetB);
        if (const int32_t x = axisFromLeftRight(keySetB.held)) raw.x = x;
        if (const int32_t y = axisFromUpDown(keySetB.held)) raw.y = y;
    }
    if (!again) std::memset(codePressed, 0, sizeof codePressed);
}

void poll(GameState* gs, bool again) {
    if (!again) sysInputFrame();
    if (gs->demoMode) {
        static const char kDemo[] = "DEMO MODE";
        // 345 is a line of the 384-line screen, near its foot: not scaled.
        setTextPosRaw((512 - smallTextWidth(kDemo)) / 2, 345);
        textPrint(kDemo);
    }
    joystickReadPads(gs->rawPads);
    processPad(gs, 0);
    processPad(gs, 1);
    readKeyboardPads(gs, again);
}

// Keypad digit -> the arrow keys it stands for (second is 0 when it stands for one key). Keypad 0 is
// not translated: it stays the key code 0x60.
struct NumpadKeys {
    uint8_t first;
    uint8_t second;
};

constexpr NumpadKeys kNumpadKeys[10] = {
    {VK_NUMPAD0, 0},     {VK_LEFT, VK_DOWN}, {VK_DOWN, 0},     {VK_RIGHT, VK_DOWN}, {VK_LEFT, 0},
    {VK_NUMPAD0 + 5, 0}, {VK_RIGHT, 0},      {VK_LEFT, VK_UP}, {VK_UP, 0},          {VK_RIGHT, VK_UP},
};

bool isKeypadDigit(uint8_t key) {
    return key >= VK_NUMPAD0 && key <= VK_NUMPAD9;
}

// The codes a key stands for: a keypad digit its arrows, any other key itself.
NumpadKeys keyCodes(uint8_t key) {
    if (isKeypadDigit(key)) return kNumpadKeys[key - VK_NUMPAD0];
    return {key, 0};
}

void keyGoesDown(uint8_t key) {
    if (keyDown[key]) return; // auto-repeat
    keyDown[key] = true;
    const NumpadKeys codes = keyCodes(key);
    for (uint8_t code : {codes.first, codes.second}) {
        if (code == 0) continue;
        ++codeDownCount[code];
        codePressed[code] = true;
    }
}

// A key-up of a key that is not down (let go while the window had no focus) changes nothing.
void keyGoesUp(uint8_t key) {
    if (!keyDown[key]) return;
    keyDown[key] = false;
    const NumpadKeys codes = keyCodes(key);
    for (uint8_t code : {codes.first, codes.second}) {
        if (code != 0 && codeDownCount[code] != 0) --codeDownCount[code];
    }
}

// NumLock let go: the keypad's keys and the keys they give without NumLock are let go.
void releaseNumpadKeys() {
    for (uint8_t digit = 0; digit < 10; ++digit)
        keyGoesUp(uint8_t(VK_NUMPAD0 + digit));
    for (uint8_t key : {uint8_t(VK_HOME), uint8_t(VK_PRIOR), uint8_t(VK_NEXT), uint8_t(VK_END)})
        keyGoesUp(key);
}

} // namespace

PadState gameModePad(const GameState* gs) {
    // Under either flag pad 0 does not follow the player: it follows the script pads, or it is blank
    // (a scripted sequence such as the title's fly-through, a ride holding the hero), while raw pad 0
    // still takes the keys.
    if (!(gs->gameFlags & (GAME_SCRIPTED_INPUT | GAME_SCRIPTED_SEQUENCE))) return gs->pads[0];
    PadState pad = gs->rawPads[0];
    pad.x = pad.y = 0;
    axesFromDirections(pad.held, pad.x, pad.y);
    return pad;
}

void joystickReadAgain(GameState* gs) {
    joystickReadPads(gs->rawPads);
    addKeySet(gs->rawPads[0], keySetA);
}

KeyBinding keyBindings[kKeyBindingCount] = {
    kInitialBindings[0], kInitialBindings[1], kInitialBindings[2],  kInitialBindings[3],
    kInitialBindings[4], kInitialBindings[5], kInitialBindings[6],  kInitialBindings[7],
    kInitialBindings[8], kInitialBindings[9], kInitialBindings[10], kInitialBindings[11],
};

// 0x60 is the grave accent's character code; as a key code it is keypad 0, which so acts as EXIT.
const KeyBinding fixedKeys[kFixedKeyCount] = {
    {"PAUSE", PAD_PAUSE, VK_PAUSE, 0},
    {"PAUSE", PAD_PAUSE, VK_ESCAPE, 0},
    {"MENU", PAD_MENU, VK_F1, 0},
    {"UP", PAD_UP, VK_UP, 0},
    {"LEFT", PAD_LEFT, VK_LEFT, 0},
    {"DOWN", PAD_DOWN, VK_DOWN, 0},
    {"RIGHT", PAD_RIGHT, VK_RIGHT, 0},
    {"EXIT", PAD_LOOK, 0x60, 0},
    {"DELETE", PAD_TAIL_WHIP, VK_DELETE, 0},
    {"PRESS", PAD_JUMP, VK_RETURN, 0},
    {"PRESS", PAD_TONGUE, VK_END, 0},
    {"FWD", PAD_DOWN, VK_TAB, 0},
    {"FWD", PAD_RIGHT, VK_TAB, 0},
    {"BACK", PAD_UP, VK_BACK, 0},
    {"BACK", PAD_LEFT, VK_BACK, 0},
    {"NONE", 0, VK_NUMLOCK, 0},
    {"QUIT", 0, 'Q', 0},
};

const DefaultKeys defaultKeys = {
    {'J', 'K', 'L', VK_SPACE, 'H', 'M', 'W', 'A', 'S', 'D', characterKey('.'), characterKey(',')},
    {0x80, 0x20, 0x40, 0x10, 0x400, 0x800, 0, 0, 0, 0, 0x200, 0x100},
};

uint8_t keyBindingVirtualKey(int16_t key) {
    if (uint16_t(key) & kKeyIsCharacter) return sysVkKeyScan(char(key & 0xFF));
    return uint8_t(key & 0xFF);
}

uint32_t joystickPressed(int j) {
    return j >= 0 && j < 2 ? joystickPressedBits[j] : 0;
}

void inputPoll(GameState* gs) {
    poll(gs, false);
}

void inputPollAgain(GameState* gs) {
    poll(gs, true);
}

void joystickInit() {
    SysJoyInfo info{};
    if (sysJoyGetPos(0, info) != JOYERR_NOERROR)
        diagPrintf("NO joystick detected or joystick not calibrated.\n");
    for (uint32_t j = 0; j < 2; ++j) {
        joysticks[j].present = false;
        if (sysJoyGetPos(j, info) == JOYERR_NOERROR) joystickCalibrate(j);
    }
    for (int p = 0; p < 2; ++p) {
        gGameState->rawPads[p].held = gGameState->rawPads[p].pressed = gGameState->rawPads[p].released = 0;
    }
    nullPad.held = nullPad.pressed = nullPad.released = 0;
}

void inputReset() {
    std::memset(codePressed, 0, sizeof codePressed);
    keySetA.pressed = keySetA.released = 0;
    keySetB.pressed = keySetB.released = 0;
    gGameState->pads[0].pressed = 0;
    gGameState->rawPads[0].pressed = 0;
}

void inputClearPressed() {
    keySetB.pressed = keySetB.released = 0;
    gGameState->pads[0].pressed = 0;
}

void inputBindingsChanged() {
    keySetA.previous |= keysHeld(false);
    keySetB.previous |= keysHeld(true);
}

void inputReleaseAll() {
    inputReset();
    std::memset(keyDown, 0, sizeof keyDown);
    std::memset(codeDownCount, 0, sizeof codeDownCount);
    for (Joystick& joy : joysticks)
        joy.ignored = ~0u;
}

void keyDownMessage(PadState*) {
    keyGoesDown(uint8_t(lastKeyDown & 0xFF));
}

void keyUpMessage(PadState*) {
    const uint8_t key = uint8_t(lastKeyUp & 0xFF);
    if (key == VK_NUMLOCK) releaseNumpadKeys();
    keyGoesUp(key);
}

void inputStateReset() {
    for (int i = 0; i < kKeyBindingCount; ++i)
        keyBindings[i] = kInitialBindings[i];
    std::memset(keyDown, 0, sizeof keyDown);
    std::memset(codeDownCount, 0, sizeof codeDownCount);
    std::memset(codePressed, 0, sizeof codePressed);
    keySetA = keySetB = KeySet{};
    joysticks[0] = joysticks[1] = Joystick{};
    joystickPressedBits[0] = joystickPressedBits[1] = 0;
    previousRawHeld[0] = previousRawHeld[1] = 0;
    previousGameHeld[0] = previousGameHeld[1] = 0;
    nullPad = PadState{};
}
