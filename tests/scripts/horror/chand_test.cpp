// Chandeliers and the swinging axe: the stand count and its 17th frame, the drop to its bottom and the
// climb back, the hero near enough to hold it down, the animated chandelier's play and return, the
// axe's cycle, its chips and its contact rule.
#include "game/scripts/horror/chand.h"

#include <gtest/gtest.h>

#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"
#include "tools/lib/modelwriter.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

// Tests here drive the chandelier by calling standOn() and then running bare frames. The hero
// starts 5000 units away, beyond the 1080 at which he would hold it down, so it climbs back unless
// a test moves him nearer.
class Chandelier : public HorrorTest {
  protected:
    // Set by hanging() and handed to params() and spawn(). It names the placement in the level
    // data, not the live object.
    uint32_t chand = 0;
    // A chandelier hanging at z 1000 that drops by 600 (its bottom: 1000 - 600 + 192 = 592).
    Object* hanging() {
        chand = level().place(type("chand", "chand___"), 0, 0, 1000);
        level().params(chand, ParamBlock().i32(600));
        load();
        heroAt(5000, 0, 0);
        return spawn(chand);
    }
    // The contact is delivered before its frame runs, so n calls are n successive frames stood on,
    // and the stand count rises by one for each: 16 passes leave it at 16.
    void standOn(Object* obj, int n) {
        for (int i = 0; i < n; ++i) {
            hit(obj, kContactStoodOn, 0);
            frames(1);
        }
    }
};

TEST_F(Chandelier, TheSeventeenthFrameStoodOnStartsTheDropWithItsSound) {
    Object* obj = hanging();
    standOn(obj, 16);
    EXPECT_EQ(obj->state(), CHAND_WAITING);
    EXPECT_EQ(chandView(obj).standCount, 16);
    EXPECT_TRUE(captured().sounds().empty());
    standOn(obj, 1);
    EXPECT_EQ(obj->state(), CHAND_MOVING);
    // ASSERT rather than EXPECT, because the lines below index the first sound and an empty list
    // must end the test here.
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kChandSound);
    EXPECT_EQ(captured().sounds()[0].volume, 100);
    EXPECT_EQ(captured().sounds()[0].range, 4000);
}

// The gap is the number of frames run without a contact between the 16th and the 17th one.
struct GapCase {
    const char* name;
    int gap;
    bool keeps;
};
class ChandelierGap : public Chandelier, public ::testing::WithParamInterface<GapCase> {};

TEST_P(ChandelierGap, AGapOfUpTo60FramesKeepsTheCount) {
    Object* obj = hanging();
    standOn(obj, 16);
    // These frames run without contact. If the count survives, the next contact makes 16 + 1 = 17
    // and the drop starts; if it was lost, a single contact is far too few and the state stays
    // CHAND_WAITING.
    frames(GetParam().gap);
    standOn(obj, 1);
    EXPECT_EQ(obj->state(), GetParam().keeps ? CHAND_MOVING : CHAND_WAITING);
}

INSTANTIATE_TEST_SUITE_P(Edges, ChandelierGap,
                         ::testing::Values(GapCase{"Gap60", 60, true}, GapCase{"Gap61", 61, false}),
                         CaseName());

TEST_F(Chandelier, DropsUnderGravityToItsBottomAndClimbsBack32AFrame) {
    Object* obj = hanging();
    standOn(obj, 17);
    // -8, -16, ... down to -96 a frame: 1000 - 8 - 16 - ... reaches 592 within 11 frames.
    int32_t z = 1000, v = 0, n = 0;
    // A model of the fall runs beside the object and is compared after each frame. Speed changes
    // before height, so the first frame already moves 8. After 9 frames the model has fallen 360
    // (z 640); the 10th would add 80 and give 560, which is clamped to 592.
    while (obj->state() == CHAND_MOVING) {
        frames(1);
        ++n;
        v = std::max(v - 8, -96);
        z = std::max(z + v, 592);
        EXPECT_EQ(obj->pos.z, z) << "frame " << n;
    }
    EXPECT_EQ(obj->state(), CHAND_DOWN);
    EXPECT_EQ(obj->pos.z, 592);
    // Nobody on it and the hero far: back up, 32 a frame, to the placement height.
    captured().clear();
    // This frame only changes the state and plays the sound. The first climbing step comes on the
    // next one, which is why 592 + 32 is expected there and not 592 + 64.
    frames(1);
    EXPECT_EQ(obj->state(), CHAND_BACK);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kChandSound);
    frames(1);
    EXPECT_EQ(obj->pos.z, 592 + 32);
    // With the step above this makes 13 climbing frames. 13 * 32 = 416 is more than the 408 to
    // cover, so the last step must be cut to end at 1000 and not at 1008.
    frames(12);
    EXPECT_EQ(obj->pos.z, 1000);
    EXPECT_EQ(obj->state(), CHAND_WAITING);
}

TEST_F(Chandelier, ASecondDropStartsWithTheSpeedTheFirstEndedWith) {
    Object* obj = hanging();
    standOn(obj, 17);
    // Enough for the whole cycle: about 10 frames down, one to turn round and 13 up, with the rest
    // spent waiting.
    frames(40);
    ASSERT_EQ(obj->state(), CHAND_WAITING);
    const int32_t ended = chandView(obj).verticalSpeed;
    // The check needs a speed left over from the first drop. With zero here the last expectation
    // would be an ordinary first step of -8; with -80, for example, it is -88.
    ASSERT_LT(ended, 0);
    standOn(obj, 17);
    frames(1);
    EXPECT_EQ(chandView(obj).verticalSpeed, std::max(ended - 8, -96));
}

// The position is where the hero goes once the chandelier is already down, measured from its
// placement at x 0, y 0.
struct NearCase {
    const char* name;
    int16_t x, y;
    bool staysDown;
};
class ChandelierNear : public Chandelier, public ::testing::WithParamInterface<NearCase> {};

// Anywhere within 1080 units (x-y, whatever the height) the hero holds it down.
TEST_P(ChandelierNear, StaysDownWhileTheHeroIsWithin1080) {
    // The hero waits straight below, 4000 units under the placement, so he holds it down as soon
    // as it lands. Only then is he moved to the position under test.
    Object* obj = hanging();
    heroAt(0, 0, -3000);
    standOn(obj, 17);
    // The fall takes about 10 frames, so 15 are enough to be at the bottom.
    frames(15);
    ASSERT_EQ(obj->state(), CHAND_DOWN);
    heroAt(GetParam().x, GetParam().y, -3000);
    // If he is too far, the first of these frames turns it to CHAND_BACK. The climb needs 13 more,
    // so it can't have reached CHAND_WAITING yet.
    frames(3);
    EXPECT_EQ(obj->state(), GetParam().staysDown ? CHAND_DOWN : CHAND_BACK);
}

// The limit is exclusive: 1079 holds and exactly 1080 doesn't. The diagonal case tells a true
// distance from a sum of the axes: 700 + 800 is 1500, but 700² + 800² = 1130000 is below 1080² =
// 1166400.
INSTANTIATE_TEST_SUITE_P(Edges, ChandelierNear,
                         ::testing::Values(NearCase{"Beside1079", 1079, 0, true}, NearCase{"At1080", 0, 1080, false},
                                           NearCase{"Diagonal", 700, 800, true}),
                         CaseName());

TEST_F(Chandelier, WithoutItsBlockItStaysAtItsHeight) {
    chand = level().place(type("chand", "chand___"), 0, 0, 1000);
    load();
    heroAt(5000, 0, 0);
    Object* obj = spawn(chand);
    // The same 17 contacts that start a drop elsewhere. With a drop of 600, three more frames
    // would have brought it down by 8 + 16 + 24 to 952; without parameters it must still be at
    // 1000.
    standOn(obj, 17);
    frames(3);
    EXPECT_EQ(obj->pos.z, 1000);
}

// Animated chandelier ----------------------------------------------------------------------------------

class AnimatedChandelier : public HorrorTest {
  protected:
    // The parameter block is one 32-bit word that picks the animation. The type is built with the
    // two values 5 and 7, and animation 1 is seen to end on frame 6, the last of seven.
    Object* make(int32_t startAnim) {
        const uint32_t p = level().place(type("chandb", "chandb__", {5, 7}), 0, 0, 1000);
        level().params(p, ParamBlock().u32(uint32_t(startAnim)));
        load();
        return spawn(p);
    }
};

TEST_F(AnimatedChandelier, PlaysItsAnimationHoldsWhileTouchedAndPlaysItBack) {
    Object* obj = make(1);
    EXPECT_EQ(obj->anim, 1);
    for (int i = 0; i < 17; ++i) {
        hit(obj, kContactStoodOn, 0);
        frames(1);
    }
    ASSERT_EQ(obj->state(), CHAND_MOVING);
    // Six frames bring the animation to its last frame; one more is needed before the state turns
    // to CHAND_DOWN.
    frames(6);
    EXPECT_EQ(obj->frame, 6);
    frames(1);
    EXPECT_EQ(obj->state(), CHAND_DOWN);
    // Touched (its own sphere met): held down.
    hitOwn(obj, 2, 0, 0, 0);
    // One touch holds it for one frame only. The next frame has no contact, so it starts back at
    // once.
    frames(1);
    EXPECT_EQ(obj->state(), CHAND_DOWN);
    frames(1);
    EXPECT_EQ(obj->state(), CHAND_BACK);
    // The way back mirrors the way down: six frames from frame 6 to frame 0, then one more to
    // return to waiting.
    frames(6);
    EXPECT_EQ(obj->frame, 0);
    frames(1);
    EXPECT_EQ(obj->state(), CHAND_WAITING);
}

TEST_F(AnimatedChandelier, AnyOtherStartWordTakesTheFirstAnimation) {
    // Word 2 must not be used as an animation number; it falls back to 0, while word 1 in the test
    // above selects animation 1.
    EXPECT_EQ(make(2)->anim, 0);
}

// Axe --------------------------------------------------------------------------------------------------

class Axe : public HorrorTest {
  protected:
    uint32_t axe = 0;
    // The delay is the axe's whole parameter block. It has to be written before load(), and the
    // object is spawned from the loaded level.
    Object* make(uint32_t delay, int16_t box = 40) {
        level().floor(-4000, -4000, 4000, 4000, 0);
        axe = level().place(type("axe", "axe_____", {}, box), 0, 0, 0);
        level().params(axe, ParamBlock().u32(delay));
        load();
        return spawn(axe);
    }
    // Walks the global effect list and counts each particle in it, not just chips, so comparing
    // the result with kAxeChips also shows that nothing else was thrown.
    int liveParticles() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            ++n;
        return n;
    }
};

struct DelayCase {
    const char* name;
    uint32_t delay;
    int firstSwingFrame; // 1-based
};
class AxeDelay : public Axe, public ::testing::WithParamInterface<DelayCase> {};

// The frame before the expected one must still show angle 0 and the next one the first step of 2.
// With delay 5, frames 1 to 5 wait and frame 6 moves; with delay 0, no frame is run before the
// first check.
TEST_P(AxeDelay, StartsItsFirstSwingAfterItsDelay) {
    Object* obj = make(GetParam().delay);
    frames(GetParam().firstSwingFrame - 1);
    EXPECT_EQ(obj->rot.y, 0);
    frames(1);
    EXPECT_EQ(obj->rot.y, 2);
}

INSTANTIATE_TEST_SUITE_P(Edges, AxeDelay,
                         ::testing::Values(DelayCase{"Delay0", 0, 1}, DelayCase{"Delay1", 1, 2},
                                           DelayCase{"Delay5", 5, 6}),
                         CaseName());

TEST_F(Axe, SwingsDownHoldsLiftsAndWaitsWithItsSounds) {
    Object* obj = make(0);
    // 2, 4, 6, ...: the sum reaches 900 on the 30th frame (2 + 4 + ... + 58 = 870, + 60 > 900).
    frames(29);
    EXPECT_EQ(obj->rot.y, 870);
    // The 30th step would give 870 + 60 = 930; the angle is clamped to 900 and the hold begins on
    // the same frame.
    frames(1);
    EXPECT_EQ(obj->rot.y, 900);
    EXPECT_EQ(obj->state(), AXE_HOLD);
    // One sound after the whole first swing means that this swing began silently. The swing sound
    // is heard below, when the axe leaves its raised state.
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kAxeImpactSound);
    EXPECT_EQ(captured().sounds()[0].volume, 85);
    EXPECT_EQ(captured().sounds()[0].range, 3800);
    frames(20);
    EXPECT_EQ(obj->state(), AXE_LIFTING);
    frames(28); // 900 - 28 * 32 = 4
    EXPECT_EQ(obj->rot.y, 4);
    // 4 - 32 would be negative, so the angle stops at 0 and the raised wait of 20 frames starts.
    frames(1);
    EXPECT_EQ(obj->rot.y, 0);
    EXPECT_EQ(obj->state(), AXE_RAISED);
    captured().clear();
    frames(20);
    EXPECT_EQ(obj->state(), AXE_SWINGING);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kAxeSwingSound);
    // The swing speed is never reset: the second swing goes on from the 60 the first ended with.
    frames(1);
    EXPECT_EQ(obj->rot.y, 62);
    EXPECT_EQ(axeView(obj).speed, 62);
    // Later swings reach the top speed of 100 and keep it.
    frames(400);
    // The second swing ends at 86 (62 + 64 + ... + 86 = 962, past 900), so the limit is met during
    // the third. 400 frames are ample, as the waits and the lift take 20 + 29 + 20 frames a cycle.
    EXPECT_EQ(axeView(obj).speed, 100);
}

TEST_F(Axe, ThrowsFifteenChipsAtItsImpactThatBounceAtTheirStartSpeedLess15) {
    Object* obj = make(0);
    // The chips need a polygon with index kAxeChipPolygon in the axe's first model. Checking it
    // first keeps a fixture model that is too small from looking like a failure of the throw.
    ASSERT_GT(ptr32<Model>(rd32(ptr32<uint8_t>(obj->def->modelTable(), 4)))->polygonCount(), kAxeChipPolygon);
    frames(30);
    ASSERT_EQ(liveParticles(), kAxeChips);
    FxParticle* p = fxFirst(gFxSystem);
    const AxeChipView start = axeChipView(p);
    // The chips were thrown on the frame just run and haven't moved, so the height they started at
    // is still their position and serves as their floor.
    EXPECT_EQ(start.floor, p->position.z);
    EXPECT_EQ(start.bounces, 0);
    EXPECT_GE(p->velocity.z, 25);
    EXPECT_LE(p->velocity.z, 44);
    // Kept before the velocity is overwritten, since the bounce must be worked out from the speed
    // at the throw and not from the current -5. A start of 30 gives 15.
    const int16_t startSpeed = p->velocity.z;
    // Falling back to its floor: the first bounce sends it up at its starting speed less 15.
    p->position.z = int16_t(start.floor + 2);
    // Two units above the floor at 5 downward, so the next update brings it to the floor and makes
    // it bounce.
    p->velocity.z = -5;
    axeChipUpdate(p, gFxSystem);
    EXPECT_EQ(axeChipView(p).bounces, 1);
    EXPECT_EQ(axeChipView(p).bounceSpeed, startSpeed - 15);
}

TEST_F(Axe, AChipBouncesThreeTimesAndThenNoMore) {
    Object* obj = make(0);
    frames(30);
    FxParticle* p = fxFirst(gFxSystem);
    ASSERT_NE(p, nullptr);
    (void)obj;
    const int16_t s0 = axeChipView(p).bounceSpeed;
    // The loss is 15, 15 and then only 10: a start of 40 gives 25, 10 and 0.
    const int16_t expected[3] = {int16_t(s0 - 15), int16_t(s0 - 30), int16_t(s0 - 40)};
    for (int k = 0; k < 4; ++k) {
        // Each pass sets up a fresh landing: life is topped up so the chip can't expire between
        // updates, and it is put on its floor moving down.
        p->life = 20;
        p->position.z = axeChipView(p).floor;
        p->velocity.z = -1;
        axeChipUpdate(p, gFxSystem);
        if (k < 3) {
            EXPECT_EQ(axeChipView(p).bounceSpeed, expected[k]) << "bounce " << k;
        }
    }
    // The fourth landing must change neither the count nor the speed, so both still hold the
    // values of the third bounce.
    EXPECT_EQ(axeChipView(p).bounces, 3);
    EXPECT_EQ(axeChipView(p).bounceSpeed, expected[2]);
}

TEST_F(Axe, AModelWithoutPolygonFiveThrowsNoChips) {
    const uint32_t d = type("axe", "axe_____", {}, 0);
    ModelSpec small;
    // Five separate triangles with three vertices each, so polygon indices run from 0 to 4 and
    // vertices from 0 to 14. The segment's last polygon and last vertex below are inclusive and
    // must match these totals.
    for (uint16_t i = 0; i < 5; ++i) {
        small.vertices.push_back({int16_t(100 * i), 0, 0, 0});
        small.vertices.push_back({int16_t(100 * i + 30), 0, 0, 0});
        small.vertices.push_back({int16_t(100 * i), 0, 60, 0});
        small.polygons.push_back({uint16_t(3 * i), uint16_t(3 * i + 1), uint16_t(3 * i + 2), 0, 0, 0x00FF8040});
    }
    ModelSegmentSpec seg;
    seg.firstPolygon = 0;
    seg.lastPolygon = 4;
    seg.firstVertex = 0;
    seg.lastVertex = 14;
    small.segments = {seg};
    small.radius = 100;
    // Gives the axe type the small model in the level data, before the level is loaded and the axe
    // spawned.
    setObjectDefModels(level().w, d, {placeModel(level().w, small)}, {});
    axe = level().place(d, 0, 0, 0);
    level().params(axe, ParamBlock().u32(0));
    loadOrFail();
    Object* obj = spawn(axe);
    frames(30);
    // Shows that the impact did happen, so the missing chips are due to the model and not to an
    // unfinished swing.
    EXPECT_EQ(obj->state(), AXE_HOLD);
    EXPECT_EQ(liveParticles(), 0);
}

struct AxeHurtCase {
    const char* name;
    uint32_t delay;
    int framesBefore;
    bool hurts;
};
class AxeHurts : public Axe, public ::testing::WithParamInterface<AxeHurtCase> {};

// With delay 0 the axe swings for frames 1 to 30, holds to 50, lifts to 79 and is then raised
// until 99. The frame counts 5, 35, 55 and 85 fall well inside those spans.
TEST_P(AxeHurts, HurtsTheHeroInEveryStateButRaised) {
    const AxeHurtCase& c = GetParam();
    Object* obj = make(c.delay);
    startHero();
    frames(c.framesBefore);
    // Read after the frames have run, so the comparison covers just the one contact below.
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactHit, 3);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
}

// The first delay counts as harmful although the axe hangs still, because only the raised state
// between swings spares the hero.
INSTANTIATE_TEST_SUITE_P(Table, AxeHurts,
                         ::testing::Values(AxeHurtCase{"DuringTheFirstDelay", 100, 1, true},
                                           AxeHurtCase{"Swinging", 0, 5, true},
                                           AxeHurtCase{"Holding", 0, 35, true},
                                           AxeHurtCase{"Lifting", 0, 55, true},
                                           AxeHurtCase{"Raised", 0, 85, false}),
                         CaseName());

} // namespace
