// Readable names for the cases of parameterised tests, so that test names (and ctest's) never carry a
// case's raw bytes and stay the same from build to build.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sys/keys.h"

// Names a case by its `name` field.
struct CaseName {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return info.param.name;
    }
};

// A name of a virtual-key code: its letter or digit, or the constant's name without "VK_".
inline std::string virtualKeyName(uint32_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return "Numpad" + std::to_string(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F12) return "F" + std::to_string(vk - VK_F1 + 1);
    struct Named {
        uint32_t vk;
        const char* name;
    };
    static const Named kNames[] = {
        {VK_BACK, "Back"},         {VK_TAB, "Tab"},
        {VK_RETURN, "Return"},     {VK_SHIFT, "Shift"},
        {VK_CONTROL, "Control"},   {VK_MENU, "Menu"},
        {VK_PAUSE, "Pause"},       {VK_CAPITAL, "Capital"},
        {VK_ESCAPE, "Escape"},     {VK_SPACE, "Space"},
        {VK_PRIOR, "Prior"},       {VK_NEXT, "Next"},
        {VK_END, "End"},           {VK_HOME, "Home"},
        {VK_LEFT, "Left"},         {VK_UP, "Up"},
        {VK_RIGHT, "Right"},       {VK_DOWN, "Down"},
        {VK_SNAPSHOT, "Snapshot"}, {VK_INSERT, "Insert"},
        {VK_DELETE, "Delete"},     {VK_MULTIPLY, "Multiply"},
        {VK_ADD, "Add"},           {VK_SUBTRACT, "Subtract"},
        {VK_DECIMAL, "Decimal"},   {VK_DIVIDE, "Divide"},
        {VK_NUMLOCK, "NumLock"},   {VK_SCROLL, "Scroll"},
        {VK_OEM_1, "Semicolon"},   {VK_OEM_PLUS, "Equals"},
        {VK_OEM_COMMA, "Comma"},   {VK_OEM_MINUS, "Minus"},
        {VK_OEM_PERIOD, "Period"}, {VK_OEM_2, "Slash"},
        {VK_OEM_3, "Grave"},       {VK_OEM_4, "LeftBracket"},
        {VK_OEM_5, "Backslash"},   {VK_OEM_6, "RightBracket"},
        {VK_OEM_7, "Quote"},
    };
    for (const Named& n : kNames)
        if (n.vk == vk) return n.name;
    char text[16];
    std::snprintf(text, sizeof text, "Vk%02X", unsigned(vk));
    return text;
}

// Any text as a name: letters and digits kept, everything else "_", "Empty" for no text.
inline std::string identifierName(const std::string& text) {
    if (text.empty()) return "Empty";
    std::string out = text;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
}

// A number as a name part: "Minus" for a sign, so that the name stays a valid identifier.
inline std::string numberName(int64_t v) {
    return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v);
}
