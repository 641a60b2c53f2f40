/*
 * Checks when a generator object makes children, what it passes to them, and how it ends. The
 * fixture writes a generator placement with its parameter block, and each test then loads the
 * level, spawns the generator and steps frames. Results are read from the active object list, from
 * logic variable 0, which the signal counts in, and from the captured signals, shatters and
 * emitters. The order build, load, spawn matters, because the block and keys must be in the level
 * data before the generator reads them.
 */
#include <gtest/gtest.h>

#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint32_t kDefGeneratorDefaults = 0x400;

class Generator : public ScriptTest {
  protected:
    // Handles into the level data, zero until build() fills them; def(), placement() and addr()
    // resolve them once the level is loaded.
    uint32_t gen = 0, spark = 0, signal = 0, genDef = 0;

    // A generator at (100, 200, 0) that makes "spark___" objects; its signal counts in logic 0.
    void build(int32_t period, int32_t delay, int16_t flags, int8_t runSignal = 1, const char* name = "spark",
               uint32_t genFlags = 0, bool keys = false) {
        genDef = type("gengen", "gengen__", {}, 0, {}, genFlags);
        spark = type("spark", "", {}, 10);
        gen = level().place(genDef, 100, 200, 0);
        // Children share the placement's key cursors: without keys they stay until the test ends.
        if (keys) level().keys(gen, {{30, 100, 200, 0}, {0, 100, 200, 300}});
        // Made before the block because the block's last field points to it. The pointer is
        // written even when runSignal is 0, so that byte alone decides whether the signal runs.
        signal = countingSignal(0);
        level().params(gen, ParamBlock()
                                .i32(period)
                                .i32(delay)
                                .name(name)
                                .i16(flags)
                                .u8(uint8_t(runSignal))
                                .u8(0)
                                .ptr(signal));
    }
    // Matches by type definition, so the generator itself is not counted. Objects already marked
    // killed but still linked in the list are left out.
    int sparks() const {
        int n = 0;
        for (const Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->def == def(spark) && !(o->flags & OBJ_KILLED)) ++n;
        return n;
    }
    // The frames (from 1) in which a child appeared, over `n` frames.
    std::vector<int> spawnFrames(int n) {
        // Compares the count before and after each single frame. A child removed in the same frame
        // as another appears would hide the spawn, so the schedule cases build without keys.
        std::vector<int> out;
        for (int f = 1; f <= n; ++f) {
            const int before = sparks();
            frames();
            if (sparks() > before) out.push_back(f);
        }
        return out;
    }
};

struct ScheduleCase {
    const char* name;
    int32_t period, delay;
    int16_t flags;
    std::vector<int> expected; // spawn frames among the first 12
};

class GeneratorSchedule : public Generator, public ::testing::WithParamInterface<ScheduleCase> {};

// With period 4 and delay 5, frames 1 to 5 use up the delay, the first child comes in frame 6 and
// the next in 10; the one after, in 14, falls outside the 12 frames.
TEST_P(GeneratorSchedule, SpawnsOnItsSchedule) {
    const ScheduleCase& c = GetParam();
    build(c.period, c.delay, c.flags);
    loadOrFail();
    spawn(gen);
    EXPECT_EQ(spawnFrames(12), c.expected);
    EXPECT_EQ(logicVariables[0], int32_t(c.expected.size())); // the signal runs at every spawn time
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, GeneratorSchedule,
    ::testing::Values(ScheduleCase{"NoDelayFirstCallThenEveryPeriod", 4, 0, 0, {1, 5, 9}},
                      ScheduleCase{"DelayPutsTheFirstSpawnOneCallAfterIt", 4, 5, 0, {6, 10}},
                      ScheduleCase{"PeriodOneEveryFrame", 1, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      ScheduleCase{
                          "PeriodZeroEveryFrameToo", 0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      ScheduleCase{"NegativeDelayNeverEnds", 2, -3, 0, {}},
                      ScheduleCase{"SeekFlagSkipsTheDelay", 5, 7, 0x4, {1, 6, 11}}),
    CaseName());

TEST_F(Generator, ChildrenShareItsPlacementButNotItsBlockAndTheirTypeDiesAtSplineEnd) {
    build(3, 0, 0);
    loadOrFail();
    Object* g = spawn(gen);
    EXPECT_TRUE(g->flags & OBJ_HIDDEN);
    EXPECT_TRUE(g->flags & OBJ_NOT_KEY_DRIVEN);
    // The flag belongs to the shared type, not to one child: it is still clear after the generator
    // spawns and is set once the first child has been made.
    EXPECT_FALSE(def(spark)->flags() & DEF_KILL_AT_KEYS_END);
    frames();
    Object* child = list->activeHead;
    ASSERT_EQ(child->def, def(spark));
    EXPECT_EQ(objectParent(child), g);
    EXPECT_EQ(child->placement, placement(gen));
    EXPECT_EQ(child->params, 0u);
    EXPECT_TRUE(child->flags & OBJ_CHILD);
    EXPECT_TRUE(def(spark)->flags() & DEF_KILL_AT_KEYS_END);
    EXPECT_EQ(captured().signals.size(), 1u);
    EXPECT_EQ(captured().signals[0].owner, g);
}

// Period 2 without delay spawns in frames 1 and 3, hence two children in four frames.
TEST_F(Generator, RunsNoSignalWhenItsFlagIsZero) {
    build(2, 0, 0, 0);
    loadOrFail();
    spawn(gen);
    frames(4);
    EXPECT_EQ(sparks(), 2);
    EXPECT_TRUE(captured().signals.empty());
}

// The delay of 30 is not waited out here: the seek flag turns it into the first child's starting
// key time. The second child, made in frame 3, starts from the beginning of the track and so is
// still below 300.
TEST_F(Generator, ItsTypeFlagGivesChildrenTheDefaultOperationsAndSeeksTheFirstOnly) {
    build(2, 30, 0x4, 1, "spark", kDefGeneratorDefaults, true);
    loadOrFail();
    spawn(gen);
    frames();
    Object* first = list->activeHead;
    ASSERT_EQ(first->def, def(spark));
    EXPECT_EQ(first->process, objectDefaultProcess);
    EXPECT_EQ(first->collide, objectDefaultCollide);
    // Sought to key time 30, the end of the first key: at the second key's point.
    EXPECT_EQ(first->pos.z, 300);
    frames(2);
    Object* second = list->activeHead;
    ASSERT_NE(second, first);
    EXPECT_LT(second->pos.z, 300);
}

TEST_F(Generator, KillsItselfWhenTheSpawnTypeIsAbsent) {
    build(1, 0, 0, 1, "nothere");
    loadOrFail();
    spawn(gen);
    frames(2); // the default death takes one frame
    EXPECT_EQ(placement(gen)->liveObject(), 0u);
    EXPECT_EQ(sparks(), 0);
}

TEST_F(Generator, ADeathSignalWordRemovesItAtItsNextFrameAndIsCleared) {
    build(1, 0, 0);
    loadOrFail();
    spawn(gen);
    frames(2);
    ASSERT_EQ(sparks(), 2);
    // Sets the word that deathSignal() reads. With period 1 a third child would be due in the next
    // frame; the count staying at 2 shows that the generator goes before it spawns again.
    wr32(placement(gen)->raw + 44, addr(signal));
    frames();
    EXPECT_EQ(placement(gen)->liveObject(), 0u);
    EXPECT_EQ(placement(gen)->deathSignal(), 0u);
    EXPECT_EQ(sparks(), 2);
}

// Period 2 gives shatters in frames 1 and 3. They follow the generator's own key set, and since no
// child is made, the spawn type never gets its kill flag.
TEST_F(Generator, AFragmentGeneratorShattersTheTypeModelAndMakesNoObjects) {
    build(2, 0, 0x1, 1, "spark", 0, true);
    loadOrFail();
    spawn(gen);
    frames(3);
    EXPECT_EQ(sparks(), 0);
    ASSERT_EQ(captured().shatters.size(), 2u);
    EXPECT_EQ(captured().shatters[0].keys, ptr32<KeySet>(placement(gen)->keySet()));
    EXPECT_EQ(addr32(captured().shatters[0].model), rd32(ptr32<uint8_t>(def(spark)->modelTable(), 4)));
    EXPECT_EQ(captured().shatters[0].emitter, nullptr);
    EXPECT_FALSE(def(spark)->flags() & DEF_KILL_AT_KEYS_END);
    EXPECT_EQ(captured().emitters, 0);
}

TEST_F(Generator, AKeptEmitterIsTakenOnceAndUsedForEveryShatter) {
    build(1, 0, 0x1 | 0x2);
    loadOrFail();
    spawn(gen);
    // The emitter is already taken at spawn, before any frame has run; the later shatters reuse
    // it.
    EXPECT_EQ(captured().emitters, 1);
    frames(3);
    ASSERT_EQ(captured().shatters.size(), 3u);
    EXPECT_NE(captured().shatters[0].emitter, nullptr);
    EXPECT_EQ(captured().shatters[2].emitter, captured().shatters[0].emitter);
}

} // namespace
