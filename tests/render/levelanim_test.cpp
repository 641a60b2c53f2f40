// UV frames, texture flip-books downloaded to the board, vertex animation loops and blends, and the
// animation clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/camera/camerastate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/render/geometry.h"
#include "game/render/levelanim.h"
#include "game/render/matrixrecord.h"
#include "game/render/worldtree.h"
#include "platform/glide/board.h"
#include "platform/glide/glide.h"
#include "tools/lib/arenaimage.h"
#include "support/packetbytes.h"
#include "tools/lib/worldwriter.h"

namespace {

using glideboard::board;

// The 9s in the live block match no frame, so each value read back must have been put there by the
// step. With period 2 and three frames, time 5 gives 5 / 2 = 2, the third frame, and time 13 gives
// 6 % 3 = 0, the first.
TEST(AnimUVTableStep, FrameIsTimeOverPeriodWrappedByCount) {
    memPackInit();
    ImageWriter w;
    w.place(16);
    UVAnimSpec e;
    e.block = {9, 9, 9, 9};
    e.frames = {{{1, 1, 1, 1}}, {{2, 2, 2, 2}}, {{3, 3, 3, 3}}};
    e.period = 2;
    const uint32_t table = writeUVAnimTable(w, {e});
    const Addr32 image = loadImageInArena(w);
    // The word at table + 4 leads to the live block of four words that the step overwrites with
    // the chosen frame.
    const uint8_t* block = ptr32<uint8_t>(rd32(ptr32<uint8_t>(image + table + 4, 4)), 16);
    struct Case {
        uint32_t time, value;
    };
    // The time is unsigned here, yet 0xFFFFFFFF expects the first frame. That is what a signed -1
    // / 2 = 0 gives; unsigned division would give 2147483647 % 3 = 1 and the value 2.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{5, 3}, Case{6, 1}, Case{0xFFFFFFFF, 1}, Case{13, 1}}) {
        animUVTableStep(image + table, c.time);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rd32(block + 4 * k), c.value) << "time " << c.time;
    }
    animUVTableStep(0, 3); // no table: nothing happens
}

// Three 8 x 8 RGB 5-6-5 textures: 0 the target at texture memory 0, 1 and 2 the pages of the book.
struct FlipBook {
    static constexpr int32_t kLod8 = 5, kSquare = 3;
    // 128 bytes a texture and 16 bytes a row, the figures behind the row and offset sums in the
    // tests below.
    static constexpr uint32_t kBytes = 8 * 8 * 2;
    // The tests that look for a 0 byte where nothing was downloaded rely on the board's texture
    // memory being zero after this reset.
    FlipBook() {
        memPackInit();
        glideReset();
        std::vector<Addr32> records;
        for (int t = 0; t < 3; ++t) {
            // Texture t counts up from t x 100, wrapping at 256. Two textures therefore differ at
            // each byte, and a compare cannot pass on the wrong page.
            std::vector<uint8_t> texels(kBytes);
            for (uint32_t i = 0; i < kBytes; ++i)
                texels[i] = uint8_t(t * 100 + i);
            // The textures start at 0, 4096 and 8192 with 128 bytes each, so the target's texels
            // overlap neither page's.
            records.push_back(makeTextureRecord(GR_TEXFMT_RGB_565, t == 0 ? 0 : 4096 * t, kLod8, kSquare, texels));
            pages.push_back(texels);
        }
        installTextureTable(records);
    }
    // Builds the table and loads it into the arena, then keeps the address of the first flip-book
    // in entry, so that a test can read the last-frame words the step leaves there. Call it before
    // using entry.
    Addr32 load(const std::vector<TextureAnimSpec>& entries) {
        w.place(16);
        const uint32_t table = writeTextureAnimTable(w, entries);
        const Addr32 image = loadImageInArena(w);
        entry = rd32(ptr32<uint8_t>(image + table + 4, 4));
        return image + table;
    }
    // The offset applies to both sides, so this compares a page with the target at the same
    // position. A download that starts part way into its page needs a compare of its own.
    bool boardHolds(const std::vector<uint8_t>& texels, uint32_t from = 0, uint32_t bytes = kBytes) const {
        return std::memcmp(board().texMemory + from, texels.data() + from, bytes) == 0;
    }
    std::vector<std::vector<uint8_t>> pages;
    ImageWriter w;
    Addr32 entry = 0;
};

// With period 3 and two frames, time 5 gives 5 / 3 = 1, texture 2, and time 6 gives 2 % 2 = 0,
// back to texture 1.
TEST(AnimTextureTableStep, DownloadsThePageOfTheFrameEveryCall) {
    FlipBook f;
    TextureAnimSpec e;
    e.target = 0;
    e.period = 3;
    e.frames = {{1, 0}, {2, 0}};
    const Addr32 table = f.load({e});
    struct Case {
        uint32_t time;
        int page;
    };
    for (const Case c : {Case{0, 1}, Case{2, 1}, Case{3, 2}, Case{5, 2}, Case{6, 1}, Case{6, 1}}) {
        std::memset(board().texMemory, 0, FlipBook::kBytes); // downloaded even when the frame is unchanged
        animTextureTableStep(table, c.time, nullptr, nullptr);
        EXPECT_TRUE(f.boardHolds(f.pages[c.page])) << "time " << c.time;
        // The flip-book notes its last frame as two 16-bit values, first the texture index and
        // then the start offset.
        EXPECT_EQ(rd16(ptr32<uint8_t>(f.entry + texanim::kLastFrame, 4)), c.page);
        EXPECT_EQ(rd16(ptr32<uint8_t>(f.entry + texanim::kLastFrame + 2, 2)), 0);
    }
}

TEST(AnimTextureTableStep, StartOffsetDownloadsOnlyTheGivenRows) {
    FlipBook f;
    TextureAnimSpec e;
    e.target = 0;
    e.rows = 2;
    e.rowBase = 32; // 12 + 4 x 32 = 140: offsets count from the first texel
    e.frames = {{2, 16}};
    const Addr32 table = f.load({e});
    animTextureTableStep(table, 0, nullptr, nullptr);
    // Rows 0 and 1 of the target (16 bytes a row) get page 2 from its byte 16 on; row 2 on is untouched.
    EXPECT_EQ(std::memcmp(board().texMemory, f.pages[2].data() + 16, 32), 0);
    // A third row would have put the page's byte 48 here, which is 200 + 48 = 248, so a 0 shows
    // that the download ended after 32 bytes.
    EXPECT_EQ(board().texMemory[32], 0);
    EXPECT_EQ(rd16(ptr32<uint8_t>(f.entry + texanim::kLastFrame + 2, 2)), 16);
}

TEST(AnimTextureTableStep, PartialFramePastItsPageIsNotDownloaded) {
    FlipBook f;
    TextureAnimSpec e;
    e.target = 0;
    e.rows = 8;
    e.rowBase = 32;
    e.frames = {{2, 64}}; // eight rows from byte 64 would read 64 bytes past the page
    animTextureTableStep(f.load({e}), 0, nullptr, nullptr);
    // Byte 64 of page 2 is 200 + 64 = 264, stored as 8, so a download cut short at the end of the
    // page would show here too.
    EXPECT_EQ(board().texMemory[0], 0);
}

TEST(AnimTextureTableStep, FrameNamingATextureTheLevelLacksIsNotedButNotDownloaded) {
    FlipBook f;
    TextureAnimSpec e;
    e.target = 0;
    e.frames = {{7, 0}, {2, 0}}; // texture 7 is past the level's three
    const Addr32 table = f.load({e});
    animTextureTableStep(table, 0, nullptr, nullptr);
    EXPECT_EQ(board().texMemory[0], 0);
    // The noted frame changes even though the board was not touched, so it tells which frame was
    // due and not what texture memory holds.
    EXPECT_EQ(rd16(ptr32<uint8_t>(f.entry + texanim::kLastFrame, 2)), 7);
    // No period is set, and time 1 already reaches the second frame. The bad first frame does not
    // stop the book.
    animTextureTableStep(table, 1, nullptr, nullptr);
    EXPECT_TRUE(f.boardHolds(f.pages[2]));
    EXPECT_EQ(rd16(ptr32<uint8_t>(f.entry + texanim::kLastFrame, 2)), 2);
}

TEST(AnimTextureTableStep, NccPageBringsItsTableAlong) {
    FlipBook f;
    const Addr32 yiq = makeTextureRecord(GR_TEXFMT_YIQ_422, 8192, FlipBook::kLod8, FlipBook::kSquare,
                                         std::vector<uint8_t>(64, 0x5A));
    uint8_t* ncc = ptr32<uint8_t>(yiq + texrec::kNcc, texrec::kNccBytes);
    for (uint32_t i = 0; i < texrec::kNccBytes; ++i)
        ncc[i] = uint8_t(i + 1);
    // The target's record address is taken from the fixture's table before a table of two textures
    // replaces it, in which index 1 is the YIQ page.
    const Addr32 target = rd32(ptr32<uint8_t>(gTextureTable, 4));
    installTextureTable({target, yiq});
    TextureAnimSpec e;
    e.frames = {{1, 0}};
    animTextureTableStep(f.load({e}), 0, nullptr, nullptr);
    // YIQ texels are decoded through an NCC table, so the page's table has to reach the target's
    // record along with the texels, or the target would show wrong colours.
    EXPECT_EQ(std::memcmp(ptr32<uint8_t>(target + texrec::kNcc, texrec::kNccBytes), ncc, texrec::kNccBytes), 0);
    EXPECT_EQ(board().texMemory[0], 0x5A);
}

// ---- Vertex animation ----

struct VertexWorld {
    // The animation clock is global and outlives a test, so it is set back to 0 here for the frame
    // numbers in the tests to hold.
    VertexWorld() {
        memPackInit();
        transformRegsReset();
        animClock = 0;
        animClockTicks = 0;
        header = w.place(128);
        // Vertex 0 carries the colour used by the colour cycle, vertex 1 is the one that moves,
        // and vertices 2 and 3 are the two ends of the blend.
        vertices = writeWorldVertices(w, {{0, 0, 0, 250, 10, 128}, {0, 0, 0}, {100, 200, 300, 0, 0, 0},
                                          {200, 400, 500, 100, 50, 200}});
        look(0);
    }
    void look(int32_t heading) {
        const int16_t origin[3] = {0, 0, 0};
        writeCameraView(&camera, &view, origin, heading, 0);
    }
    // An offset into the image, for building animations before load. After load, v and rec give
    // the memory itself.
    uint32_t vertex(int i) const { return vertices + 12 * uint32_t(i); }
    // Header fields and extra data must be written to w before this call, since the image in the
    // arena is made from w here.
    void load(const std::vector<VertexAnimSpec>& anims) {
        records = writeVertexAnims(w, header, anims);
        image = loadImageInArena(w);
    }
    // The clock moves on by 256, one whole frame, before the update, so the first call shows time
    // 1 and not time 0.
    void frame() {
        advanceAnimClock(256);
        updateVertexAnims(reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 128)), &camera);
    }
    const uint8_t* v(int i) const { return ptr32<uint8_t>(image + vertex(i), 12); }
    uint8_t* rec(int i) const { return ptr32<uint8_t>(image + records + vertexanim::kBytes * uint32_t(i), 44); }
    ImageWriter w;
    uint32_t header, vertices, records = 0;
    Addr32 image = 0;
    CameraState camera{};
    MatrixRecord view{};
};

constexpr WorldSphere kAhead{0, -1000, 0, 100}; // in view of a camera looking north from the origin

VertexAnimSpec positionLoop() {
    VertexAnimSpec a;
    a.sphere = kAhead;
    a.keys = {{{0, 0, 0}}, {{10, 1, 0}}, {{20, 2, 0}}, {{30, 3, -7}}};
    return a;
}

TEST(UpdateVertexAnims, PositionLoopsFollowTheClock) {
    for (const int16_t phase : {int16_t(0), int16_t(1), int16_t(-1), int16_t(9)}) {
        VertexWorld vw;
        VertexAnimSpec a = positionLoop();
        // A target names its vertex, its rest position and its phase. The key is added to the rest
        // position and not to where the vertex stands, so the loop does not drift.
        a.targets = {{vw.vertex(1), {100, 200, 300}, phase}};
        vw.load({a});
        for (int n = 1; n <= 9; ++n) {
            vw.frame();
            // Phase 9 on frame 1 gives 10 % 4 = 2, so x is 120; phase -1 on frame 1 gives 0, so x
            // is 100.
            const int k = ((phase + n) % 4 + 4) % 4;
            EXPECT_EQ(rdI16(vw.v(1)), 100 + 10 * k) << "phase " << phase << " frame " << n;
            EXPECT_EQ(rdI16(vw.v(1) + 2), 200 + k);
            EXPECT_EQ(rdI16(vw.v(1) + 4), k == 3 ? 293 : 300);
        }
        EXPECT_EQ(rd32(vw.rec(0)) & vertexanim::VISIBLE, vertexanim::VISIBLE);
    }
}

// The level header keeps the vertex animations and the freeze list in fields of their own: a level
// with both animates its vertices and leaves its frozen placements as they are.
TEST(UpdateVertexAnims, ReadsItsOwnHeaderFieldsBesideTheFreezeList) {
    VertexWorld vw;
    const uint32_t frozen = vw.w.place(2 * 48);
    // Each word gets a different nonzero pattern, so a stray write or a shifted read changes at
    // least one compare.
    for (uint32_t b = 0; b < 2 * 48; b += 4)
        vw.w.put32(frozen + b, 0x01010101u * (b + 1));
    vw.w.put32(vw.header + lvh::kFreezeCount, 2);
    vw.w.pointer(vw.header + lvh::kFreezeList, frozen);
    VertexAnimSpec a = positionLoop();
    a.targets = {{vw.vertex(1), {100, 200, 300}, 0}};
    vw.load({a});
    const uint8_t* header = ptr32<uint8_t>(vw.image + vw.header, 128);
    // The two counts differ, 2 against 1, so fields that shared a place or were swapped would fail
    // here before the animation runs.
    ASSERT_EQ(rd32(header + lvh::kFreezeCount), 2u);
    ASSERT_EQ(rd32(header + lvh::kVertexAnimCount), 1u);
    vw.frame();
    vw.frame();
    // Two frames give k = 2, so x is 100 + 20.
    EXPECT_EQ(rdI16(vw.v(1)), 120) << "the animation runs from its own fields";
    const uint8_t* list = ptr32<uint8_t>(vw.image + frozen, 2 * 48);
    for (uint32_t b = 0; b < 2 * 48; b += 4)
        EXPECT_EQ(rd32(list + b), 0x01010101u * (b + 1)) << "frozen placement byte " << b;
}

TEST(UpdateVertexAnims, OutOfViewStandsStillButCountsFrames) {
    VertexWorld vw;
    VertexAnimSpec a = positionLoop();
    a.targets = {{vw.vertex(1), {100, 200, 300}, 0}};
    vw.load({a});
    vw.frame(); // in view: k = 1
    // The camera turns until the sphere at y = -1000 is out of view.
    vw.look(2048);
    vw.frame();
    vw.frame();
    EXPECT_EQ(rdI16(vw.v(1)), 110);
    EXPECT_EQ(rdI32(vw.rec(0) + vertexanim::kCounter), 3);
    EXPECT_EQ(rd32(vw.rec(0)) & vertexanim::VISIBLE, vertexanim::VISIBLE) << "keeps its visible bit";
    vw.look(0);
    // The key comes from the clock and not from where the vertex stopped: going on from key 1
    // would have shown key 2, x = 120.
    vw.frame(); // back in step with the clock: ticks 4, k = 0
    EXPECT_EQ(rdI16(vw.v(1)), 100);
}

TEST(UpdateVertexAnims, ColourCyclesOnItsOwnCounterClamped) {
    VertexWorld vw;
    VertexAnimSpec a;
    a.flags = vertexanim::COLOUR;
    a.sphere = kAhead;
    a.keys = {{{0, 0, 0}}, {{10, -20, 5}}, {{-300, 300, 0}}};
    // The colour at rest is the base of each sum, so clamping leaves no trace: key 1 gives 260,
    // -10 and 133, shown as 255, 0 and 133, and key 0 later gives back exactly 250, 10, 128.
    a.targets = {{vw.vertex(0), {250, 10, 128}, 0}};
    vw.load({a});
    struct Expect {
        uint8_t r, g, b;
    };
    // Own counter 1, 2, 3, 4: keys 1, 2, 0, 1.
    for (const Expect e : {Expect{255, 0, 133}, Expect{0, 255, 128}, Expect{250, 10, 128}, Expect{255, 0, 133}}) {
        vw.frame();
        EXPECT_EQ(rd8(vw.v(0) + 8), e.r);
        EXPECT_EQ(rd8(vw.v(0) + 9), e.g);
        EXPECT_EQ(rd8(vw.v(0) + 10), e.b);
    }
}

// A position loop on the clock and a colour cycle on the record's own counter, each started three frames
// below the top of a 32-bit word (the clock in 1/256 frame at 2^31, the counter at 2^31 - 1). Three keys
// (2^31 is no multiple of 3), so a wrap would show as a key repeated or skipped: key k = (phase + time)
// % 3 holds for the time counted on without end.
TEST(UpdateVertexAnims, LoopsStepOneKeyAFrameAcrossTheTopOfA32BitWord) {
    for (const bool colour : {false, true}) {
        VertexWorld vw;
        VertexAnimSpec a;
        a.sphere = kAhead;
        a.flags = colour ? vertexanim::COLOUR : 0;
        a.keys = {{{0, 0, 0}}, {{10, 1, 0}}, {{20, 2, 0}}};
        a.targets = {{vw.vertex(colour ? 0 : 1), {100, 20, 30}, 0}};
        vw.load({a});
        // 64 bits wide, because INT32_MAX - 3 + 7 does not fit in an int.
        int64_t time = 0;
        if (colour) {
            // Frame 4 is time 2^31, and 2^31 % 3 = 2, so red must be 120. A counter that wrapped
            // to 0 would show key 0, red 100.
            time = INT32_MAX - 3;
            wr32(vw.rec(0) + vertexanim::kCounter, uint32_t(time));
        } else {
            animClock = (int64_t(1) << 31) - 3 * 256;
            // The ticks are derived from the clock, so both are set together. They start at 2^23 -
            // 3, and the clock itself reaches 2^31 on frame 3.
            animClockTicks = animClock >> 8;
            time = animClockTicks;
        }
        for (int n = 1; n <= 7; ++n) {
            vw.frame();
            const int k = int((time + n) % 3);
            // Red and x share the rest value 100 and the key step 10, so one formula serves both
            // loops, and 120 stays clear of the colour clamp.
            const int shown = colour ? rd8(vw.v(0) + 8) : rdI16(vw.v(1));
            EXPECT_EQ(shown, 100 + 10 * k) << (colour ? "colour" : "position") << " frame " << n;
        }
    }
}

TEST(UpdateVertexAnims, BlendsFollowVisibleRecordsAndStopWhenDisabled) {
    VertexWorld vw;
    VertexAnimSpec a = positionLoop();
    // The blend names the vertex it writes, its two sources and a weight in 1/4096, so 1024 is a
    // quarter: x = 100 + (200 - 100) / 4 = 125. The record has no targets, so its keys move
    // nothing.
    a.blends = {{vw.vertex(1), vw.vertex(2), vw.vertex(3), 1024}};
    vw.load({a});
    vw.frame();
    // A + (B - A) x 1/4 per axis.
    EXPECT_EQ(rdI16(vw.v(1)), 125);
    EXPECT_EQ(rdI16(vw.v(1) + 2), 250);
    EXPECT_EQ(rdI16(vw.v(1) + 4), 350);
    wr32(vw.rec(0), rd32(vw.rec(0)) | vertexanim::DISABLED);
    // With x cleared by hand, a blend that still ran would put 125 back.
    wr16(ptr32<uint8_t>(vw.image + vw.vertex(1), 2), 0);
    vw.frame();
    // Disabling clears the visible bit, whereas a record that is merely out of view keeps it.
    EXPECT_EQ(rd32(vw.rec(0)) & vertexanim::VISIBLE, 0u);
    EXPECT_EQ(rdI16(vw.v(1)), 0) << "a disabled record's blends stop";
}

TEST(AdvanceAnimClock, TicksAreWholeFrames) {
    animClock = 0;
    advanceAnimClock(128);
    EXPECT_EQ(animClockTicks, 0);
    advanceAnimClock(128);
    EXPECT_EQ(animClockTicks, 1);
    // The fraction stays in the clock between calls, so two halves made a tick. From there 256 -
    // 512 = -256, one whole frame below zero.
    advanceAnimClock(-512);
    EXPECT_EQ(animClockTicks, -1) << "arithmetic shift";
}

TEST(SystemTimeToMs, MillisecondsOfTheDay) {
    const SystemTime t{2026, 12, 6, 12, 23, 59, 58, 999};
    // The date fields do not enter: 23 x 3600 + 59 x 60 + 58 = 86398 seconds, and 999 ms on top.
    EXPECT_EQ(systemTimeToMs(&t), 86398999u);
}

} // namespace

namespace {

TEST(LevelAnimValidate, NamesWhatLiesOutsideTheImage) {
    struct Case {
        const char* name;
        // Damages the image while it is still in the writer, given the offsets of the header, the
        // vertex animation records and the flip-book table.
        void (*spoil)(ImageWriter& w, uint32_t header, uint32_t records, uint32_t table);
        const char* reason;
    };
    const Case cases[] = {
        {"sound", [](ImageWriter&, uint32_t, uint32_t, uint32_t) {}, nullptr},
        {"too many records", [](ImageWriter& w, uint32_t h, uint32_t, uint32_t) { w.put32(h + vertexanim::kLevelCount, 900); },
         "vertex animations outside the image"},
        {"too many keys",
         [](ImageWriter& w, uint32_t, uint32_t r, uint32_t) { w.putI32(r + vertexanim::kFrameCount, 5000); },
         "vertex animation keys outside the image"},
        {"target past the image",
         [](ImageWriter& w, uint32_t, uint32_t r, uint32_t) {
             // Before loading, a pointer field holds an offset into the image, so the value read
             // can be used directly as the place to write. 0x100000 is far beyond the end of this
             // small image.
             w.put32(rd32(&w.image()[r + vertexanim::kTargets]), 0x100000);
         },
         "vertex animation target outside the image"},
        {"blend source past the image",
         [](ImageWriter& w, uint32_t, uint32_t r, uint32_t) {
             w.put32(rd32(&w.image()[r + vertexanim::kBlends]) + 8, 0x100000);
         },
         "vertex animation blend outside the image"},
        {"flip-book frames past the image",
         [](ImageWriter& w, uint32_t, uint32_t, uint32_t t) {
             w.put32(rd32(&w.image()[t + 4]) + texanim::kFrameCount, 100000);
         },
         "flip-book frames outside the image"},
    };
    for (const Case& c : cases) {
        memPackInit();
        ImageWriter w;
        const uint32_t header = w.place(256);
        const uint32_t vertices = writeWorldVertices(w, {{}, {}, {}});
        VertexAnimSpec a;
        a.keys = {{{1, 2, 3}}};
        a.targets = {{vertices, {0, 0, 0}, 0}};
        // The sound image has one key, one target, one blend and one flip-book, so each spoiler
        // has something real to damage, and the first case shows that the rest is accepted.
        a.blends = {{vertices, vertices + 12, vertices + 24, 2048}};
        const uint32_t records = writeVertexAnims(w, header, {a});
        TextureAnimSpec e;
        e.frames = {{1, 0}};
        const uint32_t table = writeTextureAnimTable(w, {e});
        w.pointer(header + texanim::kLevelTableA, table);
        // Spoiling comes after the writers have filled in their fields, which they would otherwise
        // overwrite, and before the load that makes the arena image.
        c.spoil(w, header, records, table);
        const Addr32 image = loadImageInArena(w);
        // A null result means the level is accepted; otherwise the text names the part that lies
        // outside the image.
        const char* reason =
            levelAnimValidate(reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 256)), image, w.size());
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr) << c.name << ": " << reason;
        else
            EXPECT_STREQ(reason != nullptr ? reason : "(sound)", c.reason) << c.name;
    }
}

} // namespace
