/*
 * Exercises the functions that turn timed keys into positions, rotations and scales, first on lone
 * tracks and then through objects. The tests build tracks, key sets, definitions and placements in
 * a LevelImage, call load, and only then turn the offsets into typed pointers with at. The state
 * that moves is a cursor: a key index plus a time word whose low bit tells a fraction of the key
 * from a count of frames. In the object tests the main question is whose cursors a step moves,
 * those stored in the key set or the object's own.
 */
#include "game/objects/keytrack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "object_fixture.h"

namespace {

using objfix::LevelImage;
using objfix::RotationKey;
using objfix::VectorKey;

// Packs a cursor the way the tracks read it: the time in the upper 15 bits, the low bit set when
// it is a fraction of the key. Five frames become 10; a fraction of 16384, one half, becomes
// 32769. A fraction has to stay below 32768.
KeyCursor cursorAt(int16_t key, int32_t time, bool fraction = false) {
    KeyCursor c{};
    c.set(key, uint16_t(time << 1 | (fraction ? 1 : 0)));
    return c;
}

class KeyTrackTest : public objfix::ObjectTest {
  protected:
    LevelImage img;

    void modelKeySet(uint32_t def, uint32_t keySet) { img.modelKeySet(def, keySet); }
};

TEST_F(KeyTrackTest, HermiteAtTheEndsAndTheMiddle) {
    // A key is written as duration, x, y, z, then the outgoing and the incoming tangent; tangents
    // left out are zero.
    const uint32_t t = img.vectorTrack({{10, 0, 0, 0, {8000, 0, 0}}, {10, 1000, -2000, 300}});
    img.load();
    const KeyTrack* track = img.at<KeyTrack>(t);
    int16_t out[3];
    // The second argument runs from 0 to 32767, with 32768 standing for 1.0, so the end of the
    // curve is approached but not passed.
    hermite3(out, 0, track->key(0), track->key(1));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // Just short of 1.0 the basis is (0, 1, 0, 0): the second key's value.
    hermite3(out, 32767, track->key(0), track->key(1));
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -2000);
    EXPECT_EQ(out[2], 300);
    // At one half both values weigh 1/2 and the outgoing tangent 1/8: 500 + 8000 / 8.
    hermite3(out, 16384, track->key(0), track->key(1));
    EXPECT_EQ(out[0], 1500);
    EXPECT_EQ(out[1], -1000);
    EXPECT_EQ(out[2], 150);
}

// Position within a key comes from time over duration: frame 5 of 10 is 16384 / 32768, and with no
// tangents that is half of 1000. The last key has no successor to blend with, so its time is
// ignored. A key index outside the track gives 0.
TEST_F(KeyTrackTest, EvaluationAtACursor) {
    const uint32_t t = img.vectorTrack({{10, 0, 0, 0}, {10, 1000, 0, 0}});
    img.load();
    const KeyTrack* track = img.at<KeyTrack>(t);
    struct Case {
        KeyCursor cursor;
        int32_t ok;
        int16_t x;
    } cases[] = {
        {cursorAt(0, 0), 1, 0},
        {cursorAt(0, 5), 1, 500},           // half of a 10-frame key
        {cursorAt(0, 16384, true), 1, 500}, // the same as a fraction
        {cursorAt(1, 5), 1, 1000},          // the last key gives its own value
        {cursorAt(2, 0), 0, 0},             // outside the track
        {cursorAt(-1, 0), 0, 0},
    };
    for (const Case& c : cases) {
        int16_t out[3] = {};
        EXPECT_EQ(evalRotationTrack(track, &c.cursor, out), c.ok);
        // After a failed evaluation the output is not checked, so nothing may be concluded here
        // about what it holds.
        if (c.ok) {
            EXPECT_EQ(out[0], c.x) << c.cursor.key() << " " << c.cursor.timeWord();
        }
    }
}

// Converts a time word between frames and fraction: 5 of 10 frames is (5 << 15) / 10 = 16384, and
// back (16384 * 10) >> 15 = 5. A word already in the wanted form stays as it is, and so does time
// 0, low bit included.
TEST_F(KeyTrackTest, CursorConvertsBothWays) {
    struct Case {
        uint16_t word;
        int32_t duration;
        bool toFraction;
        uint16_t want;
    } cases[] = {
        {5 << 1, 10, true, 16384 << 1 | 1},
        {16384 << 1 | 1, 10, false, 5 << 1},
        {32767 << 1 | 1, 3, false, 2 << 1}, // (32767 x 3) >> 15 = 2, low bit cleared
        {0, 10, true, 0},                   // time 0 stays as it is
        {1, 10, false, 1},
        {3 << 1, 0, false, 3 << 1},        // already in frames
        {1 << 1, 0, true, 32767 << 1 | 1}, // a duration of 0 counts as 1; the fraction stays below 1.0
        {100 << 1 | 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        KeyCursor k{};
        // Key 4 is a marker: the conversion may change the time but not the key.
        k.set(4, c.word);
        keyCursorConvert(&k, c.duration, c.toFraction);
        EXPECT_EQ(k.timeWord(), c.want) << "word " << c.word << " duration " << c.duration;
        EXPECT_EQ(k.key(), 4);
    }
}

// End flags 0 stop the track; 0x2 and 0x4 loop it. Durations 3 and 2 make five steps, at (0,1),
// (0,2), (1,0), (1,1) and then the end. The fifth step returns 0 in both kinds, so a 0 means the
// end was reached, not that the cursor stands still: a loop is already back on key 0.
TEST_F(KeyTrackTest, AdvanceStopsOrLoopsAfterTheLastKeysDuration) {
    for (uint8_t endFlags : {uint8_t(0), uint8_t(0x2), uint8_t(0x4)}) {
        LevelImage level;
        const uint32_t t = level.vectorTrack({{3, 0, 0, 0}, {2, 10, 0, 0}}, endFlags);
        level.load();
        const KeyTrack* track = level.at<KeyTrack>(t);
        KeyCursor c = cursorAt(0, 0);
        const int16_t wantKey[] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(keyTrackAdvance(track, &c), 1) << i;
            EXPECT_EQ(c.key(), wantKey[i]) << i;
        }
        EXPECT_EQ(keyTrackAdvance(track, &c), 0);
        EXPECT_EQ(c.key(), endFlags != 0 ? 0 : 1) << int(endFlags);
        EXPECT_EQ(c.timeWord(), 0);
        EXPECT_EQ(keyCursorAtEnd(track, &c), endFlags != 0 ? -1 : 1);
    }
}

// Going back from time 0 enters an earlier key at its duration minus 1. Result 0 says the start
// was passed, even where a loop carries on. In the looping case the step from key 0 skips key 2
// and lands on key 1 at 4 - 1 = 3; the lone key lands at 6 - 1 = 5.
TEST_F(KeyTrackTest, RetreatRules) {
    const uint32_t stop = img.vectorTrack({{3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}});
    const uint32_t loop = img.vectorTrack({{3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}}, 0x2);
    const uint32_t single = img.vectorTrack({{6, 0, 0, 0}}, 0x2);
    const uint32_t zero = img.vectorTrack({{0, 0, 0, 0}, {0, 0, 0, 0}}, 0x2);
    img.load();
    struct Case {
        uint32_t track;
        KeyCursor from;
        int32_t result;
        int16_t key;
        int32_t time;
    } cases[] = {
        {stop, cursorAt(1, 2), 1, 1, 1},
        {stop, cursorAt(1, 0), 1, 0, 2},   // the previous key at its duration - 1
        {stop, cursorAt(0, 0), 0, 0, 0},   // the start of a stopping track
        {loop, cursorAt(0, 0), 0, 1, 3},   // a loop goes on from the key before the last
        {single, cursorAt(0, 0), 0, 0, 5}, // one key: it stays on key 0
        {zero, cursorAt(0, 0), 0, 0, 0},   // zero durations never give a negative time
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        KeyCursor c = cases[i].from;
        EXPECT_EQ(keyTrackRetreat(img.at<KeyTrack>(cases[i].track), &c), cases[i].result) << "case " << i;
        EXPECT_EQ(c.key(), cases[i].key) << "case " << i;
        EXPECT_EQ(c.timeWord() >> 1, cases[i].time) << "case " << i;
    }
}

// Forward and backward steps alternate on a track with a single key; whatever the direction, the
// index must stay 0. A step may give null, so its value is read only when there is one.
TEST_F(KeyTrackTest, OneKeyLoopingTrackSteps) {
    const uint32_t t = img.vectorTrack({{2, 7, 8, 9}}, 0x2);
    const uint32_t empty = img.vectorTrack({}, 0x2);
    img.load();
    const KeyTrack* track = img.at<KeyTrack>(t);
    KeyCursor c = cursorAt(0, 0);
    for (int i = 0; i < 6; ++i) {
        const int16_t* v = i % 2 == 0 ? keyTrackForward(track, &c) : keyTrackBackward(track, &c);
        EXPECT_EQ(c.key(), 0);
        if (v != nullptr) {
            EXPECT_EQ(v[0], 7);
        }
    }
    // A track with no keys has nothing to point at: steps report 0 and the calls that return a
    // key's value return null.
    KeyCursor e = cursorAt(0, 0);
    EXPECT_EQ(keyTrackAdvance(img.at<KeyTrack>(empty), &e), 0);
    EXPECT_EQ(keyTrackRetreat(img.at<KeyTrack>(empty), &e), 0);
    EXPECT_EQ(keyTrackRewindA(img.at<KeyTrack>(empty), &e), nullptr);
    EXPECT_EQ(keyTrackToLast(img.at<KeyTrack>(empty), &e), nullptr);
}

// The keys start at 0, 10 and 30 and the track is 60 long, so time 15 is key 1 at 5. The exact
// end, 60, is the last key at time 0; past it the time wraps, 65 becoming key 0 at 5.
TEST_F(KeyTrackTest, SeekDurationAndEnds) {
    const uint32_t t = img.vectorTrack({{10, 1, 0, 0}, {20, 2, 0, 0}, {30, 3, 0, 0}});
    img.load();
    const KeyTrack* track = img.at<KeyTrack>(t);
    EXPECT_EQ(keyTrackKeyStart(track, 2), 30);
    struct Case {
        int32_t time;
        int16_t key;
        int32_t within;
    } cases[] = {{0, 0, 0}, {15, 1, 5}, {59, 2, 29}, {60, 2, 0}, {65, 0, 5}};
    for (const Case& c : cases) {
        // Starts in fraction form, so the even words expected below show that a seek leaves the
        // cursor in frames.
        KeyCursor k = cursorAt(1, 1, true);
        keyTrackSeek(track, &k, c.time);
        EXPECT_EQ(k.key(), c.key) << c.time;
        EXPECT_EQ(k.timeWord(), uint16_t(c.within << 1)) << c.time;
    }
    const KeyCursor frames = cursorAt(1, 5);
    const KeyCursor fraction = cursorAt(1, 16384, true);
    // This is the time from the track's start to the cursor, not the track's length: 10 + 5 = 15,
    // and 10 plus half of 20 = 20.
    EXPECT_EQ(keyTrackDuration(track, &frames), 15);
    EXPECT_EQ(keyTrackDuration(track, &fraction), 20);
    // A null track gives 65535, not 0, so callers have to tell that value from a real time.
    EXPECT_EQ(keyTrackDuration(nullptr, &frames), 65535);

    const KeyCursor start = cursorAt(0, 0), last = cursorAt(2, 0), middle = cursorAt(1, 0),
                    late = cursorAt(2, 4);
    // -1 is the start, 1 the end and 0 a place between. The end is the last key at time 0 exactly;
    // at time 4 on that key the cursor counts neither as at the end nor as valid.
    EXPECT_EQ(keyCursorAtEnd(track, &start), -1);
    EXPECT_EQ(keyCursorAtEnd(track, &last), 1);
    EXPECT_EQ(keyCursorAtEnd(track, &middle), 0);
    EXPECT_EQ(keyCursorAtEnd(track, &late), 0);
    EXPECT_TRUE(keyCursorValid(track, &last));
    EXPECT_FALSE(keyCursorValid(track, &late));
    const KeyCursor past = cursorAt(3, 0);
    EXPECT_FALSE(keyCursorValid(track, &past));

    // Both jumps also return the value of the key they land on, and the rewind clears the whole
    // cursor word.
    KeyCursor k = cursorAt(1, 3);
    EXPECT_EQ(keyTrackRewindA(track, &k)[0], 1);
    EXPECT_EQ(k.word, 0u);
    EXPECT_EQ(keyTrackToLast(track, &k)[0], 3);
    EXPECT_EQ(k.key(), 2);
}

// Two tracks with different key lengths are kept together by time since the start. Key 1 at 5 in
// the first is 10 + 5 = 15, the start of key 1 in the second. The other cursor is at 20, so 5 into
// that key of 15: (5 << 15) / 15 = 10922, kept as a fraction because the input was one.
TEST_F(KeyTrackTest, StepKeySetMatchesTheAbsoluteTime) {
    const uint32_t a = img.vectorTrack({{10, 0, 0, 0}, {20, 0, 0, 0}});
    const uint32_t b = img.rotationTrack({{15, {0, 0, 0, 4096}}, {15, {0, 0, 0, 4096}}});
    img.load();
    const KeyCursor inFrames = cursorAt(1, 5);
    KeyCursor out{};
    stepKeySet(img.at<KeyTrack>(a), &inFrames, img.at<KeyTrack>(b), &out);
    EXPECT_EQ(out.key(), 1);
    EXPECT_EQ(out.timeWord(), 0 << 1);
    const KeyCursor inFraction = cursorAt(1, 16384, true); // 20 frames in
    stepKeySet(img.at<KeyTrack>(a), &inFraction, img.at<KeyTrack>(b), &out);
    EXPECT_EQ(out.key(), 1);
    EXPECT_EQ(out.timeWord(), uint16_t((5 << 15) / 15 << 1 | 1));
}

// Rotation keys are quaternions with 4096 as 1.0, and come out as angles with 4096 to a full turn,
// so an eighth is 512 and a quarter 1024. The tolerances allow for integer rounding.
TEST_F(KeyTrackTest, RotationKeysBlendAndBecomeAngles) {
    const uint32_t t = img.rotationTrack({{10, {0, 0, 0, 4096}}, {10, {0, 0, 2896, 2896}}});
    img.load();
    const KeyTrack* track = img.at<KeyTrack>(t);
    const KeyCursor half = cursorAt(0, 5);
    int16_t q[4];
    ASSERT_EQ(evalKeyPair(track, &half, q), 1);
    // Half way from no turn to a quarter turn about z: an eighth turn, {0, 0, sin 22.5, cos 22.5}.
    EXPECT_NEAR(q[2], 1567, 8);
    EXPECT_NEAR(q[3], 3784, 8);
    int16_t angles[3];
    ASSERT_EQ(evalRotationTrack(track, &half, angles), 1);
    EXPECT_NEAR(angles[0], 0, 2);
    EXPECT_NEAR(angles[1], 0, 2);
    EXPECT_NEAR(angles[2], 512, 4);
    // On the last key the time of 3 has no effect: the key's own quarter turn comes out.
    const KeyCursor last = cursorAt(1, 3);
    ASSERT_EQ(evalRotationTrack(track, &last, angles), 1);
    EXPECT_NEAR(angles[2], 1024, 4);
}

TEST_F(KeyTrackTest, WalkAlongATrackByDistance) {
    // Tangents of 1000 at both ends make x run evenly from 0 to 1000, so a distance walked should
    // equal the change in x and the steps can be added up: 100, then 400, then 250.
    const uint32_t t = img.vectorTrack({{10, 0, 0, 0, {1000, 0, 0}}, {10, 1000, 0, 0, {}, {1000, 0, 0}}});
    img.load();
    const KeyTrack* track = img.at<KeyTrack>(t);
    KeyCursor c = cursorAt(0, 0);
    const int16_t* p = evalPositionTrack(track, 100, &c);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p[0], 100, 4);
    EXPECT_EQ(c.timeWord() & 1, 1); // kept in fraction units
    p = evalPositionTrack(track, 300, &c);
    EXPECT_NEAR(p[0], 400, 6);
    p = evalPositionTrack(track, -150, &c);
    EXPECT_NEAR(p[0], 250, 8);
    // Far past the end: the walk stops at the key boundary, on the last key's value.
    p = evalPositionTrack(track, 5000, &c);
    EXPECT_EQ(p[0], 1000);
    EXPECT_EQ(c.key(), 1);
    // From here forward there is nowhere left to go, and the same value comes back.
    p = evalPositionTrack(track, 50, &c);
    EXPECT_EQ(p[0], 1000);
    EXPECT_EQ(evalPositionTrack(nullptr, 50, &c), nullptr);
    EXPECT_EQ(evalPositionTrack(track, 50, nullptr), nullptr);
}

TEST_F(KeyTrackTest, WalkFromTheLastKeyOfAStoppingTrackGoesNowhere) {
    const uint32_t t = img.vectorTrack({{10, 0, 0, 0}, {10, 1000, 0, 0}});
    img.load();
    // Already on the last key going forward: the last key's value at once, the cursor as it was.
    KeyCursor c = cursorAt(1, 4);
    const int16_t* p = evalPositionTrack(img.at<KeyTrack>(t), 100, &c);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 1000);
    EXPECT_EQ(c.key(), 1);
    EXPECT_EQ(c.timeWord(), uint16_t(4 << 1));
}

// A placement's key set wins over the model's. Model keys are relative and use the object's own
// cursors; placement keys use the cursors stored in the key set, except for a key-driven child,
// which gets its own so that it does not move its parent's.
TEST_F(KeyTrackTest, ObjectKeySetSourcesAndCursors) {
    const uint32_t track = img.vectorTrack({{10, 0, 0, 0}});
    const uint32_t placed = img.keySet(track);
    const uint32_t model = img.keySet(track);
    const uint32_t def = img.objectDef(0, "keyed___");
    modelKeySet(def, model);
    const uint32_t bare = img.objectDef(0, "bare____");
    const uint32_t withKeys = img.placement(def);
    img.placementKeySet(withKeys, placed);
    const uint32_t without = img.placement(def);
    img.load();

    struct Case {
        uint32_t def, placement, flags;
        uint32_t keySet;
        int32_t perObject, relative;
    } cases[] = {
        {def, withKeys, 0, placed, 0, 0},
        {def, withKeys, OBJ_CHILD, placed, 1, 0},
        {def, withKeys, OBJ_CHILD | OBJ_NOT_KEY_DRIVEN, placed, 0, 0},
        {def, without, 0, model, 0, 1},
        {def, 0, 0, model, 0, 1},
        {bare, 0, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Object* obj =
            spawn(img.at<ObjectDef>(c.def), c.placement != 0 ? img.at<Placement>(c.placement) : nullptr);
        // Set after the spawn, so that the look-up and not the spawn is what sees them.
        obj->flags |= c.flags;
        // Starting at -1 shows that both answers are written, also when there is no key set.
        int32_t perObject = -1, relative = -1;
        KeySet* ks = objectKeySet(obj, &perObject, &relative);
        EXPECT_EQ(ks, c.keySet != 0 ? img.at<KeySet>(c.keySet) : nullptr) << "case " << i;
        EXPECT_EQ(perObject, c.perObject) << "case " << i;
        EXPECT_EQ(relative, c.relative) << "case " << i;
        KeyCursor* a = keyCursorA(obj, ks, perObject, relative);
        KeyCursor* own = &obj->keyCursors()[0];
        if (ks == nullptr) {
            EXPECT_EQ(a, nullptr);
        } else {
            EXPECT_EQ(a, perObject || relative ? own : ks->cursor(0)) << "case " << i;
            // Cursor C has index 2 in either place, after A at index 0.
            EXPECT_EQ(keyCursorC(obj, ks, perObject, relative),
                      perObject || relative ? own + 2 : ks->cursor(2));
        }
    }
}

// Placement keys are absolute and replace position, rotation and scale; model keys are added to
// the home position, 1000 + 100 = 1100. 2896 is 4096 times the cosine of 45 degrees, so the
// rotation key is a quarter turn about z, 1024 as an angle.
TEST_F(KeyTrackTest, PlacementKeysPutTheObjectOnTheFirstKeys) {
    const uint32_t pos = img.vectorTrack({{10, 100, 200, 300}, {10, 0, 0, 0}});
    const uint32_t rot = img.rotationTrack({{10, {0, 0, 2896, 2896}}, {10, {0, 0, 0, 4096}}});
    const uint32_t scl = img.vectorTrack({{10, 4096, 2048, 1024}});
    const uint32_t def = img.objectDef(0, "keyed___");
    const uint32_t p = img.placement(def);
    const uint32_t ks = img.keySet(pos, rot, scl);
    img.placementKeySet(p, ks);
    const uint32_t relDef = img.objectDef(0, "model___");
    modelKeySet(relDef, img.keySet(pos, rot));
    img.load();

    Object* absolute = spawn(img.at<ObjectDef>(def), img.at<Placement>(p));
    objectApplyPlacementKeys(absolute, gGameState);
    EXPECT_EQ(absolute->pos.x, 100);
    EXPECT_EQ(absolute->pos.z, 300);
    EXPECT_EQ(absolute->scale.x, 4096);
    EXPECT_EQ(absolute->scale.y, 2048); // x, y, z in order here
    EXPECT_EQ(absolute->scale.z, 1024);
    // Shared keys turn the object through the key set's matrix.
    EXPECT_NE(absolute->flags & OBJ_KEY_MATRIX, 0u);
    int16_t want[3][3];
    // The expected matrix is built from the angle, which checks the quaternion's direction as well
    // as its size.
    matrixIdentity(want);
    rotMatrixZ(1024, want);
    const KeySet* set = img.at<KeySet>(ks);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(set->matrix(r, c), want[r][c], 2) << r << "," << c;

    // Model keys are relative: added to the home position, the rotation as three angles.
    Object* relative = spawn(img.at<ObjectDef>(relDef));
    relative->homePos = SVector{1000, 1000, 1000};
    objectApplyPlacementKeys(relative, gGameState);
    EXPECT_EQ(relative->pos.x, 1100);
    EXPECT_EQ(relative->pos.z, 1300);
    EXPECT_EQ(relative->flags & OBJ_KEY_MATRIX, 0u);
    EXPECT_NEAR(relative->rot.z, 1024, 4);
}

// Both keys last 4 frames, so the end comes after 8: seven steps return 0 and the eighth returns
// 1. The cursors used are the ones in the key set, which is why the test can read and reset them
// there.
TEST_F(KeyTrackTest, SteppingRunsToTheEndAndReportsIt) {
    const uint32_t pos = img.vectorTrack({{4, 0, 0, 0}, {4, 400, 0, 0}});
    const uint32_t scl = img.vectorTrack({{4, 100, 200, 300}, {4, 100, 200, 300}});
    const uint32_t def = img.objectDef(0, "keyed___");
    const uint32_t p = img.placement(def);
    const uint32_t ks = img.keySet(pos, 0, scl);
    img.placementKeySet(p, ks);
    img.load();
    Object* obj = spawn(img.at<ObjectDef>(def), img.at<Placement>(p));
    objectApplyPlacementKeys(obj, gGameState);
    int32_t result = 0;
    int steps = 0;
    // Leaves the loop on any non-zero result, which includes -1 for an object without keys; the
    // check for 1 below tells the two apart.
    while ((result = objectEvalKeys(obj, nullptr, nullptr, nullptr, 1)) == 0)
        ++steps;
    EXPECT_EQ(steps, 7); // the eighth frame, after both keys' durations, reports the end
    EXPECT_EQ(result, 1);
    EXPECT_EQ(obj->pos.x, 400);
    // Scale components 1 and 2 go to z and y.
    EXPECT_EQ(obj->scale.x, 100);
    EXPECT_EQ(obj->scale.y, 300);
    EXPECT_EQ(obj->scale.z, 200);
    KeySet* set = img.at<KeySet>(ks);
    EXPECT_EQ(keySetFinished(set, set->cursor(0), set->cursor(1), set->cursor(2)), 1);
    keyCursorsReset(obj, set->cursor(0), nullptr, set->cursor(2));
    EXPECT_EQ(keySetFinished(set, set->cursor(0), set->cursor(1), set->cursor(2)), -1);

    EXPECT_EQ(objectKeyDuration(obj), 8);
    // A seek sets the time and moves the object at once, without a step: frame 2 of 4 puts it at
    // 200.
    objectSeekKeys(obj, kKeyTimeEnd, nullptr, nullptr, nullptr);
    EXPECT_EQ(obj->pos.x, 400);
    objectSeekKeys(obj, 2, nullptr, nullptr, nullptr);
    EXPECT_EQ(obj->pos.x, 200); // half way between equal-tangent keys
    EXPECT_EQ(objectKeyTime(obj, set->cursor(0)), 2);

    Object* loose = spawn(img.at<ObjectDef>(def));
    // No placement and no model keys: evaluation answers -1, not the 1 of a finished set.
    EXPECT_EQ(objectEvalKeys(loose, nullptr, nullptr, nullptr, 1), -1);
    EXPECT_EQ(objectKeyDuration(loose), 0);
}

// The key's offset is turned by the placement before it is added to the home: {100, 0, 0} becomes
// {0, 100, 0}, and 20 + 100 gives y 120.
TEST_F(KeyTrackTest, RelativeKeysTurnWithThePlacement) {
    const uint32_t pos = img.vectorTrack({{4, 100, 0, 0}});
    const uint32_t def = img.objectDef(0, "model___");
    modelKeySet(def, img.keySet(pos));
    const uint32_t p = img.placement(def);
    img.placementRotation(p, 0, 0, 1024);
    img.load();
    Object* obj = spawn(img.at<ObjectDef>(def), img.at<Placement>(p));
    obj->homePos = SVector{10, 20, 30};
    // The last argument is the step: 0 places the object at the cursors' present time.
    EXPECT_EQ(objectEvalKeys(obj, nullptr, nullptr, nullptr, 0), 0);
    // A quarter turn about z carries +x onto +y.
    EXPECT_EQ(obj->pos.x, 10);
    EXPECT_EQ(obj->pos.y, 120);
    EXPECT_EQ(obj->pos.z, 30);
}

// Child and parent share one key set. Two steps of the child move just its own cursor to frame 2;
// the set's cursor stays at 0 until the parent steps it to 1.
TEST_F(KeyTrackTest, ChildrenStepTheirOwnCursors) {
    const uint32_t pos = img.vectorTrack({{4, 0, 0, 0}, {4, 400, 0, 0}});
    const uint32_t def = img.objectDef(0, "keyed___");
    const uint32_t p = img.placement(def);
    const uint32_t ks = img.keySet(pos);
    img.placementKeySet(p, ks);
    img.load();
    Object* parent = spawn(img.at<ObjectDef>(def), img.at<Placement>(p));
    Object* child = spawn(img.at<ObjectDef>(def));
    // Made a child by hand: the shared placement gives it the keys and the flag gives it its own
    // cursors.
    child->placement = img.at<Placement>(p);
    child->flags |= OBJ_CHILD;
    objectEvalKeys(child, nullptr, nullptr, nullptr, 1);
    objectEvalKeys(child, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(child->keyCursors()[0].timeWord(), 2 << 1);
    EXPECT_EQ(img.at<KeySet>(ks)->cursor(0)->word, 0u);
    objectEvalKeys(parent, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(img.at<KeySet>(ks)->cursor(0)->timeWord(), 1 << 1);
}

} // namespace
