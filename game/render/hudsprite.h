// Flat HUD pictures cut from an object type's model: the sprite record and where sprites are linked.
// Until object types resolve their SpawnTable rows in a level, no sprite finds its picture and none is
// drawn.
#pragma once

#include <cstdint>

// Ten words: SpawnTable row, frame, texture-animation time, x centre (pixels, low 23 bits), y centre
// (240-line units), a word not read, x and y scale (4.12), half-width (pixels) and half-height (3/4
// pixel units) at scale 1.0.
struct HudSprite {
    int32_t row;
    int32_t frame;
    int32_t time;
    int32_t x;
    int32_t y;
    int32_t unused;
    int32_t scaleX;
    int32_t scaleY;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(HudSprite) == 40);

// The ordering-table entry sprites are linked at; 0, the nearest, except while the hint screen draws
// its channel picture.
extern int16_t spriteOrderingEntry;

// Draws the sprite's picture from the object type of its SpawnTable row, at its own x and y.
void drawHudIconByIndex(const HudSprite* sprite);
