// HUD pictures and the big font for level images: sprite types (a model whose polygons 2f and 2f + 1
// carry the texture rectangle of sprite frame f, with the frame's other pictures as a UV animation),
// a small picture sheet for the HUD counters, and a "fonts___" type whose letters are 3D models built
// from 8 x 8 glyph bitmaps.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/lib/imagewriter.h"
#include "tools/lib/texturewriter.h"

// A texture rectangle in the packet's u, v bytes (0..255 across the texture), corners inclusive.
struct UvRect {
    uint8_t u0, v0, u1, v1;
};

// One sprite frame: its pictures, chosen by the sprite's time / period (modulo their count).
struct SpriteFrameSpec {
    std::vector<UvRect> pictures;
    uint32_t period = 1;
};

// A type named `name` (8 characters) whose first model holds the frames, all on texture `texture`.
uint32_t placeSpriteType(ImageWriter& w, std::string_view name, uint16_t texture,
                         const std::vector<SpriteFrameSpec>& frames);

// The HUD picture sheet: a 64 x 64 rgb565 texture of 8 x 8 cells of 8 x 8 texels (cell n at column
// n % 8, row n / 8), with 0 (keyed out) around the pictures.
enum HudCell : int {
    HUD_CELL_DIGIT0 = 0, // 0..9 the digits
    HUD_CELL_HEART = 10,
    HUD_CELL_HEART_EMPTY = 11,
    HUD_CELL_LIVES = 12,
    HUD_CELL_GEM_A = 13, // 13, 14, 15: the three collectibles
    HUD_CELL_CLOCK = 16,
    HUD_CELLS = 17,
};
TextureSpec hudSheetTexture();
UvRect hudCell(int cell);
// The cell a rectangle of the sheet shows (-1 when it is no cell's).
int hudCellAt(uint8_t u, uint8_t v);

// The HUD's types on the sheet (texture `texture`): "hud_____" (frame 0 the digits, 1 the hit point
// full and empty, 2 the lives picture), "cola____", "colb____", "colc____" (the collectibles) and
// "btimer__" (the clock). Offsets of the five ObjectDefs in that order.
struct HudTypes {
    uint32_t hud, collect[3], btimer;
};
HudTypes placeHudTypes(ImageWriter& w, uint16_t texture);

// The big font: a "fonts___" type with one model per glyph ('0'..'9', 'A'..'Z', '!', ',', '.'),
// each glyph pixel a box `units.across` model units wide and deep and `units.up` high (x across, z up,
// y depth), front faces toward -y; the glyph table (type data) and the model count at ObjectDef + 8.
// `glyphs` are 64 bitmaps for ' '..'_' (one byte a row, bit 7 leftmost) with the glyph in columns 1..5
// and rows 1..7, as the demo font's; that area is centred on the model's origin (an odd `up` leaves
// the half unit below it).
inline constexpr int kBigFontGlyphs = 39;
struct BigFontUnits {
    int16_t across, up;
    BigFontUnits(int16_t unit = 5) : across(unit), up(unit) {}
    BigFontUnits(int16_t acrossUnits, int16_t upUnits) : across(acrossUnits), up(upUnits) {}
};
uint32_t placeBigFontType(ImageWriter& w, const uint8_t (&glyphs)[64][8], uint32_t colour,
                          BigFontUnits units = {});
// The same letters and glyph table given to an ObjectDef a level writer has already laid out (a level's
// "fonts___" type, listed with its other types).
void setBigFontModels(ImageWriter& w, uint32_t def, const uint8_t (&glyphs)[64][8], uint32_t colour,
                      BigFontUnits units = {});
