// The zapper posts: a lone post stays inert, a pair rises when the hero enters its box, the first post
// sends a flash then arcs toward the second on the rhythm of its timing words, the burst stops when the
// hero leaves, and the group's block overrides timing words and sets the posts' flags.
#include "game/scripts/scifi/zapper.h"

#include <gtest/gtest.h>

#include "game/scripts/common/scriptdata.h"
#include "scripts/facing.h"
#include "scripts/scifi/scifi_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using scififix::ScifiTest;

// zapTime 40, rest 20, first delay 5, rise 50 a frame, spin 64, rise height 200, box margin 100,
// knock 60, arc speed 100, arc gap 10.
const std::vector<int16_t> kTiming = {40, 20, 5, 50, 64, 200, 100, 60, 100, 10};

class Zappers : public ScifiTest {
  protected:
    Object* first = nullptr;
    Object* second = nullptr;
    // Two posts 1000 apart on x (or one, alone), with the flash (five frames of two: a life of 8) and
    // the arc; `block` is the group's parameter block (none when empty). The second post may stand
    // elsewhere and the posts' placements may be turned.
    void build(bool pair = true, std::vector<int16_t> block = {}, SVector secondAt = {1000, 0, 0}, int16_t yaw = 0) {
        const uint32_t d = type("zapper", "zapper__", {}, 40, words16(kTiming));
        const uint32_t a = level().place(d, 0, 0, 0);
        const uint32_t b = pair ? level().place(d, secondAt.x, secondAt.y, secondAt.z) : 0;
        level().w.putI16(a + 12, yaw);
        if (pair) level().w.putI16(b + 12, yaw);
        ModelSpec m;
        TexturedQuadSpec quad;
        quad.corners = {{{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}}};
        quad.frames = {UVRect{}, UVRect{}, UVRect{}, UVRect{}, UVRect{}};
        quad.period = 2;
        addTexturedQuadSegment(m, quad, -1);
        ScriptTypeSpec flash;
        flash.name = "zapflsh_";
        flash.script = "zapflsh_";
        flash.models = {m};
        level().type(flash);
        type("zapelec_", "zapelec_");
        const uint32_t g = level().group(pair ? std::vector<uint32_t>{a, b} : std::vector<uint32_t>{a});
        level().w.pointer(a + 4, g);
        if (pair) level().w.pointer(b + 4, g);
        blockOfWords(a, block);
        loadWithAir();
        first = spawn(a);
        if (pair) second = spawn(b);
    }
    int32_t state(Object* o) { return scriptData<ZapPostData>(o).state; }
};

TEST_F(Zappers, ALonePostNeverMovesOrZaps) {
    build(false);
    heroAt(0, 0, 0);
    frames(40);
    EXPECT_EQ(first->pos.z, 0);
    EXPECT_TRUE(allNamed("zapflsh_").empty());
    EXPECT_TRUE(allNamed("zapelec_").empty());
}

TEST_F(Zappers, StayDormantUntilTheHeroIsInTheBoxBoundsIncluded) {
    build();
    heroAt(-101, 0, 0);
    frames(5);
    EXPECT_EQ(state(first), ZAP_DORMANT);
    heroAt(-100, 100, 100);
    frames(1);
    EXPECT_EQ(state(first), ZAP_RISING);
}

TEST_F(Zappers, RiseSpinningThenTheFirstPostFlashesAndArcs) {
    build();
    heroAt(500, 0, 0);
    frames(1); // dormant -> rising
    frames(4); // four rises of 50
    EXPECT_EQ(first->pos.z, 200);
    EXPECT_EQ(second->pos.z, 200) << "the second post follows the first";
    EXPECT_EQ(state(first), ZAP_ARMED);
    EXPECT_EQ(first->rot.z, 4 * 64);
    frames(4);
    EXPECT_TRUE(allNamed("zapflsh_").empty());
    frames(1); // the timer reaches the first delay
    ASSERT_EQ(allNamed("zapflsh_").size(), 1u) << "only the first post spawns";
    EXPECT_EQ(scriptData<ZapPostData>(first).flashHalf, 4) << "the flash lives (5 - 1) x 2 frames";
    frames(4); // half the flash's life later the zapping starts, its first frame sends an arc
    EXPECT_EQ(state(first), ZAP_ZAPPING);
    EXPECT_TRUE(allNamed("zapelec_").empty());
    frames(1);
    ASSERT_EQ(allNamed("zapelec_").size(), 1u);
    Object* arc = allNamed("zapelec_")[0];
    const int16_t x = arc->pos.x;
    frames(1);
    EXPECT_EQ(arc->pos.x, x + 100) << "the arc runs toward the second post at its speed";
}

struct AcrossCase {
    const char* name;
    SVector second;
    int16_t yaw;
};
class ZapperAcross : public Zappers, public ::testing::WithParamInterface<AcrossCase> {};

// The flash and the arc lie along their models' x axis: as drawn, with the posts' placement turn, that
// axis runs from the first post to the second wherever it stands.
TEST_P(ZapperAcross, TheFlashAndTheArcLieAcrossToTheSecondPost) {
    const SVector to = GetParam().second;
    build(true, {}, to, GetParam().yaw);
    heroAt(int16_t(to.x / 2), int16_t(to.y / 2), 0);
    frames(1 + 4 + 5); // rise, then the first delay: the flash
    ASSERT_EQ(allNamed("zapflsh_").size(), 1u);
    const double across = facing::bearingDeg(first->pos, second->pos);
    EXPECT_LE(facing::offDeg(facing::axisDeg(allNamed("zapflsh_")[0], 1, 0), across), facing::kToleranceDeg);
    frames(5); // half the flash's life, then the first arc
    ASSERT_EQ(allNamed("zapelec_").size(), 1u);
    Object* arc = allNamed("zapelec_")[0];
    EXPECT_LE(facing::offDeg(facing::axisDeg(arc, 1, 0), facing::bearingDeg(arc->pos, second->pos)),
              facing::kToleranceDeg);
}
INSTANTIATE_TEST_SUITE_P(Table, ZapperAcross,
                         ::testing::Values(AcrossCase{"AheadLeftUnturned", {700, 450, 0}, 0},
                                           AcrossCase{"BehindLeftTurned", {-600, 380, 0}, 700},
                                           AcrossCase{"BehindRightTurned", {-350, -650, 0}, 2900},
                                           AcrossCase{"AheadRightTurned", {520, -610, 0}, 700}),
                         CaseName());

struct LeaveCase {
    const char* name;
    uint16_t flags;
    int32_t after;
};
class ZapperLeave : public Zappers, public ::testing::WithParamInterface<LeaveCase> {};
TEST_P(ZapperLeave, LeavingMidBurstStopsItAndRemovesTheArcs) {
    build(true, {int16_t(GetParam().flags), 0});
    heroAt(500, 0, 0);
    frames(15);
    ASSERT_EQ(state(first), ZAP_ZAPPING);
    ASSERT_FALSE(allNamed("zapelec_").empty());
    heroAt(5000, 0, 0);
    frames(1);
    EXPECT_EQ(state(first), GetParam().after);
    frames(1);
    EXPECT_TRUE(allNamed("zapelec_").empty());
}
INSTANTIATE_TEST_SUITE_P(Table, ZapperLeave,
                         ::testing::Values(LeaveCase{"StayUp", 0, ZAP_IDLE_UP},
                                           LeaveCase{"SinkOnLeave", ZAP_SINK_ON_LEAVE, ZAP_SINKING}),
                         CaseName());

TEST_F(Zappers, ContinuousPostsStartRaisedAndZapWithoutTheHero) {
    build(true, {int16_t(ZAP_CONTINUOUS | ZAP_HIDDEN), 0});
    heroAt(9000, 0, 0);
    EXPECT_EQ(first->pos.z, 200);
    EXPECT_EQ(second->pos.z, 200);
    EXPECT_TRUE(first->flags & OBJ_HIDDEN);
    frames(10);
    EXPECT_FALSE(allNamed("zapelec_").empty());
    frames(100);
    EXPECT_NE(state(first), ZAP_RESTING) << "no rests";
    EXPECT_NE(state(first), ZAP_IDLE_UP);
}

TEST_F(Zappers, TheGroupBlockOverridesTimingWordsInBitOrder) {
    // Mask bits 3 and 5: rise speed 100 and rise height 300, in both posts.
    build(true, {0, int16_t((1 << ZAP_RISE_SPEED) | (1 << ZAP_RISE_HEIGHT)), 100, 300});
    for (Object* o : {first, second}) {
        EXPECT_EQ(scriptData<ZapPostData>(o).timing[ZAP_RISE_SPEED], 100);
        EXPECT_EQ(scriptData<ZapPostData>(o).timing[ZAP_RISE_HEIGHT], 300);
        EXPECT_EQ(scriptData<ZapPostData>(o).timing[ZAP_TIME], 40);
    }
    heroAt(500, 0, 0);
    frames(4);
    EXPECT_EQ(first->pos.z, 300);
    EXPECT_EQ(state(first), ZAP_ARMED);
}

} // namespace
