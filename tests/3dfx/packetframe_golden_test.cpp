// A golden frame: an ordering table holding every packet kind, drawn by the software board.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/sinetable.h"
#include "platform/glide/glide.h"
#include "platform/headless/framecapture.h"
#include "support/golden.h"
#include "support/packetbytes.h"
#include "tools/lib/texturewriter.h"

namespace {

// Reviewed by eye against tests/golden/render/every_packet_kind.png. Regenerate both with
// VUZ_UPDATE_GOLDEN=1 only after looking at the new picture.
constexpr const char* kGoldenHash = "b3806f16f78feb6a";

// The packet helpers run u and v from 0 to 255 over a whole texture, whatever its side in texels.
constexpr int kSide = 32;
// Glide's own codes: level of detail 3 is 32 texels on the longer side and aspect 3 is 1 to 1, so
// both must agree with kSide.
constexpr int32_t kLod32 = 3, kSquare = 3;

// Samples the picture row by row from the top, x fastest. It takes a plain function pointer, so
// the lambdas passed to it cannot capture anything.
std::vector<Rgba> pixels(Rgba (*at)(int x, int y)) {
    std::vector<Rgba> p;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            p.push_back(at(x, y));
    return p;
}

// Texture 0: red and yellow checker. 1: a soft-edged green disc in ARGB 4-4-4-4. 2: RGB 3-3-2 stripes
// with black. 3: YIQ gradient. 4: a blue ring with black (keyed) centre and corners.
void loadTextures(const std::string& path) {
    // The order of the add calls gives each texture the number that buildScene puts in its
    // packets, so a new texture belongs at the end.
    TexturePackWriter pack;
    pack.add(makeTexture(GR_TEXFMT_RGB_565, kLod32, kLod32, kSquare, pixels([](int x, int y) {
                             return ((x / 8 + y / 8) & 1) ? Rgba{255, 0, 0, 255} : Rgba{255, 255, 0, 255};
                         })));
    pack.add(makeTexture(GR_TEXFMT_ARGB_4444, kLod32, kLod32, kSquare, pixels([](int x, int y) {
                             const double d = std::hypot(x - 15.5, y - 15.5);
                             // Alpha falls with the distance from the centre: 127 at d = 8, about
                             // 15 just inside the rim at d = 15, and 0 beyond it.
                             const int a = d > 15 ? 0 : int(255 * (1 - d / 16));
                             return Rgba{0, 255, 64, uint8_t(a)};
                         })));
    pack.add(makeTexture(GR_TEXFMT_RGB_332, kLod32, kLod32, kSquare, pixels([](int x, int) {
                             return (x / 4) & 1 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
                         })));
    pack.add(makeTexture(GR_TEXFMT_YIQ_422, kLod32, kLod32, kSquare, pixels([](int x, int y) {
                             return Rgba{uint8_t(x * 8), uint8_t(y * 8), uint8_t(255 - x * 8), 255};
                         })));
    pack.add(makeTexture(GR_TEXFMT_RGB_565, kLod32, kLod32, kSquare, pixels([](int x, int y) {
                             const double d = std::hypot(x - 15.5, y - 15.5);
                             return d > 8 && d < 15 ? Rgba{40, 80, 255, 255} : Rgba{0, 0, 0, 255};
                         })));
    const std::vector<uint8_t> file = pack.file();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this function only; the test itself goes on to its own check
    // of gTextureCount.
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    // Closing flushes the buffered bytes, so it has to come before the pack is read back by path.
    std::fclose(f);
    loadTexturePack(path.c_str());
}

// A right-angled triangle with its square corner at (x, y) and legs of s pixels. The texture word
// travels in the second corner's uv word; the other two carry 0 there.
PacketBytes flatTexTri(uint8_t code, uint8_t grey, uint16_t tex, int x, int y, int s) {
    PacketBytes p;
    p.cmd(grey, grey, grey, code)
        .xy(x, y)
        .uv(0, 0, 0)
        .xy(x + s, y)
        .uv(255, 0, tex)
        .xy(x, y + s)
        .uv(0, 255, 0);
    return p;
}

// The corners go left to right, top row then bottom row, not round the edge: x 130, y 110, s 90
// gives (130,110), (220,110), (130,200), (220,200).
PacketBytes flatTexQuad(uint8_t code, uint8_t grey, uint16_t tex, int x, int y, int s) {
    PacketBytes p;
    p.cmd(grey, grey, grey, code).xy(x, y).uv(0, 0, 0).xy(x + s, y).uv(255, 0, tex);
    p.xy(x, y + s).uv(0, 255, 0).xy(x + s, y + s).uv(255, 255, 0);
    return p;
}

// The first corner's colour shares the command word with the code, while the other two corners
// each have a colour word before their position.
PacketBytes gouraudTexTri(uint8_t code, uint16_t tex, const int16_t (&xy)[3][2], const uint8_t (&uv)[3][2]) {
    PacketBytes p;
    p.cmd(128, 128, 128, code).xy(xy[0][0], xy[0][1]).uv(uv[0][0], uv[0][1], 0);
    p.rgb(128, 40, 40).xy(xy[1][0], xy[1][1]).uv(uv[1][0], uv[1][1], tex);
    p.rgb(40, 40, 128).xy(xy[2][0], xy[2][1]).uv(uv[2][0], uv[2][1], 0);
    return p;
}

void buildScene(const PacketScene& s) {
    PrimBuffer* b = s.buffer;
    // The frame's clear rectangle of parity 1, folded to the top of the screen.
    fillRect(30, 40, 60, 0, 384, 512, 384).place(b, s.entry(3071));

    // The table is walked from entry 3071 downwards, so far is drawn before mid and near comes
    // last.
    const Addr32 far = s.entry(2000), mid = s.entry(1000), near = s.entry(10);
    // Row 1: flat triangle, flat quad, Gouraud triangle, line and polylines.
    flatPacket(0x20, 255, 128, 0, {{10, 10}, {110, 20}, {30, 100}}).place(b, mid);
    // The codes are built from bits: 0x20 is a flat triangle, 0x08 adds a fourth corner, 0x10
    // Gouraud colours, 0x04 a texture, 0x02 blending and 0x01 raw texels.
    flatPacket(0x28, 0, 160, 255, {{130, 10}, {230, 20}, {140, 100}, {220, 90}}).place(b, mid);
    PacketBytes gouraud;
    gouraud.cmd(255, 0, 0, 0x30).xy(250, 10).rgb(0, 255, 0).xy(350, 40).rgb(0, 0, 255).xy(270, 100);
    gouraud.place(b, mid);
    PacketBytes line, poly3, poly4;
    line.cmd(255, 255, 255, 0x40).xy(370, 10).xy(500, 30);
    // Each polyline has one more word after its last point: zero for three points, the end mark
    // for four.
    poly3.cmd(255, 255, 0, 0x48).xy(370, 40).xy(430, 70).xy(500, 40).word32(0);
    poly4.cmd(0, 255, 255, 0x4C)
        .xy(370, 100)
        .xy(410, 75)
        .xy(460, 100)
        .xy(500, 75)
        .word32(prim::kPolyline4EndMark);
    line.place(b, mid);
    poly3.place(b, mid);
    poly4.place(b, mid);

    // Row 2: textured flat triangle, raw keyed quad, Gouraud YIQ triangle, perspective triangle.
    flatTexTri(0x24, 128, 0, 10, 110, 90).place(b, mid);
    // Raw texels ignore the packet's colour, so the grey of 20 would show as a much darker ring if
    // the raw bit were lost.
    flatTexQuad(0x2D, 20, 4, 130, 110, 90).place(b, mid);
    gouraudTexTri(0x34, 3, {{250, 110}, {350, 110}, {250, 200}}, {{0, 0}, {255, 0}, {0, 255}}).place(b, mid);
    PacketBytes persp =
        gouraudTexTri(0xB4, 0, {{370, 200}, {500, 200}, {435, 110}}, {{0, 255}, {255, 255}, {128, 0}});
    // Code 0xB4 is 0x34 with 0x80 added, and these halves follow its corners: three values, the
    // apex's eight times the others, and a zero that fills the second word.
    persp.half(200).half(200).half(1600).half(0);
    persp.place(b, mid);

    // Row 3: the four blend modes over a striped background, then textured semi-transparency.
    for (int i = 0; i < 4; ++i) {
        // Each strip is 30 pixels wide and the blended quad starts 10 pixels into it, so for i = 0
        // the quad covers the strip from x 20 to 40 and the bare clear colour from 40 to 60. The
        // casts are needed because a braced list does not narrow int to int16_t.
        flatPacket(0x28, 200, 200, 200,
                   {{int16_t(10 + 60 * i), 215},
                    {int16_t(40 + 60 * i), 215},
                    {int16_t(10 + 60 * i), 295},
                    {int16_t(40 + 60 * i), 295}})
            .place(b, far);
        addBlendQuad(int16_t(20 + 60 * i), 220, int16_t(60 + 60 * i), 220, int16_t(20 + 60 * i), 290,
                     int16_t(60 + 60 * i), 290, 200, 60, 60, uint32_t(i), b, mid);
    }
    // Its 240 pixels hold the three 80-pixel quads below side by side, from x 260 to 500.
    flatPacket(0x28, 90, 90, 200, {{260, 210}, {500, 210}, {260, 300}, {500, 300}}).place(b, far);
    flatTexQuad(0x2E, 128, prim::texWord(1, 3), 260, 210, 80).place(b, mid); // alpha texture, mode 3
    flatTexQuad(0x2E, 128, prim::texWord(1, 0), 340, 210, 80).place(b, mid); // alpha texture, mode 0
    flatTexQuad(0x2C, 128, 2, 420, 210, 80).place(b, mid);                   // RGB 3-3-2, black shows

    // Row 4: quad outline, a draw-mode word alone, a folded rectangle, a Gouraud-textured alpha disc.
    addLinePacket(10, 310, 110, 310, 10, 370, 110, 370, 255, 0, 255, b, mid);
    PacketBytes word;
    word.drawMode(1);
    word.place(b, mid);
    // The y of 694 lies in the second screen-high page; folding takes off 384 and puts the
    // rectangle at y 310, level with the outline beside it.
    fillRect(255, 200, 0, 130, 384 + 310, 60, 60).place(b, mid);
    gouraudTexTri(0x34, 1, {{220, 310}, {300, 310}, {220, 380}}, {{0, 0}, {255, 0}, {0, 255}}).place(b, mid);

    // The circle wipe, last of all: it covers the corners.
    gGameState->tint[0] = 60;
    gGameState->tint[1] = 0;
    gGameState->tint[2] = 80;
    // The wipe is passed no colour, so the tint has to be set before this call.
    buildIrisWipe(160, b, near);
}

TEST(PacketFrameGolden, EveryPacketKind) {
    glideReset();
    packetTranslatorReset();
    PacketScene s(256 * 1024);
    buildSineTable();
    // The window must be open before the start state is set and textures are loaded. It has two
    // colour buffers and no auxiliary one, and its size matches the scene's 512 by 384 clear.
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    setGlideStartState();
    const std::string pack = (std::filesystem::temp_directory_path() / "vuz_packetframe_golden.vfx").string();
    loadTextures(pack);
    // Removed before the next assertion, so that a failure there leaves no file behind.
    std::filesystem::remove(pack);
    ASSERT_EQ(gTextureCount, 5u);

    buildScene(s);
    // Starts at the entry that holds the clear rectangle, so the clear comes before everything
    // else.
    drawOrderingTable(s.entry(3071));
    grBufferSwap(0);

    expectGoldenFrame("every_packet_kind", kGoldenHash);
    glideReset();
}

} // namespace
