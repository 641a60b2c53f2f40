/*
 * Checks two ways to a Windows virtual-key code: from an SDL key event's key code and scancode,
 * and from a character. The first runs as a table with one named test per key, the second as a few
 * direct checks. They report failure differently: an unknown SDL key gives 0, an unmapped
 * character 0xFF.
 */
#include <gtest/gtest.h>

#include "platform/sys/keys.h"

namespace {

struct SdlKeyCase {
    const char* name;
    int32_t keycode;  // SDL key code
    int32_t scancode; // USB usage number
    uint8_t vk;
};

class SdlKeys : public ::testing::TestWithParam<SdlKeyCase> {};

TEST_P(SdlKeys, BecomeWindowsKeyCodes) {
    const SdlKeyCase& c = GetParam();
    EXPECT_EQ(sysVirtualKeyFromSdl(c.keycode, c.scancode), c.vk);
}

// Such a key code is this bit joined with the scancode, so F1 is 0x40000000 | 58 = 0x4000003A.
constexpr int32_t kNonCharacter = 0x40000000; // SDL's mark on key codes of keys without a character

INSTANTIATE_TEST_SUITE_P(
    Table, SdlKeys,
    ::testing::Values(SdlKeyCase{"LetterIsItsCapital", 'j', 13, 'J'}, SdlKeyCase{"Digit", '7', 36, '7'},
                      SdlKeyCase{"Space", ' ', 44, VK_SPACE}, SdlKeyCase{"Return", '\r', 40, VK_RETURN},
                      SdlKeyCase{"Escape", 27, 41, VK_ESCAPE}, SdlKeyCase{"Backspace", 8, 42, VK_BACK},
                      SdlKeyCase{"Tab", 9, 43, VK_TAB}, SdlKeyCase{"Delete", 127, 76, VK_DELETE},
                      SdlKeyCase{"Period", '.', 55, VK_OEM_PERIOD},
                      SdlKeyCase{"Comma", ',', 54, VK_OEM_COMMA}, SdlKeyCase{"Grave", '`', 53, VK_OEM_3},
                      SdlKeyCase{"F1", kNonCharacter | 58, 58, VK_F1},
                      SdlKeyCase{"F12", kNonCharacter | 69, 69, VK_F12},
                      SdlKeyCase{"Pause", kNonCharacter | 72, 72, VK_PAUSE},
                      SdlKeyCase{"End", kNonCharacter | 77, 77, VK_END},
                      SdlKeyCase{"Left", kNonCharacter | 80, 80, VK_LEFT},
                      SdlKeyCase{"Up", kNonCharacter | 82, 82, VK_UP},
                      SdlKeyCase{"Right", kNonCharacter | 79, 79, VK_RIGHT},
                      SdlKeyCase{"Down", kNonCharacter | 81, 81, VK_DOWN},
                      SdlKeyCase{"NumLock", kNonCharacter | 83, 83, VK_NUMLOCK},
                      SdlKeyCase{"Keypad1", kNonCharacter | 89, 89, 0x61},
                      SdlKeyCase{"Keypad9", kNonCharacter | 97, 97, 0x69},
                      SdlKeyCase{"Keypad0", kNonCharacter | 98, 98, VK_NUMPAD0},
                      SdlKeyCase{"KeypadEnter", kNonCharacter | 88, 88, VK_RETURN},
                      SdlKeyCase{"Unknown", kNonCharacter | 300, 300, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VkKeyScan, CharactersOfTheDefaultBindings) {
    EXPECT_EQ(sysVkKeyScan('.'), VK_OEM_PERIOD);
    EXPECT_EQ(sysVkKeyScan(','), VK_OEM_COMMA);
    EXPECT_EQ(sysVkKeyScan('j'), 'J');
    EXPECT_EQ(sysVkKeyScan('\x01'), 0xFF);
}

} // namespace
