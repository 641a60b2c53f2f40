/*
 * Maps characters and SDL key events to Windows virtual-key codes. An event is tried by its
 * scancode first, through two arithmetic ranges and a table, and only then by its key code as an
 * ASCII character through sysVkKeyScan. The tables are constant, so results depend on the
 * arguments alone.
 */
#include "platform/sys/keys.h"

namespace {

struct CharKey {
    char c;
    uint8_t vk;
};

constexpr CharKey kPunctuation[] = {
    {' ', VK_SPACE},      {';', VK_OEM_1},     {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
    {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},     {'`', VK_OEM_3},    {'[', VK_OEM_4},     {'\\', VK_OEM_5},
    {']', VK_OEM_6},      {'\'', VK_OEM_7},    {'\b', VK_BACK},    {'\t', VK_TAB},      {'\r', VK_RETURN},
    {'\x1B', VK_ESCAPE},  {'\x7F', VK_DELETE},
};

struct ScancodeKey {
    int32_t scancode;
    uint8_t vk;
};

// USB usage numbers (the scancodes SDL reports) of the keys that type no character.
constexpr ScancodeKey kScancodes[] = {
    {57, VK_CAPITAL},  {70, VK_SNAPSHOT}, {71, VK_SCROLL},   {72, VK_PAUSE},  {73, VK_INSERT},
    {74, VK_HOME},     {75, VK_PRIOR},    {76, VK_DELETE},   {77, VK_END},    {78, VK_NEXT},
    {79, VK_RIGHT},    {80, VK_LEFT},     {81, VK_DOWN},     {82, VK_UP},     {83, VK_NUMLOCK},
    {84, VK_DIVIDE},   {85, VK_MULTIPLY}, {86, VK_SUBTRACT}, {87, VK_ADD},    {88, VK_RETURN},
    {98, VK_NUMPAD0},  {99, VK_DECIMAL},  {224, VK_CONTROL}, {225, VK_SHIFT}, {226, VK_MENU},
    {228, VK_CONTROL}, {229, VK_SHIFT},   {230, VK_MENU},
};

// Both ranges run without gaps in scancodes and in virtual keys alike, so an offset replaces table
// entries.
constexpr int32_t kScancodeF1 = 58, kScancodeF12 = 69;
constexpr int32_t kScancodeKeypad1 = 89, kScancodeKeypad9 = 97;

} // namespace

uint8_t sysVkKeyScan(char c) {
    // Letters and digits have their upper-case ASCII value as virtual key, so 'a' and 'A' both
    // give 0x41.
    if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return uint8_t(c);
    for (const CharKey& k : kPunctuation) {
        if (k.c == c) return k.vk;
    }
    // 0xFF means no key; shifted symbols such as '!' end here.
    return 0xFF;
}

uint8_t sysVirtualKeyFromSdl(int32_t keycode, int32_t scancode) {
    // Keypad keys first: their key codes are not characters, and Enter on the keypad is Return.
    if (scancode >= kScancodeKeypad1 && scancode <= kScancodeKeypad9)
        return uint8_t(VK_NUMPAD0 + 1 + (scancode - kScancodeKeypad1));
    if (scancode >= kScancodeF1 && scancode <= kScancodeF12) return uint8_t(VK_F1 + (scancode - kScancodeF1));
    for (const ScancodeKey& k : kScancodes) {
        if (k.scancode == scancode) return k.vk;
    }
    // The range check keeps the cast to char from folding a larger key code onto an unrelated
    // character.
    if (keycode > 0 && keycode < 128) {
        const uint8_t vk = sysVkKeyScan(char(keycode));
        // The two functions mark "no key" differently: 0xFF there, 0 here.
        return vk == 0xFF ? 0 : vk;
    }
    return 0;
}
