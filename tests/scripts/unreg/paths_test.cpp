// The stop platform, the platform starter, the path runner and the runner spawner.
#include "game/scripts/unreg/paths.h"

#include <gtest/gtest.h>

#include "game/objects/objref.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Paths : public ScriptTest {
  protected:
    // Three points along x at 0, 1000 and 2000 (z 500), each leg `legFrames` long, as a PathPoint array.
    uint32_t points(int32_t legFrames = 10) {
        const uint32_t mark = type("mark", "");
        std::vector<uint32_t> at;
        for (int16_t x : {int16_t(0), int16_t(1000), int16_t(2000)})
            at.push_back(level().place(mark, x, 0, 500));
        ParamBlock b;
        for (uint32_t p : at)
            b.ptr(p).u32(0).i32(legFrames);
        return level().block(b);
    }
};

class Platform : public Paths {
  protected:
    Object* platform = nullptr;
    uint32_t platformPlacement = 0;
    void build(uint32_t flags, bool withStarter = false, int32_t mode = 0) {
        const uint32_t path = points();
        platformPlacement = level().place(type("plat", "stopplat"), 0, 0, 500);
        level().params(platformPlacement, ParamBlock().i32(3).u32(flags).ptr(path));
        if (withStarter) {
            starterPlacement = level().place(type("starter", "pltstart"), 5000, 0, 0);
            level().params(starterPlacement, ParamBlock().i32(200).i32(200).i32(200).i32(mode));
            level().group({starterPlacement, platformPlacement});
        }
        loadWithReason();
        heroAt(-5000, -5000, 0);
        platform = spawn(platformPlacement);
        if (withStarter) starter = spawn(starterPlacement);
    }
    uint32_t starterPlacement = 0;
    Object* starter = nullptr;
    StopPlatformData& d() { return scriptData<StopPlatformData>(platform); }
};

// Without wrap, fall or stop the platform runs back and forth for ever.
TEST_F(Platform, RunsBackAndForthForEver) {
    build(0);
    EXPECT_TRUE(platform->flags & OBJ_KEEP_ALIVE);
    int lo = 10000, hi = -10000, turns = 0, last = platform->pos.x, dir = 0;
    for (int i = 0; i < 200; ++i) {
        frames();
        lo = std::min<int>(lo, platform->pos.x);
        hi = std::max<int>(hi, platform->pos.x);
        const int now = platform->pos.x;
        const int step = now > last ? 1 : now < last ? -1 : 0;
        if (step != 0 && dir != 0 && step != dir) ++turns;
        if (step != 0) dir = step;
        last = now;
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2000);
    EXPECT_GE(turns, 4);
    EXPECT_EQ(d().state, 0);
}

// With wrap it runs from the last point back to point 0 and on again, always forward.
TEST_F(Platform, WrapRunsOnFromTheFirstPoint) {
    build(STOP_WRAP);
    frames(20);
    EXPECT_EQ(platform->pos.x, 2000);
    frames(5);
    EXPECT_EQ(platform->pos.x, 1000) << "halfway back along the wrap leg";
    frames(5);
    EXPECT_EQ(platform->pos.x, 0);
    frames(10);
    EXPECT_EQ(platform->pos.x, 1000);
}

// With stop at the end it waits at the far point; a landing hero sets it going, a rider does not stop
// it, and its rider is carried by its own change of position.
TEST_F(Platform, StopsAtTheEndAndALandingHeroRestartsIt) {
    build(STOP_AT_END);
    frames(20);
    EXPECT_EQ(d().state, 1);
    EXPECT_EQ(platform->pos.x, 2000);
    frames(5);
    EXPECT_EQ(platform->pos.x, 2000);
    heroAt(2000, 0, 560);
    touch(platform, Touch{});
    EXPECT_EQ(d().state, 0);
    for (int i = 0; i < 5; ++i) {
        const SVector before = platform->pos, heroBefore = hero->pos;
        touch(platform, Touch{});
        frames();
        EXPECT_EQ(hero->pos.x - heroBefore.x, platform->pos.x - before.x);
    }
    EXPECT_EQ(hero->pos.x, 1500);
}

// A platform that starts waiting stays until touched.
TEST_F(Platform, StartsWaiting) {
    build(STOP_START_WAITING);
    EXPECT_EQ(d().state, 1);
    frames(10);
    EXPECT_EQ(platform->pos.x, 0);
    touch(platform, Touch{});
    frames(5);
    EXPECT_EQ(platform->pos.x, 500);
}

// At the end a falling platform hops 100, then gains 15 of fall a frame while slower than 160 (so 170 at
// the most) and goes 4000 below where it began to fall; with stop and fall both set, it falls.
TEST_F(Platform, FallsAwayAtTheEnd) {
    build(STOP_FALL_AT_END | STOP_AT_END);
    frames(20);
    EXPECT_EQ(d().state, 2);
    const int16_t start = platform->pos.z;
    frames();
    EXPECT_EQ(platform->pos.z, start + 85);
    int16_t last = platform->pos.z;
    int guard = 0;
    while (!(platform->flags & OBJ_KILLED) && guard++ < 200) {
        frames();
        EXPECT_GE(platform->pos.z - last, -170);
        last = platform->pos.z;
    }
    EXPECT_LT(last, start - 4000);
    EXPECT_GT(last, start - 4000 - 170);
}

// The starter restarts its waiting platform while the hero stands inside its box, but mode 0 not while
// the platform waits at its first point and mode 1 not while it waits at the far end.
struct StarterCase {
    const char* name;
    int32_t mode;
    bool atFarEnd;
    bool restarts;
};
class Starter : public Platform, public ::testing::WithParamInterface<StarterCase> {};
TEST_P(Starter, RestartsTheWaitingPlatformAsItsModeAllows) {
    const StarterCase& c = GetParam();
    build(STOP_AT_END, true, c.mode);
    frames(20); // at the far end
    ASSERT_EQ(d().state, 1);
    if (!c.atFarEnd) {
        touch(platform, Touch{});
        frames(22); // back at the first point
        ASSERT_EQ(d().state, 1);
        ASSERT_EQ(platform->pos.x, 0);
    }
    heroAt(5099, 0, 0);
    frames();
    EXPECT_EQ(d().state, c.restarts ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(Modes, Starter,
                         ::testing::Values(StarterCase{"Mode0FarEnd", 0, true, true},
                                           StarterCase{"Mode0FirstPoint", 0, false, false},
                                           StarterCase{"Mode1FarEnd", 1, true, false},
                                           StarterCase{"Mode1FirstPoint", 1, false, true},
                                           StarterCase{"Mode2FarEnd", 2, true, true},
                                           StarterCase{"Mode2FirstPoint", 2, false, true}),
                         CaseName());

TEST_F(Platform, StarterIgnoresAHeroOutsideItsBox) {
    build(STOP_AT_END, true, 2);
    frames(20);
    heroAt(5100, 0, 0); // on the edge: not strictly inside
    frames();
    EXPECT_EQ(d().state, 1);
}

// The spawner makes a "sparkb__" runner every period; each runner runs the spawner's path once (the
// spawner's block is its path block) and is removed at its end.
TEST_F(Paths, SpawnerMakesRunnersThatRunOnceAndGo) {
    const uint32_t path = points(5);
    type("sparkb", "pathrun_");
    const uint32_t s = level().place(type("spawner", "runspawn"), 0, 0, 0);
    level().params(s, ParamBlock().i32(3).u32(kSpawnerOn).i32(4).u32(0).ptr(path));
    loadWithReason();
    heroAt(-5000, -5000, 0);
    Object* spawner = spawn(s);
    auto runners = [&] {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, "sparkb__") && !(o->flags & OBJ_KILLED)) out.push_back(o);
        return out;
    };
    frames(3);
    EXPECT_TRUE(runners().empty());
    frames();
    ASSERT_EQ(runners().size(), 1u);
    Object* first = runners()[0];
    ObjectRef firstRef;
    objectRefSet(&firstRef, first);
    EXPECT_EQ(xyz(first->pos), (std::array<int, 3>{0, 0, 500}));
    frames(4);
    EXPECT_EQ(runners().size(), 2u);
    EXPECT_EQ(first->pos.x, 800);
    // Point 2 is reached on the runner's 10th frame; the wrap step after it removes it.
    frames(20);
    EXPECT_EQ(objectRefGet(firstRef), nullptr);
    EXPECT_FALSE(runners().empty()) << "the spawner goes on";
    (void)spawner;
}

TEST_F(Paths, SpawnerOffMakesNothing) {
    points(5);
    type("sparkb", "pathrun_");
    const uint32_t s = level().place(type("spawner", "runspawn"), 0, 0, 0);
    level().params(s, ParamBlock().i32(3).u32(0).i32(4).u32(0).u32(0));
    loadWithReason();
    spawn(s);
    const int32_t before = list->activeCount;
    frames(20);
    EXPECT_EQ(list->activeCount, before);
}

} // namespace
