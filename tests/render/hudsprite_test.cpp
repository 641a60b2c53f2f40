/*
 * Checks how a HUD sprite becomes two textured triangles in the packet buffer: its position and
 * size, the picture chosen by frame and time, and the cases where nothing is drawn. The tests fill
 * a HudSprite and call one of three drawing functions, which differ in whether the type is found
 * by table row and whether the position is given in screen pixels. They then read the packets back
 * through the ordering table of a HudScene.
 */
#include "game/render/hudsprite.h"

#include <gtest/gtest.h>

#include "render/hud_fixture.h"

namespace {

using hudfix::Drawn;
using hudfix::HudScene;
using hudfix::spritesAt;

// A sprite of frame 0, the ten digits, so time is the digit shown. Scale 4096 is 1.0, and a width
// of 20 reaches 20 pixels to either side of the centre.
HudSprite digitSprite(int32_t time) {
    HudSprite s{};
    s.row = hudfix::kHudRow;
    s.frame = 0;
    s.time = time;
    s.x = 100;
    s.y = 50;
    s.scaleX = s.scaleY = 4096;
    s.width = s.height = 20;
    return s;
}

struct PlaceCase {
    // x is in pixels but y counts 240 lines; a negative scaleY turns the picture upside down.
    int32_t x, y, scaleX, scaleY, width, height;
    Drawn drawn;
};

TEST(HudSprite, PlacesAndSizesTheRectangle) {
    const PlaceCase cases[] = {
        // 40 pixels wide, 30 high, y from 240-line units: 50 x 384 / 240 = 80.
        {100, 50, 4096, 4096, 20, 20, {100, 80, 20, 15, 7}},
        // Upside down at half height: (20 x 384 x -2048) >> 21 rounds down to -8.
        {100, 50, 4096, -2048, 20, 20, {100, 80, 20, -8, 7}},
        // Twice the size of a 10 x 10 digit.
        {200, 0, 8192, 8192, 10, 10, {200, 0, 20, 15, 7}},
        // Only the low 23 bits of x count, sign-extended from bit 22.
        {int32_t(0x7F800000 | 300), 100, 4096, 4096, 20, 20, {300, 160, 20, 15, 7}},
        {0x7FFFFF, 100, 4096, 4096, 20, 20, {-1, 160, 20, 15, 7}},
    };
    for (const PlaceCase& c : cases) {
        // A new scene per row keeps entry 0 free of the sprites from the rows before.
        HudScene s;
        HudSprite sprite = digitSprite(7);
        sprite.x = c.x;
        sprite.y = c.y;
        sprite.scaleX = c.scaleX;
        sprite.scaleY = c.scaleY;
        sprite.width = c.width;
        sprite.height = c.height;
        drawHudIconByIndex(&sprite);
        EXPECT_EQ(spritesAt(s.table), std::vector<Drawn>{c.drawn}) << c.x << " " << c.scaleY;
    }
}

// The explicit position 60, 40 replaces the sprite's own 100, 50 and is not scaled: half extents
// 20 and 15 give corners from 40, 25 to 80, 55.
TEST(HudSprite, TwoRawTexturedTrianglesOverThePolygonsTextureRectangle) {
    HudScene s(3);
    const Addr32 start = s.buffer->cursor;
    const HudSprite sprite = digitSprite(3);
    drawHudIconAt(60, 40, &sprite); // screen pixels as given
    EXPECT_EQ(s.buffer->count, 2u);
    // Two packets of 36 bytes each; the cursor must move by exactly what was written.
    EXPECT_EQ(s.buffer->cursor, start + 72);
    const std::vector<Addr32> packets = hudfix::packetsAt(s.table, 0);
    ASSERT_EQ(packets.size(), 2u);
    const UvRect cell = hudCell(HUD_CELL_DIGIT0 + 3);
    // Met first: the second triangle (top-left, bottom-right, bottom-left); then the first (top-left,
    // top-right, bottom-right).
    const int32_t corners[2][3][4] = {
        {{40, 25, cell.u0, cell.v0}, {80, 55, cell.u1, cell.v1}, {40, 55, cell.u0, cell.v1}},
        {{40, 25, cell.u0, cell.v0}, {80, 25, cell.u1, cell.v0}, {80, 55, cell.u1, cell.v1}},
    };
    for (int i = 0; i < 2; ++i) {
        const uint8_t* p = ptr32<uint8_t>(packets[size_t(i)], 36);
        EXPECT_EQ(rd32(p), 36u);
        EXPECT_EQ(p[prim::kCode], 0x25);
        for (int k = 0; k < 3; ++k) {
            // Corners lie 8 bytes apart from byte 12: a packed screen position, then u and v as
            // bytes. The second corner's texture word therefore starts at byte 24 and its upper
            // half at 26.
            const uint8_t* v = p + 12 + 8 * k;
            EXPECT_EQ(screenX(rd32(v)), corners[i][k][0]) << i << k;
            EXPECT_EQ(screenY(rd32(v)), corners[i][k][1]) << i << k;
            EXPECT_EQ(v[4], corners[i][k][2]) << i << k;
            EXPECT_EQ(v[5], corners[i][k][3]) << i << k;
        }
        // The texture number rides in the second word's upper half, as in the polygon's block.
        EXPECT_EQ(rd16(p + 26), 3);
    }
}

// Time wraps round the pictures of a frame: with ten digits, 13 shows digit 3.
TEST(HudSprite, TheTimeChoosesThePictureOfAnAnimatedFrame) {
    const struct {
        int32_t frame, time, cell;
    } cases[] = {
        {0, 0, HUD_CELL_DIGIT0}, {0, 7, HUD_CELL_DIGIT0 + 7},  {0, 13, HUD_CELL_DIGIT0 + 3},
        {1, 0, HUD_CELL_HEART},  {1, 1, HUD_CELL_HEART_EMPTY}, {2, 5, HUD_CELL_LIVES},
    };
    HudScene s;
    for (const auto& c : cases) {
        // The scene is shared by all rows, so the last sprite has to be cleared for the count of 1
        // to hold.
        s.newFrame();
        HudSprite sprite = digitSprite(c.time);
        sprite.frame = c.frame;
        drawHudIconByIndex(&sprite);
        const std::vector<Drawn> d = spritesAt(s.table);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].cell, c.cell) << c.frame << " " << c.time;
    }
}

// The frame must be below half the polygon count, which is 3 for this type, so 2 is the last one
// drawn. The buffer needs more than 208 bytes left although a sprite takes 72; a refused sprite
// must leave the packet count at 0.
TEST(HudSprite, DrawsNothingWithoutATypeAFrameOrRoom) {
    struct Case {
        const char* what;
        int32_t row, frame;
        uint32_t room; // bytes left in the buffer
        bool drawn;
    } cases[] = {
        {"last frame", hudfix::kHudRow, 2, 4096, true},
        {"frame equal to half the polygons", hudfix::kHudRow, 3, 4096, false},
        {"negative frame", hudfix::kHudRow, -1, 4096, false},
        {"row without a type in this level", 0, 0, 4096, false},
        {"row past the table", 60, 0, 4096, false},
        {"209 bytes left", hudfix::kHudRow, 0, 209, true},
        {"208 bytes left", hudfix::kHudRow, 0, 208, false},
    };
    for (const Case& c : cases) {
        HudScene s;
        // Moves the end of the buffer to leave exactly the room the row asks for.
        s.buffer->end = s.buffer->cursor + c.room;
        HudSprite sprite = digitSprite(0);
        sprite.row = c.row;
        sprite.frame = c.frame;
        drawHudIconByIndex(&sprite);
        EXPECT_EQ(s.buffer->count, c.drawn ? 2u : 0u) << c.what;
        EXPECT_EQ(spritesAt(s.table).size(), c.drawn ? 1u : 0u) << c.what;
    }
}

TEST(HudSprite, LinksAtTheSpriteEntry) {
    HudScene s;
    const HudSprite sprite = digitSprite(1);
    // The entry is a global read when the sprite is drawn, so it must be set before the call and
    // put back to 0 after it.
    spriteOrderingEntry = 10;
    drawHudIcon(&sprite, s.def(s.types.hud));
    spriteOrderingEntry = 0;
    EXPECT_TRUE(spritesAt(s.table, 0).empty());
    EXPECT_EQ(spritesAt(s.table, 10).size(), 1u);
}

} // namespace
