// Pad words: what the game logic reads instead of keys and joystick positions.
#pragma once

#include <cstdint>

enum PadBits : uint32_t {
    PAD_UP = 0x1,
    PAD_DOWN = 0x2,
    PAD_LEFT = 0x4,
    PAD_RIGHT = 0x8,
    PAD_LOOK = 0x10,
    PAD_TAIL_WHIP = 0x20,
    PAD_TONGUE = 0x40,
    PAD_JUMP = 0x80,
    PAD_CAMERA_LT = 0x100,
    PAD_CAMERA_RT = 0x200,
    PAD_DUCK = 0x400,
    PAD_DUCK2 = 0x800,
    PAD_PAUSE = 0x4000,
    PAD_MENU = 0x8000,
};

struct PadState {
    uint32_t held;
    uint32_t pressed;  // new this frame
    uint32_t released; // let go this frame
    int32_t x;         // -128..127, left negative
    int32_t y;         // up negative
};
