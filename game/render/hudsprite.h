// Flat HUD pictures cut from an object type's model: one textured triangle of the type's first model
// whose texture rectangle is stretched over a screen-aligned rectangle, written as two packets at the
// near end of the ordering table.
#pragma once

#include <cstdint>

struct ObjectDef;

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

// The sprite's picture (polygon 2 x frame of the type's first model) centred on screen pixel (x, y).
// Draws nothing for a null type, a frame beyond the model's polygons or under 208 bytes of buffer room.
void drawModelSprite(int32_t x, int32_t y, const HudSprite* sprite, const ObjectDef* objectDef);
// At the sprite's own x (low 23 bits, sign-extended) and y (240-line units scaled to the screen).
void drawHudIcon(const HudSprite* sprite, const ObjectDef* objectDef);
// drawHudIcon with the type of the sprite's SpawnTable row.
void drawHudIconByIndex(const HudSprite* sprite);
// At screen (x, y) with the type of the sprite's SpawnTable row.
void drawHudIconAt(int32_t x, int32_t y, const HudSprite* sprite);
