// Flat screen-space shapes written as drawing packets: opaque and blended quads, quad outlines and
// the circle ("iris") wipe. Points are i16 pixels of the 512 x 384 screen; quad corners run 0 top-left,
// 1 top-right, 2 bottom-left, 3 bottom-right. Each packet is linked at the head of `entry`, so of
// several packets built at one entry the last is drawn first. A builder that finds too little room in
// the buffer writes nothing.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct PrimBuffer;

// `colour` points at a colour word: red, green, blue (its fourth byte is replaced by the command).
void addFlatQuad(const uint8_t* colour, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2,
                 int16_t y2, int16_t x3, int16_t y3, PrimBuffer* primBuffer, Addr32 entry);
// A semi-transparent flat quad carrying its own draw-mode word for blend mode 0..3.
void addBlendQuad(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                  int16_t y3, uint8_t r, uint8_t g, uint8_t b, uint32_t mode, PrimBuffer* primBuffer,
                  Addr32 entry);
// The outline of a quad: two three-point polylines, through corners 0, 1, 3 and 0, 2, 3.
void addLinePacket(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                   int16_t y3, uint8_t r, uint8_t g, uint8_t b, PrimBuffer* primBuffer, Addr32 entry);
// 128 flat quads in the game state's tint colour covering the screen outside a circle of 1.6 x radius
// pixels about the centre (256, 192).
void buildIrisWipe(int32_t radius, PrimBuffer* primBuffer, Addr32 entry);
