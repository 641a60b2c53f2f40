/*
 * Feeds hand-built drawing packets to the packet translator and checks the Glide calls it makes,
 * the vertices it leaves behind and, in two tests, the pixels. A test places packets in the
 * scene's ordering table, walks the table and usually filters the recorded trace by call name. The
 * fixture's setup resets Glide and the translator and installs seven texture entries. Its fresh()
 * replaces only the scene and the textures, so translator state such as the draw mode carries
 * over; a case that must start clean calls SetUp() again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/3dfx/packetdraw.h"
#include "game/core/levelfile.h"
#include "game/render/primpacket.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"
#include "support/packetbytes.h"

namespace {

using Trace = std::vector<std::string>;

// Texture format numbers for makeTextureRecord. They reappear as the last value in a grTexSource
// trace: {8,8,3,10} is a kRgb565 texture, {8,8,3,12} a kArgb4444 one.
constexpr int32_t kRgb332 = 0, kYiq = 1, kArgb4444 = 12, kRgb565 = 10;

// A textured triangle in one flat colour. The texture word travels with the second point, so the
// other two carry 0. The size moves only the screen corners; the texel coordinates stay at 0 and
// 255.
PacketBytes texTri(uint8_t code, uint8_t grey, uint16_t tex, int16_t size = 16) {
    PacketBytes p;
    p.cmd(grey, grey, grey, code).xy(0, 0).uv(0, 0, 0).xy(size, 0).uv(255, 0, tex).xy(0, size).uv(0, 255, 0);
    return p;
}

// A textured triangle with a colour per point, the first one in the command word. The colours and
// texel coordinates differ from point to point, so that mixing up two vertices shows in the
// checks.
PacketBytes gouraudTexTri(uint8_t code, uint16_t tex) {
    PacketBytes p;
    p.cmd(128, 64, 200, code).xy(0, 0).uv(16, 32, 0);
    p.rgb(0, 255, 10).xy(100, 0).uv(48, 64, tex);
    p.rgb(1, 2, 3).xy(0, 100).uv(80, 96, 0);
    return p;
}

// Carries no draw mode of its own, so it is blended in whichever mode the translator holds at that
// moment.
PacketBytes untexturedSemiTri(uint8_t r) {
    return flatPacket(0x22, r, 0, 0, {{0, 0}, {8, 0}, {0, 8}});
}

class Translator : public ::testing::Test {
  protected:
    // Tests also call this between their cases, when a case must not inherit the translator state
    // that fresh() leaves alone.
    void SetUp() override {
        glideReset();
        packetTranslatorReset();
        fresh();
        glideTraceEnable(true);
    }

    // A new scene (arena, ordering table, buffer) with its texture table.
    void fresh() {
        s = PacketScene();
        // Texture records 0..6; entry 4 is empty. Record i starts at texture memory 0x1000 x i.
        const int32_t formats[7] = {kRgb565, kArgb4444, kRgb332, kYiq, 0, kRgb565, kRgb565};
        // The position in this list is the index used in a texture word, and address 0 marks the
        // empty entry.
        std::vector<Addr32> records;
        for (int i = 0; i < 7; ++i)
            records.push_back(
                i == 4 ? 0 : makeTextureRecord(formats[i], 0x1000 * i, GR_LOD_1, GR_ASPECT_1x1, {0, 0}));
        installTextureTable(records);
    }

    // Walks the table and returns the calls made, without the walk's own NCC selection.
    Trace walk() {
        // Drops the calls made during setup or by an earlier walk, so the result covers this walk
        // alone.
        glideTraceClear();
        drawOrderingTable(s.entry(3071));
        Trace t = glideTrace();
        EXPECT_FALSE(t.empty());
        // EXPECT_FALSE records a failure but does not stop, so front() on an empty trace has to be
        // guarded against.
        if (!t.empty()) {
            EXPECT_EQ(t.front(), "grTexNCCTable(0,0)");
            t.erase(t.begin());
        }
        return t;
    }

    // Packets are placed at entry 0 in reverse, so they are drawn in the order given.
    void place(const std::vector<PacketBytes>& packets) {
        // Each packet is linked in ahead of those already at the entry, so the last one placed is
        // drawn first.
        for (auto it = packets.rbegin(); it != packets.rend(); ++it)
            it->place(s.buffer, s.entry(0));
    }

    // Keeps the lines that begin with the call's name. The added bracket makes the match exact, so
    // a longer name with the same beginning is not counted.
    static Trace only(const Trace& t, const std::string& call) {
        Trace out;
        for (const auto& line : t)
            if (line.rfind(call + "(", 0) == 0) out.push_back(line);
        return out;
    }

    PacketScene s;
};

TEST_F(Translator, EmptyTableDrawsNothing) {
    // walk() has already removed the table selection, so even a lone blend or combine call would
    // fail here: state is set for packets, not for the walk.
    EXPECT_TRUE(walk().empty());
}

TEST_F(Translator, FlatTriangleCallSequence) {
    place({flatPacket(0x20, 10, 20, 30, {{0, 0}, {8, 0}, {0, 8}})});
    EXPECT_EQ(walk(), (Trace{"grAlphaCombine(1,0,1,2,0)", "grAlphaBlendFunction(4,0,0,0)",
                             "grConstantColorValue4(255,10,20,30)", "guColorCombineFunction(3)",
                             "grDrawTriangle()"}));
    // The vertices keep their values after the walk, so they can be checked for the last packet
    // drawn.
    EXPECT_EQ(packetVertex(1).x, 8.0f);
    EXPECT_EQ(packetVertex(2).y, 8.0f);
}

TEST_F(Translator, BlendAndColourCombineOnlyOnChangeWithinOneWalk) {
    const auto tri = flatPacket(0x20, 1, 2, 3, {{0, 0}, {8, 0}, {0, 8}});
    // Opaque, opaque, semi-transparent, opaque: the second triangle finds its blend already set,
    // which leaves three blend calls for four packets.
    place({tri, tri, untexturedSemiTri(5), tri});
    const Trace t = walk();
    EXPECT_EQ(only(t, "grAlphaBlendFunction"),
              (Trace{"grAlphaBlendFunction(4,0,0,0)", "grAlphaBlendFunction(1,1,4,0)",
                     "grAlphaBlendFunction(4,0,0,0)"}));
    EXPECT_EQ(only(t, "guColorCombineFunction").size(), 1u); // every packet has base 0x20
    EXPECT_EQ(only(t, "grAlphaCombine").size(), 4u);         // issued for every packet
    // The next walk starts with empty caches.
    EXPECT_EQ(only(walk(), "grAlphaBlendFunction").size(), 3u);
}

TEST_F(Translator, UntexturedSemiModesPickBlendRowsAndAlpha) {
    // Each case draws two packets in the given modes. A repeated mode needs one blend call, but
    // the constant colour is sent for both packets. Its alpha is 128 in mode 0, 64 in mode 3 and
    // 255 in modes 1 and 2.
    const struct {
        uint32_t first, second;
        Trace blends;
        Trace colours;
    } cases[] = {
        {1,
         0,
         {"grAlphaBlendFunction(4,4,0,0)", "grAlphaBlendFunction(1,1,4,0)"},
         {"grConstantColorValue4(255,9,0,0)", "grConstantColorValue4(128,9,0,0)"}},
        // Rows 7 and 9 have the same values, yet each is its own setting.
        {1,
         3,
         {"grAlphaBlendFunction(4,4,0,0)", "grAlphaBlendFunction(4,4,0,0)"},
         {"grConstantColorValue4(255,9,0,0)", "grConstantColorValue4(64,9,0,0)"}},
        {2,
         2,
         {"grAlphaBlendFunction(0,6,0,0)"},
         {"grConstantColorValue4(255,9,0,0)", "grConstantColorValue4(255,9,0,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        // Keeping the translator state does no harm here, since both packets bring their own draw
        // mode.
        fresh();
        PacketBytes a, b;
        a.drawMode(c.first).cmd(9, 0, 0, 0x22).xy(0, 0).xy(8, 0).xy(0, 8);
        b.drawMode(c.second).cmd(9, 0, 0, 0x22).xy(0, 0).xy(8, 0).xy(0, 8);
        // 8 bytes of header, 4 for the mode word, 4 for the command and three points of 4 bytes
        // each make 28.
        EXPECT_EQ(a.size(), 28u); // the word counts in the size; the command word is at offset 12
        place({a, b});
        const Trace t = walk();
        EXPECT_EQ(only(t, "grAlphaBlendFunction"), c.blends);
        EXPECT_EQ(only(t, "grConstantColorValue4"), c.colours);
    }
}

TEST_F(Translator, DrawModePersistsAcrossPacketsAndWalks) {
    PacketBytes word;
    word.drawMode(2);
    EXPECT_EQ(word.size(), 12u);
    place({word});
    EXPECT_TRUE(walk().empty()); // the word alone draws nothing
    EXPECT_EQ(packetCurrentDrawMode(), 2u);

    // Only the scene is replaced. Mode 2 from the walk above is still in force, and the next
    // packet, which names no mode, must be blended with it.
    fresh();
    place({untexturedSemiTri(1)});
    EXPECT_EQ(only(walk(), "grAlphaBlendFunction"), (Trace{"grAlphaBlendFunction(0,6,0,0)"}));

    // A semi-transparent textured packet sets the mode from its texture word.
    fresh();
    // Both packets are drawn in mode 3, but the textured and the untextured one take different
    // blend rows.
    place({texTri(0x26, 128, prim::texWord(0, 3)), untexturedSemiTri(1)});
    EXPECT_EQ(only(walk(), "grAlphaBlendFunction"),
              (Trace{"grAlphaBlendFunction(1,4,0,0)", "grAlphaBlendFunction(4,4,0,0)"}));
    EXPECT_EQ(packetCurrentDrawMode(), 3u);
}

TEST_F(Translator, TextureWordSelectsTextureAndMode) {
    place({texTri(0x26, 128, prim::texWord(5, 3))}); // bits 14-15 both set, index 5
    const Trace t = walk();
    // Record 5 starts at 0x5000, which the trace shows as 20480. The mode bits must not leak into
    // the index, nor the index into the mode.
    EXPECT_EQ(only(t, "grTexSource"), (Trace{"grTexSource(0,20480,3,{8,8,3,10})"}));
    EXPECT_EQ(only(t, "grAlphaBlendFunction"), (Trace{"grAlphaBlendFunction(1,4,0,0)"}));
    EXPECT_EQ(only(t, "grConstantColorValue4"), (Trace{"grConstantColorValue4(64,255,255,255)"}));
}

TEST_F(Translator, TexturedBlendRowsByModeAndFormat) {
    // Code 0x24 is drawn opaque whatever its mode, 0x26 semi-transparent by its mode. keyOff marks
    // the textures drawn without colour keying: texture 1 has alpha and texture 2 is kRgb332,
    // while texture 0 stays keyed.
    const struct {
        uint8_t code;
        uint32_t texture, mode;
        const char* alphaCombine;
        const char* blend;
        float alpha;
        bool keyOff;
    } cases[] = {
        {0x24, 0, 0, "grAlphaCombine(1,0,1,2,0)", "grAlphaBlendFunction(1,5,4,0)", 255, false},
        {0x26, 0, 0, "grAlphaCombine(1,0,1,2,0)", "grAlphaBlendFunction(1,4,4,0)", 128, false},
        {0x26, 0, 1, "grAlphaCombine(1,0,1,2,0)", "grAlphaBlendFunction(1,4,4,0)", 255, false},
        {0x26, 0, 2, "grAlphaCombine(1,0,1,2,0)", "grAlphaBlendFunction(0,6,0,0)", 255, false},
        // An alpha texture in modes 0 and 1 is drawn as textured opaque, without colour keying.
        {0x26, 1, 1, "grAlphaCombine(3,4,1,2,0)", "grAlphaBlendFunction(1,5,4,0)", 255, true},
        {0x26, 1, 0, "grAlphaCombine(3,4,1,2,0)", "grAlphaBlendFunction(1,5,4,0)", 255, true},
        {0x26, 1, 3, "grAlphaCombine(3,4,1,2,0)", "grAlphaBlendFunction(1,4,0,0)", 64, true},
        {0x24, 2, 0, "grAlphaCombine(1,0,1,2,0)", "grAlphaBlendFunction(1,5,4,0)", 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " texture " << c.texture << " mode " << c.mode);
        // A full setup, because grChromakeyMode(0) is expected only as a change: each case has to
        // begin with keying on, whatever the one before it did.
        SetUp();
        place({texTri(c.code, 128, prim::texWord(c.texture, c.mode))});
        const Trace t = walk();
        EXPECT_EQ(only(t, "grAlphaCombine"), Trace{c.alphaCombine});
        EXPECT_EQ(only(t, "grAlphaBlendFunction"), Trace{c.blend});
        EXPECT_EQ(only(t, "grConstantColorValue4"),
                  Trace{"grConstantColorValue4(" + std::to_string(int(c.alpha)) + ",255,255,255)"});
        EXPECT_EQ(only(t, "grChromakeyMode"), c.keyOff ? Trace{"grChromakeyMode(0)"} : Trace{});
    }
}

TEST_F(Translator, ChromaKeySwitchesOnlyOnChange) {
    // Texture 2 turns keying off, texture 1 finds it off already and texture 0 turns it on again.
    // The untextured triangle leaves it alone, so four packets give two calls.
    place({texTri(0x24, 128, prim::texWord(2, 0)), texTri(0x24, 128, prim::texWord(1, 0)),
           texTri(0x24, 128, prim::texWord(0, 0)), flatPacket(0x20, 1, 1, 1, {{0, 0}, {1, 0}, {0, 1}})});
    EXPECT_EQ(only(walk(), "grChromakeyMode"), (Trace{"grChromakeyMode(0)", "grChromakeyMode(1)"}));
}

TEST_F(Translator, RawFlagAndGreyHalfGiveFullBrightness) {
    // The grey is doubled and capped at 255: 128 and 200 both give 255, and 64 gives 128. Code
    // 0x25 has the raw flag, so its grey of 7 is ignored and full brightness is used.
    place({texTri(0x24, 128, 0), texTri(0x25, 7, 0), texTri(0x24, 64, 0), texTri(0x24, 200, 0)});
    EXPECT_EQ(only(walk(), "grConstantColorValue4"),
              (Trace{"grConstantColorValue4(255,255,255,255)", "grConstantColorValue4(255,255,255,255)",
                     "grConstantColorValue4(255,128,128,128)", "grConstantColorValue4(255,255,255,255)"}));
}

TEST_F(Translator, TexturedTriangleSourcesItsTextureEveryTime) {
    // Texture 3 is the YIQ one and is used twice, texture 0 once. That makes two table downloads
    // but three texture sources, while the colour combine is set only once.
    place({texTri(0x24, 128, 3), texTri(0x24, 128, 3), texTri(0x24, 128, 0)});
    const Trace t = walk();
    // The YIQ texture downloads its NCC table before each use; no cache.
    EXPECT_EQ(only(t, "grTexDownloadTable"), (Trace{"grTexDownloadTable(0,0)", "grTexDownloadTable(0,0)"}));
    EXPECT_EQ(only(t, "grTexSource").size(), 3u);
    EXPECT_EQ(only(t, "guColorCombineFunction"), (Trace{"guColorCombineFunction(7)"}));
    EXPECT_EQ(only(t, "grDrawTriangle").size(), 3u);
    // s/w and t/w are the texel coordinates over 16, 1/w is 1/16.
    EXPECT_EQ(packetVertex(1).tmuvtx[0].sow, 255.0f / 16);
    EXPECT_EQ(packetVertex(2).tmuvtx[0].tow, 255.0f / 16);
    EXPECT_EQ(packetVertex(0).oow, 1.0f / 16);
}

TEST_F(Translator, EmptyOrMissingTextureEntryDrawsNothing) {
    // Index 4 is the empty entry, 7 is the first past the table and 0x3FFF is the largest that
    // fits below the mode bits.
    place({texTri(0x24, 128, 4), texTri(0x24, 128, 7), texTri(0x24, 128, 0x3FFF)});
    const Trace t = walk();
    EXPECT_TRUE(only(t, "grTexSource").empty());
    EXPECT_TRUE(only(t, "grDrawTriangle").empty());
    // The alpha combine is still issued for each packet, although none of them is drawn.
    EXPECT_EQ(only(t, "grAlphaCombine").size(), 3u);
}

TEST_F(Translator, TextureWithoutTextureMemoryDrawsNothing) {
    // Replaces the fixture's table. The second record is an ordinary one, which shows that
    // skipping the first packet does not stop the walk.
    installTextureTable(
        {makeTextureRecord(kRgb565, texrec::kNoTextureMemory, GR_LOD_1, GR_ASPECT_1x1, {0, 0}),
         makeTextureRecord(kRgb565, 0x2000, GR_LOD_1, GR_ASPECT_1x1, {0, 0})});
    place({texTri(0x24, 128, 0), texTri(0x24, 128, 1)});
    const Trace t = walk();
    EXPECT_EQ(only(t, "grTexSource").size(), 1u);
    EXPECT_EQ(only(t, "grDrawTriangle").size(), 1u);
}

TEST_F(Translator, ExtentLimitIs2048) {
    // The limit applies to the spread between points, not to the coordinates: -1024 to 1024 is
    // 2048 and is drawn, -1025 to 1024 is 2049 and is dropped. The fourth point of a quad counts
    // as well, and so do both sides of a rectangle.
    const struct {
        PacketBytes packet;
        bool drawn;
    } cases[] = {
        {flatPacket(0x20, 1, 1, 1, {{0, 0}, {2048, 0}, {0, 8}}), true},
        {flatPacket(0x20, 1, 1, 1, {{0, 0}, {2049, 0}, {0, 8}}), false},
        {flatPacket(0x20, 1, 1, 1, {{-1025, 0}, {1024, 0}, {0, 8}}), false},
        {flatPacket(0x20, 1, 1, 1, {{0, -1024}, {0, 1024}, {5, 0}}), true},
        {flatPacket(0x28, 1, 1, 1, {{0, 0}, {1, 0}, {0, 1}, {0, 2049}}), false},
        {fillRect(1, 1, 1, 0, 0, 2048, 2048), true},
        {fillRect(1, 1, 1, 0, 0, 2049, 10), false},
        {fillRect(1, 1, 1, 0, 0, 10, 2049), false},
    };
    for (const auto& c : cases) {
        fresh();
        place({c.packet});
        const Trace t = walk();
        // Either call counts as drawing, so the test does not depend on which one a shape uses.
        const size_t draws =
            only(t, "grDrawTriangle").size() + only(t, "grDrawPlanarPolygonVertexList").size();
        EXPECT_EQ(draws != 0, c.drawn) << testing::PrintToString(t);
    }
}

TEST_F(Translator, RectangleBelowTheFirstScreenFoldsToTheTop) {
    // The address is kept because the translator changes the packet itself: y is 384, exactly one
    // screen height down, and must become 0 in the packet's own bytes at offset 14.
    const Addr32 rect = fillRect(4, 5, 6, 10, 384, 100, 50).place(s.buffer, s.entry(3071));
    const Trace t = walk();
    EXPECT_EQ(rd16(ptr32<uint8_t>(rect, 20) + 14), 0u); // written back
    EXPECT_EQ(only(t, "grDrawTriangle").size(), 2u);
    EXPECT_EQ(only(t, "grConstantColorValue4"), (Trace{"grConstantColorValue4(255,4,5,6)"}));
    // Corners (x, y), (x + w, y), (x + w, y + h), (x, y + h); the second triangle is c0, c2, c3.
    EXPECT_EQ(packetVertex(0).y, 0.0f);
    // x is 10 + 100; the bottom edge below is 0 + 50, computed from the folded y and not from 384.
    EXPECT_EQ(packetVertex(2).x, 110.0f);
    EXPECT_EQ(packetVertex(2).y, 50.0f);
    EXPECT_EQ(packetVertex(3).x, 10.0f);
    // Drawn again (next frame of the same parity), it stays at 0.
    walk();
    // The stored y is now 0 and no longer past the first screen, so a second walk must not
    // subtract again.
    EXPECT_EQ(rd16(ptr32<uint8_t>(rect, 20) + 14), 0u);
}

TEST_F(Translator, LinesAndPolylines) {
    PacketBytes line, poly3, poly4;
    line.cmd(1, 2, 3, 0x40).xy(0, 0).xy(10, 10);
    // Both polylines carry a closing word after their points: 0 for this one, kPolyline4EndMark
    // for the 4-point one. A polyline of n points gives n - 1 lines.
    poly3.cmd(1, 2, 3, 0x48).xy(0, 0).xy(10, 10).xy(20, 0).word32(0);
    poly4.cmd(1, 2, 3, 0x4C).xy(0, 0).xy(10, 10).xy(20, 0).xy(30, 10).word32(prim::kPolyline4EndMark);
    const struct {
        PacketBytes packet;
        size_t lines;
    } cases[] = {{line, 1}, {poly3, 2}, {poly4, 3}};
    for (const auto& c : cases) {
        fresh();
        place({c.packet});
        const Trace t = walk();
        EXPECT_EQ(only(t, "grDrawLine").size(), c.lines);
        // Once per packet, not once per segment.
        EXPECT_EQ(only(t, "grAlphaCombine"), (Trace{"grAlphaCombine(1,0,1,2,0)"}));
        EXPECT_EQ(only(t, "guColorCombineFunction"), (Trace{"guColorCombineFunction(3)"}));
    }
    // The last segment of a 4-point polyline runs from point 2 to point 3.
    EXPECT_EQ(packetVertex(3).x, 30.0f);
}

TEST_F(Translator, GouraudColoursAsGivenOrDoubledWhenTextured) {
    PacketBytes g;
    // Untextured colours reach the vertices unchanged, so 128 stays 128 here.
    g.cmd(128, 64, 200, 0x30).xy(0, 0).rgb(0, 255, 10).xy(100, 0).rgb(1, 2, 3).xy(0, 100);
    place({g});
    Trace t = walk();
    EXPECT_EQ(only(t, "grAlphaCombine"), (Trace{"grAlphaCombine(1,0,0,2,0)"}));
    EXPECT_EQ(only(t, "guColorCombineFunction"), (Trace{"guColorCombineFunction(2)"}));
    EXPECT_EQ(packetVertex(0).r, 128.0f);
    EXPECT_EQ(packetVertex(1).g, 255.0f);

    SetUp();
    place({gouraudTexTri(0x35, 1)}); // the raw bit is not honoured; texture 1 is an alpha texture
    t = walk();
    EXPECT_EQ(only(t, "grAlphaCombine"), (Trace{"grAlphaCombine(3,4,1,0,0)"}));
    EXPECT_EQ(only(t, "guColorCombineFunction"), (Trace{"guColorCombineFunction(6)"}));
    EXPECT_EQ(only(t, "grTexSource"), (Trace{"grTexSource(0,4096,3,{8,8,3,12})"}));
    // Textured colours are doubled and capped at 255: 128 and 200 become 255, 64 becomes 128 and 3
    // becomes 6.
    EXPECT_EQ(packetVertex(0).r, 255.0f);
    EXPECT_EQ(packetVertex(0).g, 128.0f);
    EXPECT_EQ(packetVertex(0).b, 255.0f);
    EXPECT_EQ(packetVertex(2).b, 6.0f);
    EXPECT_EQ(packetVertex(1).tmuvtx[0].sow, 48.0f / 16);
}

TEST_F(Translator, DepthTexturedTriangleIsPerspectiveCorrectThenRestoresOneOverW) {
    PacketBytes d = gouraudTexTri(0xB4, 0);
    d.half(2).half(4).half(0).half(0); // depths 2, 4 and 0 (taken as 1)
    place({d});
    EXPECT_EQ(only(walk(), "grDrawTriangle").size(), 1u);
    // Although the depths differ, the vertices must be back at 1/16 after the draw: they are
    // reused, and a textured triangle without depths is expected to have that same value.
    EXPECT_EQ(packetVertex(0).oow, 1.0f / 16);
    EXPECT_EQ(packetVertex(1).oow, 1.0f / 16);
    EXPECT_EQ(packetVertex(2).oow, 1.0f / 16);
    EXPECT_EQ(packetVertex(0).tmuvtx[0].oow, 1.0f / 16);
}

// Depths of 32768 and 65535 (past the signed 16-bit range) give the far edge twice the depth of the
// near corner: along the top edge, the texel coordinate at screen fraction f is 255 f / (2 - f), not
// the affine 255 f.
TEST_F(Translator, DepthTexturedTriangleTakesDepthsUnsignedAndInterpolatesInPerspective) {
    // This test reads pixels, so it needs an open window; ASSERT ends it at once if there is none.
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    constexpr uint16_t kRed = 0xF800, kBlue = 0x001F;
    std::vector<uint8_t> texels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint16_t c = x < 16 ? kRed : kBlue; // left half red, right half blue
            // The low byte goes first, as 16-bit texels are stored little-endian.
            texels.push_back(uint8_t(c));
            texels.push_back(uint8_t(c >> 8));
        }
    const Addr32 record = makeTextureRecord(GR_TEXFMT_RGB_565, 0, GR_LOD_32, GR_ASPECT_1x1, texels);
    // The texels themselves must be in texture memory, at the address 0 named in the record. Tests
    // that only check the calls do without this.
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, ptr32<GrTexInfo>(record));
    installTextureTable({record});

    PacketBytes d;
    // Every colour is 128, which doubles to full brightness, so the texel colours reach the screen
    // unchanged and can be compared exactly.
    d.cmd(128, 128, 128, 0xB4).xy(0, 0).uv(0, 0, 0);
    d.rgb(128, 128, 128).xy(200, 0).uv(255, 0, 0);
    d.rgb(128, 128, 128).xy(0, 200).uv(0, 255, 0);
    // The first three values are the depths of the three points; the fourth only fills up the
    // word. Read as signed numbers they would be -32768 and -1, and the ratio of two would be
    // lost.
    d.half(32768).half(65535).half(65535).half(0);
    place({d});
    walk();

    auto pixel = [](int x, int y) { return glideBackBuffer()[y * glideScreenWidth() + x]; };
    // f = 0.3: u 45 (affine 76); f = 0.575: u 103 (affine 147, past the red half); f = 0.8: u 170.
    EXPECT_EQ(pixel(60, 1), kRed);
    // This pixel tells the two mappings apart. One texel covers 8 units of u, so 103 falls in
    // texel 12, which is red, whereas the affine 147 would fall in texel 18, which is blue.
    EXPECT_EQ(pixel(115, 1), kRed);
    EXPECT_EQ(pixel(160, 1), kBlue);
}

// The fog pair (an overlay in draw mode 2 over a textured triangle on the same points) drawn by the
// walk in one pass gives the pixels and the calls of its packets drawn one by one; so do the pairs the
// walk does not fuse (other points, a point between them, or the overlay last).
TEST_F(Translator, FogPairDrawsAsItsPacketsOneByOne) {
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    std::vector<uint8_t> texels;
    for (int i = 0; i < 32 * 32; ++i) {
        // The unsigned product wraps modulo 2^32, which scatters the colours, so that a texel
        // fetched from the wrong place is likely to show.
        const uint16_t c = uint16_t(i * 2654435761u >> 7);
        texels.push_back(i % 7 == 0 ? 0 : uint8_t(c)); // some black, keyed texels
        texels.push_back(i % 7 == 0 ? 0 : uint8_t(c >> 8));
    }
    const Addr32 record = makeTextureRecord(GR_TEXFMT_RGB_565, 0, GR_LOD_32, GR_ASPECT_1x1, texels);
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, ptr32<GrTexInfo>(record));
    installTextureTable({record});
    // Shading without texture, in draw mode 2. x shifts all three points, so an overlay and a
    // textured triangle lie on the same points exactly when they are given the same x.
    auto overlay = [](int16_t x) {
        PacketBytes o;
        o.drawMode(2).cmd(200, 150, 90, 0x32).xy(x, 10).rgb(40, 80, 250).xy(x + 90, 30);
        o.rgb(255, 255, 255).xy(x + 20, 120);
        return o;
    };
    // The texture word puts the translator in draw mode 1, which is why each overlay has to bring
    // its own mode 2.
    auto textured = [](int16_t x) {
        PacketBytes t;
        t.cmd(100, 128, 160, 0xB6).xy(x, 10).uv(0, 0, 0);
        t.rgb(128, 40, 250).xy(x + 90, 30).uv(200, 20, prim::texWord(0, 1));
        t.rgb(10, 128, 128).xy(x + 20, 120).uv(30, 220, 0);
        t.half(300).half(900).half(2000).half(0);
        return t;
    };
    // The last pair follows packets that are drawn singly, so it also checks that fusing works
    // again from the state they leave.
    const std::vector<PacketBytes> packets = {
        overlay(0),    textured(0),                         // fused
        overlay(100),  textured(104),                       // other points
        overlay(200),  untexturedSemiTri(9), textured(200), // a packet between
        textured(300), overlay(300),                        // overlay last
        overlay(400),  textured(400),                       // fused again
    };
    // Blending reads what is already on the screen. A varied background makes a wrong blend or
    // order visible where a flat one might hide it.
    std::vector<uint16_t> background(512 * 384);
    for (size_t i = 0; i < background.size(); ++i)
        background[i] = uint16_t(i * 40503u);
    auto fill = [&] {
        grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0, GR_LFB_SRC_FMT_565, 512, 384, 1024, background.data());
    };
    place(packets);
    fill();
    const Trace walked = walk();
    // Copied now, because the second pass draws over the same back buffer.
    const std::vector<uint16_t> fused(glideBackBuffer(), glideBackBuffer() + 512 * 384);

    // Both passes must start from the same pixels and from a freshly reset translator; otherwise
    // leftover caches or a leftover draw mode would change the calls of the second one.
    fill();
    packetTranslatorReset();
    glideTraceClear();
    // The walk makes this call itself, but drawPacket does not. It is made by hand here and then
    // removed from the trace, just as walk() removes its own.
    grTexNCCTable(GR_TMU0, GR_NCCTABLE_NCC0);
    // Follows the chain by hand. The entry holds only a link, so drawing starts at the packet
    // after it, and each next address is read from the packet just drawn.
    for (Addr32 at = rd32(ptr32<uint8_t>(s.entry(0), 8) + prim::kNext); at != prim::kEndOfChain;
         at = rd32(ptr32<uint8_t>(at, 8) + prim::kNext))
        drawPacket(at);
    Trace single = glideTrace();
    single.erase(single.begin());
    EXPECT_EQ(walked, single);
    const std::vector<uint16_t> one(glideBackBuffer(), glideBackBuffer() + 512 * 384);
    EXPECT_EQ(fused, one);
    // Two passes that drew nothing would also agree, so the picture must differ from the
    // background.
    EXPECT_NE(one, background);
}

} // namespace
