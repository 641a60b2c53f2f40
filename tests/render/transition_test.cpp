/*
 * Steps a screen transition one call at a time and checks what it leaves behind: packets in the
 * ordering table, the clear packet, the camera's view scale and the counter. The fixture points
 * the global game state at its own buffer and camera; a test sets type, counter and length, steps
 * once and reads the packets back. A positive counter opens the picture and runs down to 0; a
 * negative one closes it and climbs to -1, where it stays. The last test draws whole frames and
 * compares them with stored hashes.
 */
#include "game/render/transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/sinetable.h"
#include "platform/glide/glide.h"
#include "support/golden.h"
#include "support/packetbytes.h"

namespace {

struct Rect {
    int x0, y0, x1, y1;
    bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
}

// A flat quad packet's points as a rectangle: corner 0 top-left, corner 3 bottom-right.
Rect rectOf(Addr32 packet) {
    // The points are 16-bit signed x, y pairs from byte 12 on, so corner 1 starts at 16 and corner
    // 3 at 24.
    const uint8_t* p = ptr32<uint8_t>(packet, 28);
    EXPECT_EQ(int16_t(rd16(p + 16)), int16_t(rd16(p + 24))); // corner 1 x = corner 3 x
    EXPECT_EQ(int16_t(rd16(p + 14)), int16_t(rd16(p + 18))); // corner 0 y = corner 1 y
    return {int16_t(rd16(p + 12)), int16_t(rd16(p + 14)), int16_t(rd16(p + 24)), int16_t(rd16(p + 26))};
}

class Transitions : public ::testing::Test {
  protected:
    void SetUp() override {
        buildSineTable();
        gs = gGameState;
        // The game state is global, so each test must point it at the buffer and camera of its own
        // fixture object.
        gs->primBuffer = scene.buffer;
        gs->camera = &camera;
        gs->tint[0] = 10;
        gs->tint[1] = 20;
        gs->tint[2] = 30;
        // The clear packet is global too and outlives the fixture, so only the first test to find
        // it unset allocates it.
        if (transitionClearPacket == 0) transitionClearPacket = space32::allocStatic(prim::kFlatQuadSize);
    }
    // Packets linked at entry e, in the order they are drawn.
    std::vector<Addr32> packetsAt(int e) const {
        std::vector<Addr32> v;
        // The chain runs from high entries to low ones: the packets of entry e end where entry e -
        // 1 begins, and those of entry 0 at the end of the chain.
        const Addr32 stop = e > 0 ? scene.entry(e - 1) : prim::kEndOfChain;
        for (Addr32 a = rd32(ptr32<uint8_t>(scene.entry(e), 8) + 4); a != stop && a != prim::kEndOfChain;
             a = rd32(ptr32<uint8_t>(a, 8) + 4))
            v.push_back(a);
        return v;
    }
    std::vector<Rect> coversAt(int e) const {
        std::vector<Rect> v;
        for (Addr32 a : packetsAt(e))
            v.push_back(rectOf(a));
        return v;
    }
    // Takes exactly one step. The table and the view scale are not reset here, so they carry over
    // from one run to the next.
    void run(int type, int counter, int length) {
        gs->transitionType = int16_t(type);
        gs->transitionCounter = int16_t(counter);
        gs->transitionLength = int16_t(length);
        runScreenTransition(gs, scene.entry(0));
    }
    Rect clearRect() const { return rectOf(transitionClearPacket); }

    PacketScene scene{256 * 1024};
    CameraState camera = [] {
        CameraState c{};
        c.projection = 320;
        c.viewScale[0] = c.viewScale[1] = c.viewScale[2] = 4096;
        return c;
    }();
    GameState* gs = nullptr;
};

struct CoverCase {
    int type, counter, length;
    std::vector<Rect> covers; // in the order built
    // The counter expected after the one step.
    int next;
};

TEST_F(Transitions, SlidesAndLetterboxCoverTheirShareOfTheScreen) {
    const CoverCase cases[] = {
        // Opening (uncovering): a third of the way through a 30-frame run.
        {1, 10, 30, {{341, 0, 512, 384}}, 9}, // 20 x 512 / 30: the cover leaves to the right
        {2, 10, 30, {{0, 0, 170, 384}}, 9},   // 10 x 512 / 30: leaves to the left
        {3, 10, 30, {{0, 256, 512, 384}}, 9}, // 20 x 384 / 30: leaves downward
        {4, 10, 30, {{0, 0, 512, 128}}, 9},   // 10 x 384 / 30: leaves upward
        {11, 15, 30, {{0, 0, 512, 36}, {0, 348, 512, 384}}, 14},
        // Closing (covering).
        {1, -10, 30, {{0, 0, 341, 384}}, -9},
        {2, -10, 30, {{170, 0, 512, 384}}, -9},
        {3, -10, 30, {{0, 0, 512, 256}}, -9},
        {4, -10, 30, {{0, 128, 512, 384}}, -9},
        {11, -10, 30, {{0, 0, 512, 48}, {0, 336, 512, 384}}, -9},
        // Holds draw nothing but count.
        {5, 4, 10, {}, 3},
        {8, -4, 10, {}, -3},
        // Covered: letterbox keeps both bars.
        {11, -1, 30, {{0, 0, 512, 72}, {0, 312, 512, 384}}, -1},
        // Idle.
        {1, 0, 30, {}, 0},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " counter " << c.counter);
        // Without this the covers of the previous case would still be linked at entry 0 and be
        // counted again.
        clearOrderingTable(scene.table, kOrderingTableEntries);
        run(c.type, c.counter, c.length);
        std::vector<Rect> built = coversAt(0);
        // A new packet is linked in front of the older ones, so drawing order is the reverse of
        // building order.
        std::reverse(built.begin(), built.end());
        EXPECT_EQ(built, c.covers);
        EXPECT_EQ(gs->transitionCounter, c.next);
        // The clear packet repeats the last cover built, for the letterbox its lower bar, and is
        // an empty rectangle when nothing is drawn.
        EXPECT_EQ(clearRect(), (c.covers.empty() ? Rect{0, 0, 0, 0} : c.covers.back()));
        for (Addr32 a : packetsAt(0))
            EXPECT_EQ(std::memcmp(ptr32<uint8_t>(a, 12) + 8, gs->tint, 3), 0);
    }
}

TEST_F(Transitions, FullyCoveredIsOneQuadBelowEntryZero) {
    run(0, -1, 30);
    EXPECT_TRUE(packetsAt(0).empty());
    // Entry 1 is drawn before entry 0, so whatever is linked at entry 0 still appears over the
    // full cover.
    ASSERT_EQ(packetsAt(1).size(), 1u);
    EXPECT_EQ(coversAt(1)[0], (Rect{0, 0, 512, 384}));
    EXPECT_EQ(gs->transitionCounter, -1);
    EXPECT_EQ(clearRect(), (Rect{0, 0, 512, 384}));
}

TEST_F(Transitions, OpeningIrisGrowsByTwoHundredOverTheLength) {
    // The last drawn frame of a 30-frame iris (counter 1) has radius 29 x 200 / 30 = 193.
    constexpr uint32_t kIrisBytes = 128 * 28;
    // The first and last drawn frames: counter 30 gives radius 0, counter 1 gives 193.
    for (int counter : {30, 1}) {
        SCOPED_TRACE(counter);
        primBufferReset(scene.buffer);
        run(0, counter, 30);
        ASSERT_EQ(scene.buffer->count, 128u);
        const uint8_t* p = ptr32<uint8_t>(scene.buffer->cursor - kIrisBytes, kIrisBytes);
        // Copied out because the buffer is reset and filled again for the comparison below.
        const std::vector<uint8_t> drawn(p, p + kIrisBytes);
        primBufferReset(scene.buffer);
        buildIrisWipe((30 - counter) * 200 / 30, scene.buffer, scene.entry(5));
        p = ptr32<uint8_t>(scene.buffer->cursor - kIrisBytes, kIrisBytes);
        // The first 8 bytes of each packet are skipped: they hold the link, which differs because
        // the second iris goes into entry 5.
        for (uint32_t i = 0; i < 128; ++i) // same packets, links aside
            EXPECT_EQ(std::memcmp(drawn.data() + 28 * i + 8, p + 28 * i + 8, 20), 0) << "quad " << i;
    }
}

TEST_F(Transitions, FadeIsOneSubtractiveGreyQuad) {
    run(10, -10, 30); // (30 - 10) x 255 / 30 = 170
    const std::vector<Addr32> packets = packetsAt(0);
    ASSERT_EQ(packets.size(), 1u);
    const uint8_t* p = ptr32<uint8_t>(packets[0], 32);
    EXPECT_EQ(rd32(p + 8), prim::drawModeWord(2));
    // A draw mode word comes first in this packet, so the grey starts at byte 12, not at byte 8 as
    // in a plain cover.
    EXPECT_EQ(p[12], 170);
    EXPECT_EQ(p[13], 170);
    EXPECT_EQ(p[14], 170);
    EXPECT_EQ(p[15], 0x2A);
    run(10, 10, 30);
    // Opening runs the other way, 10 x 255 / 30 = 85. The table was not cleared, but the newest
    // packet is first in the chain.
    EXPECT_EQ(ptr32<uint8_t>(packetsAt(0)[0], 32)[12], 85);
}

TEST_F(Transitions, SquashLastsThirtyFramesWhateverItsLength) {
    // Counter equal to length marks the start, and there both are replaced by the squash's own 30
    // frames.
    run(9, 100, 100);
    EXPECT_EQ(gs->transitionLength, 30);
    // A dot: y scale 41, x scale 54; bars above and below, covers left and right of it.
    EXPECT_EQ(camera.viewScale[1], 41);
    EXPECT_EQ(camera.viewScale[0], 54);
    std::vector<Rect> built = coversAt(0);
    std::reverse(built.begin(), built.end());
    // Half the screen scaled down gives the dot: 192 x 41 / 4096 is about 1.9 rows and 256 x 54 /
    // 4096 about 3.4 columns either side of the middle (256, 192).
    EXPECT_EQ(built, (std::vector<Rect>{
                         {0, 0, 512, 190}, {0, 193, 512, 384}, {0, 190, 252, 193}, {259, 190, 512, 193}}));
    int frames = 1;
    // The first frame is already counted and left the counter at 29, so 29 more follow. The limit
    // of 100 ends the loop if the counter stops moving.
    while (gs->transitionCounter != 0 && frames < 100) {
        const int counter = gs->transitionCounter;
        run(9, counter, gs->transitionLength);
        if (counter == 15) {
            EXPECT_EQ(camera.viewScale[0], 4096); // the line is full width
        }
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(camera.viewScale[1], 3072); // the last drawn frame
    // The last drawn frame leaves the picture at three quarters height; it takes one more call, at
    // counter 0, to restore full scale.
    run(9, 0, 30);
    EXPECT_EQ(camera.viewScale[0], 4096);
    EXPECT_EQ(camera.viewScale[1], 4096);
    EXPECT_EQ(camera.viewScale[2], 4096);

    // Closing starts from the full picture.
    clearOrderingTable(scene.table, kOrderingTableEntries);
    // Counter -7 with length 7 is a start as well: it becomes -30 of 30 and steps to -29.
    run(9, -7, 7);
    EXPECT_EQ(gs->transitionCounter, -29);
    EXPECT_EQ(camera.viewScale[1], 4096);
}

TEST_F(Transitions, AZeroLengthEndsAtOnceAndACounterPastTheTableStaysInIt) {
    // With no length, opening goes straight to idle (0) and closing straight to covered (-1).
    run(0, 12, 0);
    EXPECT_EQ(gs->transitionCounter, 0);
    EXPECT_TRUE(packetsAt(0).empty());
    run(3, -12, 0);
    EXPECT_EQ(gs->transitionCounter, -1);
    // Counter and length differ, so the 30-frame restart does not happen and 45 lies beyond the
    // table; the scale is that of the starting frame, 41 when opening and 4096 when closing.
    run(9, 45, 50); // not started at its length: the squash table is not left
    EXPECT_EQ(camera.viewScale[1], 41);
    run(9, -45, 50);
    EXPECT_EQ(camera.viewScale[1], 4096);
}

class TransitionGolden : public Transitions {};

TEST_F(TransitionGolden, OpeningIrisAtThreeFrames) {
    glideReset();
    packetTranslatorReset();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    setGlideStartState();
    struct Frame {
        int counter;
        const char* name;
        const char* hash;
    };
    const Frame frames[] = {
        {28, "transition_iris_28", "4b7781e941bc1e45"},
        {18, "transition_iris_18", "a8aa84ab887e5d28"},
        {6, "transition_iris_6", "9c5c2e75a7753b09"},
    };
    // The stored hashes were made with a black cover, so the fixture's tint is replaced.
    gs->tint[0] = 0;
    gs->tint[1] = 0;
    gs->tint[2] = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        // Table and buffer are emptied together: old links would otherwise lead into packets that
        // are being overwritten.
        clearOrderingTable(scene.table, kOrderingTableEntries);
        primBufferReset(scene.buffer);
        // The picture: eight coloured columns.
        for (int i = 0; i < 8; ++i) {
            const uint8_t colour[4] = {uint8_t(i * 36), uint8_t(255 - i * 30), uint8_t(i & 1 ? 200 : 60), 0};
            const int16_t x0 = int16_t(i * 64), x1 = int16_t(x0 + 64);
            // Drawing starts at entry 3071, so the columns are down before the iris covers them.
            addFlatQuad(colour, x0, 0, x1, 0, x0, 384, x1, 384, scene.buffer, scene.entry(3071));
        }
        // The radii are 13, 80 and 160 for counters 28, 18 and 6, for example (30 - 18) x 200 / 30
        // = 80.
        run(0, f.counter, 30);
        drawOrderingTable(scene.entry(3071));
        grBufferSwap(0);
        expectGoldenFrame(f.name, f.hash);
    }
    glideReset();
}

} // namespace
