// HUD pictures and the big font for level images: sprite types (a model whose polygons 2f and 2f + 1
// carry the texture rectangle of sprite frame f, with the frame's other pictures as a UV animation),
// a small picture sheet for the HUD counters, and a "fonts___" type whose letters are 3D models built
// from 8 x 8 glyph bitmaps.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"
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

// The HUD picture sheet: a 128 x 128 rgb565 texture of 8 x 8 cells of 16 x 16 texels (cell n at column
// n % 8, row n / 8), each with an 8 x 8 picture in its middle, 0 (keyed out) around the pictures.
enum HudCell : int {
    HUD_CELL_DIGIT0 = 0, // 0..9 the digits
    HUD_CELL_HEART = 10,
    HUD_CELL_HEART_EMPTY = 11,
    HUD_CELL_LIVES = 12,
    HUD_CELL_GEM_A = 13, // 13, 14, 15: the three collectibles
    HUD_CELL_CLOCK = 16,
    // The remotes: filled (found) and in outline (still to find).
    HUD_CELL_REMOTE_RED = 17,
    HUD_CELL_REMOTE_RED_EMPTY = 18,
    HUD_CELL_REMOTE_SILVER = 19,
    HUD_CELL_REMOTE_SILVER_EMPTY = 20,
    HUD_CELL_REMOTE_GOLD = 21,
    HUD_CELL_REMOTE_GOLD_EMPTY = 22,
    HUD_CELL_POINTER_RIGHT = 23,
    HUD_CELL_POINTER_LEFT = 24,
    HUD_CELL_CAMERA_LOOK = 25, // 25..28: the camera modes LOOK, manual, semi-automatic, automatic
    HUD_CELL_CAMERA_MANUAL = 26,
    HUD_CELL_CAMERA_SEMI = 27,
    HUD_CELL_CAMERA_AUTO = 28,
    HUD_CELL_CHANNEL0 = 29, // 29..44: the channel pictures, one a channel index 1..16
    HUD_CHANNEL_PICTURES = 16,
    // The clock again, the top of a picture twice as tall whose lower half (reaching into cell 56, kept
    // blank) is empty: the bonus timer's clock stands so low that only its upper half is on the screen.
    HUD_CELL_CLOCK_TALL = 48,
    HUD_CELLS = 49,
};
TextureSpec hudSheetTexture();
UvRect hudCell(int cell);
UvRect hudTallCell(int cell); // the cell and the one below it
// A cell's picture as a texture rectangle, and the cell a rectangle of the sheet shows (by its top-left
// corner; -1 when it is no cell's).
int hudCellAt(uint8_t u, uint8_t v);

// The model of a sprite type: its frames, all on texture `texture`. Returns the model's offset.
uint32_t placeSpriteModel(ImageWriter& w, uint16_t texture, const std::vector<SpriteFrameSpec>& frames);

// The model of the HUD's own type "hud_____" on the sheet (texture `texture`): frame 0 the digits (the
// time chooses the digit), 1 the hit point (time 0 full, 1 empty), 2 the lives picture.
uint32_t placeHudModel(ImageWriter& w, uint16_t texture);
// The HUD's types on the sheet (texture `texture`): "hud_____", "cola____", "colb____", "colc____"
// (the collectibles) and "btimer__" (the clock). Offsets of the five ObjectDefs in that order.
struct HudTypes {
    uint32_t hud, collect[3], btimer;
};
HudTypes placeHudTypes(ImageWriter& w, uint16_t texture);

// The camera-mode icons ("cammode_"): frames 0 LOOK, 1 manual, 2 semi-automatic, 3 automatic.
uint32_t placeCameraModeModel(ImageWriter& w, uint16_t texture);
// The map's icons ("mapicon_"), by frame: 0 a red remote found, 1 the gold remote still to win, 2 a red
// remote still to find, 3 a silver remote found, 4 one still to find, 5 the gold remote won, 6 a pointer
// to the right, 7 one to the left, 8 the lives picture, 9 a gold remote, 10 a hit point, 11 a silver
// remote, 12 the channel pictures (time t shows channel index t + 1), 13 a red remote.
uint32_t placeMapIconModel(ImageWriter& w, uint16_t texture);

// A picture box: a cube of `half` each way whose six faces show the sheet's cell `cell` upright (as one
// segment, polygon 0 on its -y face), so that a HUD sprite of the type's frame 0 shows the picture too.
ModelSpec pictureBoxSpec(int16_t half, int cell, uint16_t texture);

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
