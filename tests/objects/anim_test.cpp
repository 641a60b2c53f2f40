/*
 * Checks how an object's animation state moves: which frame is shown, when the ended bit in flags2
 * is set or cleared, and when frame sounds are played. The tests build a small level image with
 * one object type of six animations, spawn an object from it, drive it by time, by distance or by
 * single steps, and compare the state left behind. The edges covered include the last frame with
 * and without wrap, an animation of no frames and a record with no type. The last test covers the
 * table of points attached to an object, whose entries are found by id.
 */
#include "game/objects/anim.h"

#include <gtest/gtest.h>

#include "object_fixture.h"

namespace {

using objfix::LevelImage;

class AnimTest : public objfix::ObjectTest {
  protected:
    LevelImage img;
    // Animations of 10, 3, 5, 20, 40 and 0 frames; frame sounds on.
    Object* make(uint32_t defFlags2 = DEF2_FRAME_SOUNDS) {
        // The definition is a plain number while the image is being built. It becomes a pointer
        // through img.at after the load, so the animations have to be added before that.
        const uint32_t def = img.objectDef(0, "anim____", {}, defFlags2);
        img.animations(def, {10, 3, 5, 20, 40, 0});
        img.load();
        return spawn(img.at<ObjectDef>(def));
    }
};

// At namespace scope so that lambdas without captures can count in it. The value survives from
// test to test, so a test that reads it sets it to zero first.
int gFrameSounds = 0;

// Rate -3 steps on every third call, so six calls reach frame 2 but five only frame 1. Rate -1001
// is -1 run backward: from frame 0 of 10, one call wraps to 9 and three calls reach 7.
TEST_F(AnimTest, TimeRatesStepEveryNthFrame) {
    struct Case {
        int32_t rate;
        int calls;
        int16_t frame;
    } cases[] = {{0, 3, 3}, {-1, 3, 3}, {-3, 6, 2}, {-3, 5, 1}, {-1001, 1, 9}, {-1001, 3, 7}};
    Object* obj = make();
    for (const Case& c : cases) {
        // The cases share one object, so frame, remainder and flags are cleared to keep one case
        // from shifting the next.
        obj->frame = 0;
        obj->animAccum = 0;
        obj->flags2 = 0;
        for (int i = 0; i < c.calls; ++i)
            objectAnimate(obj, c.rate);
        EXPECT_EQ(obj->frame, c.frame) << "rate " << c.rate << " calls " << c.calls;
    }
}

TEST_F(AnimTest, WrappingSetsTheEndedBitAndItStays) {
    Object* obj = make();
    setAnimation(obj, 1, 0);
    EXPECT_EQ(objectAnimate(obj, -1), 0u);
    EXPECT_EQ(objectAnimate(obj, -1), 0u);
    // The third call wraps frame 2 to 0. The result reports the bit as it stands, not the wrap
    // itself, so the fourth call returns it too.
    EXPECT_EQ(objectAnimate(obj, -1), uint32_t(OBJ2_ANIM_ENDED));
    EXPECT_EQ(obj->frame, 0);
    EXPECT_EQ(objectAnimate(obj, -1), uint32_t(OBJ2_ANIM_ENDED));
    EXPECT_EQ(obj->frame, 1);
}

// A step is taken while the sum is above the rate, not equal to it: 30 units at rate 1 give 29
// steps and leave 1.
TEST_F(AnimTest, DistanceRatesUseTheApproximateLength) {
    struct Case {
        int32_t rate;
        SVector move;
        int16_t frame;
        int32_t accum;
    } cases[] = {
        // 1000 along x measures (30 x 1000) >> 5 = 937: nine steps of 100, 37 left over.
        {100, {1000, 0, 0}, 9, 37},
        // Sorted 200, 100, 0: (30 x 200 + 12 x 100) >> 5 = 225.
        {1000, {0, 100, -200}, 0, 225},
        // Rate 1001 is rate 1 run backward: 30 units give 29 steps back from 0 in 40 frames.
        {1001, {32, 0, 0}, 11, 1},
    };
    Object* obj = make();
    for (const Case& c : cases) {
        setAnimation(obj, 4, 0);
        obj->animAccum = 0;
        // The distance is measured from refPos to pos. A start away from the origin shows that the
        // position itself does not count.
        obj->refPos = SVector{10, 10, 10};
        obj->pos = SVector{int16_t(10 + c.move.x), int16_t(10 + c.move.y), int16_t(10 + c.move.z)};
        objectAnimate(obj, c.rate);
        EXPECT_EQ(obj->frame, c.frame) << "rate " << c.rate;
        EXPECT_EQ(obj->animAccum, c.accum) << "rate " << c.rate;
    }
}

TEST_F(AnimTest, SetAnimationRefusesAnIndexPastTheCount) {
    Object* obj = make();
    setAnimation(obj, 2, 3);
    obj->flags2 |= OBJ2_ANIM_ENDED;
    // Six animations make 5 the last valid index. A refusal leaves animation, frame and ended bit
    // alone, while an accepted change clears the bit.
    EXPECT_EQ(setAnimation(obj, 6, 0), -1);
    EXPECT_EQ(obj->anim, 2);
    EXPECT_EQ(obj->frame, 3);
    EXPECT_NE(obj->flags2 & OBJ2_ANIM_ENDED, 0u);
    EXPECT_EQ(setAnimation(obj, 0, 4), 0);
    EXPECT_EQ(obj->anim, 0);
    EXPECT_EQ(obj->frame, 4);
    EXPECT_EQ(obj->flags2 & OBJ2_ANIM_ENDED, 0u);
}

TEST_F(AnimTest, SetFrameRules) {
    struct Case {
        int16_t start;
        bool ended;
        int32_t frame;
        int32_t wrap;
        int16_t wantFrame;
        bool wantEnded;
    } cases[] = {
        {1, false, -1, 0, 1, false}, // -1 changes nothing
        {1, false, 2, 0, 2, false},  {3, false, 4, 0, 4, false},
        {4, false, 4, 0, 4, true},                              // the last frame again
        {4, false, 4, 1, 0, false},                             // ... and with wrap it starts over
        {1, false, 7, 0, 1, true},                              // past the count without wrap: not stored
        {1, false, 7, 1, 0, false},  {2, true, 3, 1, 0, false}, // an ended animation with wrap starts over
    };
    Object* obj = make();
    setAnimation(obj, 2, 0); // 5 frames
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        obj->frame = c.start;
        obj->flags2 = c.ended ? uint32_t(OBJ2_ANIM_ENDED) : 0u;
        animSetFrame(obj, c.frame, c.wrap);
        EXPECT_EQ(obj->frame, c.wantFrame) << "case " << i;
        EXPECT_EQ((obj->flags2 & OBJ2_ANIM_ENDED) != 0, c.wantEnded) << "case " << i;
    }
}

TEST_F(AnimTest, AdvanceAndRetreatAtTheEnds) {
    gObjectServices.soundPlayFrameSounds = [](Object*) { ++gFrameSounds; };
    gFrameSounds = 0;
    Object* obj = make();
    setAnimation(obj, 1, 1); // 3 frames
    EXPECT_EQ(animAdvance(obj, 0), 2);
    EXPECT_EQ(animAdvance(obj, 0), 2);
    EXPECT_NE(obj->flags2 & OBJ2_ANIM_ENDED, 0u);
    EXPECT_EQ(animAdvance(obj, 1), 0);
    EXPECT_EQ(obj->flags2 & OBJ2_ANIM_ENDED, 0u);
    EXPECT_EQ(animRetreat(obj, 0), 0);
    EXPECT_NE(obj->flags2 & OBJ2_ANIM_ENDED, 0u);
    EXPECT_EQ(animRetreat(obj, 1), 2);
    EXPECT_EQ(obj->flags2 & OBJ2_ANIM_ENDED, 0u);
    // One sound for each of the five advance and retreat calls, including the two that held the
    // frame at an end.
    EXPECT_EQ(gFrameSounds, 5);
    animBackOneFrame(obj);
    EXPECT_EQ(obj->frame, 1);
    obj->frame = 0;
    animBackOneFrame(obj);
    EXPECT_EQ(obj->frame, 2);
    // The event forms return 1 here, where setAnimation answers 0 for success.
    EXPECT_EQ(eventAdvanceAnim(obj, 1), 1);
    EXPECT_EQ(eventSetAnim(obj, 0, 5), 1);
    EXPECT_EQ(obj->frame, 5);
}

TEST_F(AnimTest, NoFrameSoundsWithoutTheTypeFlag) {
    gObjectServices.soundPlayFrameSounds = [](Object*) { ++gFrameSounds; };
    gFrameSounds = 0;
    // The sound service is installed, so the silence comes from the missing type flag.
    Object* obj = make(0);
    animAdvance(obj, 1);
    objectAnimate(obj, -1);
    EXPECT_EQ(gFrameSounds, 0);
}

// Wrapping backward to the count minus one would store -1 here, so stepping either way has to
// leave frame 0.
TEST_F(AnimTest, AnimationWithoutFramesStaysOnFrameZero) {
    Object* obj = make();
    setAnimation(obj, 5, 0);
    EXPECT_EQ(animFrameCount(obj), 0);
    EXPECT_EQ(obj->frame, 0);
    objectAnimate(obj, -1);
    EXPECT_EQ(obj->frame, 0);
    objectAnimate(obj, -1001);
    EXPECT_EQ(obj->frame, 0);
    animRetreat(obj, 1);
    EXPECT_EQ(obj->frame, 0);
    animAdvance(obj, 0);
    EXPECT_EQ(obj->frame, 0);
    animBackOneFrame(obj);
    EXPECT_EQ(obj->frame, 0);
    EXPECT_NE(obj->flags2 & OBJ2_ANIM_ENDED, 0u);
}

TEST_F(AnimTest, FrameCountIsMinusOneWithoutAnAnimation) {
    Object* obj = make();
    EXPECT_EQ(animFrameCount(obj), 10);
    // Written directly because setAnimation would refuse 6.
    obj->anim = 6;
    EXPECT_EQ(animFrameCount(obj), -1);
    EXPECT_EQ(animFrameCount(nullptr), -1);
    const int16_t before = obj->frame;
    animSetFrame(obj, 2, 0);
    EXPECT_EQ(obj->frame, before);
}

// A record without a type (the scratch record of a restart's pre-init) has no animations: the
// animation operations leave it as it is.
TEST_F(AnimTest, RecordWithoutATypeHasNoAnimationToSet) {
    gObjectServices.soundPlayFrameSounds = [](Object*) { ++gFrameSounds; };
    gFrameSounds = 0;
    Object scratch{};
    scratch.frame = 2;
    EXPECT_EQ(setAnimation(&scratch, 0, 1), -1);
    EXPECT_EQ(scratch.anim, 0);
    EXPECT_EQ(scratch.frame, 2);
    animAdvance(&scratch, 1);
    EXPECT_EQ(scratch.frame, 2);
    EXPECT_EQ(gFrameSounds, 0);
}

TEST_F(AnimTest, PointTableEntriesSetById) {
    Object* obj = make();
    PointEntry table[5] = {};
    // Carries a matching id but lies behind the end mark that attaching three ids writes at index
    // 3, so a search running too far would change it. The table needs one entry more than the ids.
    table[4] = PointEntry{9, 9, 9, 3};
    const uint16_t ids[] = {3, 5, 3};
    attachPointTable(obj, table, ids, 3);
    EXPECT_EQ(obj->points, table);
    EXPECT_EQ(table[3].id, kPointTableEnd);
    // Both entries with id 3 are written, not just the first, and the result is still -1.
    EXPECT_EQ(setPointById(obj, 10, 20, 30, 3), -1);
    EXPECT_EQ(table[0].x, 10);
    EXPECT_EQ(table[2].z, 30);
    EXPECT_EQ(table[1].x, 0);
    EXPECT_EQ(table[4].x, 9); // past the end mark
    // The first word holds x in its low half and y in its high half, the second z and then the id.
    // The cast to uint16_t keeps the sign bits of -7 out of y.
    setPointByIdPacked(obj, uint32_t(uint16_t(-7)) | uint32_t(8) << 16, uint32_t(100) | uint32_t(5) << 16);
    EXPECT_EQ(table[1].x, -7);
    EXPECT_EQ(table[1].y, 8);
    EXPECT_EQ(table[1].z, 100);
    const int16_t v[3] = {1, 2, 3};
    setPointByIdVector(obj, v, 5);
    EXPECT_EQ(table[1].y, 2);
}

} // namespace
