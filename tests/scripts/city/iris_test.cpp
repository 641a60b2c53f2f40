// Iris doors, the generator and the gurney: the entry and exit signals, the group's opening and
// closing, the LOOK lock and its delay; the generator's period, its guards and its first child's seek;
// the gurney's model change and its re-seek.
#include "game/objects/objref.h"
#include "game/scripts/city/iris.h"

#include <gtest/gtest.h>

#include <string>

#include "game/camera/camera.h"
#include "game/camera/camerastate.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// The iris's animation length. The last frame, shown when fully open, is therefore 5.
constexpr int16_t kIrisFrames = 6;

// Sets up three irises so far apart that the hero can stand in the zone of only one at a time.
// What happens to iris B therefore comes from the group and not from its own zone.
class Iris : public ScriptTest {
  protected:
    uint32_t irisA = 0, irisB = 0, loner = 0, entry = 0, exitSig = 0;
    Object* a = nullptr;
    Object* b = nullptr;
    // Iris A drives itself and iris B (its group); both share one group list. A third iris stands
    // alone, outside any group.
    void make(bool spawnB = true) {
        level().theme("qorop___");
        // Each 32-bit data word packs two i16 values, low half first, so these two words read as
        // 100, 200, 300, 400.
        const uint32_t t = type("iris", "iris____", {kIrisFrames}, 40, {100 | 200u << 16, 300 | 400u << 16});
        irisA = level().place(t, 0, 0, 0);
        irisB = level().place(t, 0, 3000, 0);
        // The loner gets neither a group nor parameters, so it has no signals to run.
        loner = level().place(t, 6000, 0, 0);
        level().group({irisA, irisB});
        entry = countingSignal(kOne);
        exitSig = countingSignal(kOne);
        // Both irises share the two signals, so a count of 1 also shows that iris B did not run
        // them a second time for itself.
        level().params(irisA, ParamBlock().ptr(entry).ptr(exitSig));
        level().params(irisB, ParamBlock().ptr(entry).ptr(exitSig));
        loadOrFail();
        cameraInit(&gCamera);
        // The camera has to be in place before the frames run, as the LOOK lock is read from its
        // lock word.
        gs->camera = &gCamera;
        // The hero starts 5000 away, outside every zone, so that a test's later move into a zone
        // counts as an entry.
        heroAt(0, -5000, 0);
        a = spawn(irisA);
        // With spawnB false, iris B stays in the group list but has no object, and b stays null.
        if (spawnB) b = spawn(irisB);
    }
    int runs(uint32_t signal) const {
        int n = 0;
        for (Addr32 s : signalStreams())
            n += s == streamOf(signal);
        return n;
    }
    bool lookRefused() const { return gCamera.lock & CAMERA_LOCK_NO_LOOK; }
};

TEST_F(Iris, EnteringRunsTheEntrySignalOnceAndOpensTheGroup) {
    make();
    // The hero is 700 from iris A but 3700 from iris B, so B opens only because A drives the
    // group.
    heroAt(0, -700, 100);
    frames();
    EXPECT_EQ(runs(entry), 1);
    EXPECT_TRUE(lookRefused());
    EXPECT_EQ(a->state(), IRIS_OPENING);
    EXPECT_EQ(b->state(), IRIS_OPENING);
    // Ten more frames outlast the 6-frame animation, so the iris has come to hold its last frame.
    frames(10);
    EXPECT_EQ(runs(entry), 1) << "once per entry";
    EXPECT_EQ(a->state(), IRIS_OPEN);
    EXPECT_EQ(a->frame, kIrisFrames - 1);
}

// y and z place the hero relative to iris A at the origin, and inside says whether the entry
// signal must run.
struct ZoneCase {
    const char* name;
    int16_t y, z;
    bool inside;
};
class IrisZone : public Iris, public ::testing::WithParamInterface<ZoneCase> {};

// x stays 0, so the distance is simply the size of y. Both limits are exclusive: 799 is inside and
// 800 is not, just as 599 is inside and 600 is not, above or below.
TEST_P(IrisZone, TheEntryZoneIsWithin800AndStrictlyWithin600InHeight) {
    const ZoneCase& c = GetParam();
    make();
    heroAt(0, c.y, c.z);
    frames();
    EXPECT_EQ(runs(entry), c.inside ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, IrisZone,
                         ::testing::Values(ZoneCase{"At799", -799, 0, true}, ZoneCase{"At800", -800, 0, false},
                                           ZoneCase{"At599Above", 0, 599, true},
                                           ZoneCase{"At600Above", 0, 600, false},
                                           ZoneCase{"At599Below", 0, -599, true},
                                           ZoneCase{"At600Below", 0, -600, false}),
                         CaseName());

TEST_F(Iris, LeavingWithinTheSquareRunsTheExitSignalAndTheIrisesCloseBehind) {
    make();
    heroAt(0, -700, 0);
    // Twelve frames are enough to finish the 6-frame opening, so the exit is tested from a fully
    // open iris.
    frames(12);
    ASSERT_EQ(a->state(), IRIS_OPEN);
    heroAt(0, -1000, 0); // out of the zone, inside the 1100 square
    frames();
    EXPECT_EQ(runs(exitSig), 1);
    // With the frame above this makes three frames since the hero left: the two for which the iris
    // is held open, and the one that starts the closing.
    frames(2);
    EXPECT_EQ(a->state(), IRIS_CLOSING) << "held open 2 frames after the hero left";
    frames(kIrisFrames + 2);
    EXPECT_EQ(a->state(), IRIS_CLOSED);
    EXPECT_EQ(a->frame, 0);
    EXPECT_EQ(runs(exitSig), 1) << "once per exit";
}

TEST_F(Iris, LeavingBeyondTheSquareRunsNoExitSignal) {
    make();
    heroAt(0, -700, 0);
    frames(12);
    // 1100 is exactly the edge of the square, and the edge counts as outside.
    heroAt(0, -1100, 0);
    frames();
    EXPECT_EQ(runs(exitSig), 0);
}

TEST_F(Iris, LookStaysRefusedTwoFramesAfterTheExitAndUntilTheIrisHasClosed) {
    make();
    heroAt(0, -700, 0);
    frames(12);
    heroAt(0, -1000, 0);
    frames(3);
    EXPECT_TRUE(lookRefused()) << "two frames after the exit the iris is still closing";
    // On each pass where LOOK is still refused the iris must not yet be closed, so the lock cannot
    // outlast the closing. The limit of 20 ends the loop if the lock is never given back.
    for (int f = 1; f <= 20 && lookRefused(); ++f) {
        EXPECT_NE(a->state(), IRIS_CLOSED) << f;
        frames();
    }
    EXPECT_FALSE(lookRefused());
    EXPECT_EQ(a->state(), IRIS_CLOSED) << "LOOK is given back once the iris has closed";
}

TEST_F(Iris, AnIrisOutsideTheGroupItDrivesStaysClosed) {
    make();
    Object* c = spawn(loner);
    // 700 from the loner but 6000 from iris A, so only the loner has the hero in its zone.
    heroAt(6000, -700, 0);
    frames();
    EXPECT_EQ(c->state(), IRIS_CLOSED) << "its own group has no members";
    EXPECT_EQ(a->state(), IRIS_CLOSED);
}

TEST_F(Iris, GroupMembersWithoutALiveObjectAreSkipped) {
    // The group list still names iris B's placement, so the walk through the group must check for
    // a live object before it sets a state.
    make(false);
    heroAt(0, -700, 0);
    frames();
    EXPECT_EQ(a->state(), IRIS_OPENING);
}

TEST_F(Iris, ItsInitFillsTheBoxFromItsTypeData) {
    make();
    // w0..w3 = 100, 200, 300, 400: the box's i16 words follow the engine's words and the iris's four.
    const auto& words = scriptData<std::array<int16_t, 42>>(a);
    // 50 and -50 span w0 = 100, -364 and -64 span w2 = 300, and the last value equals w3 = 400.
    const std::array<int16_t, 7> expected = {50, -50, 420, -420, -364, -64, 400};
    EXPECT_EQ((std::array<int16_t, 7>{words[34], words[35], words[36], words[37], words[38], words[39], words[40]}),
              expected);
}

// ---- Generator -----------------------------------------------------------------------------------

class CityGenerator : public ScriptTest {
  protected:
    uint32_t gen = 0, gen2 = 0, childType = 0;
    // period and limit come first in the parameter block, then the name of the type to release and
    // the flags word. genFlags goes into the generator's own type instead, where the seek flag is
    // looked for.
    void make(uint32_t period, uint32_t limit = 0, int16_t flags = 0, uint32_t genFlags = 0,
              const char* name = "gurney") {
        level().theme("qorop___");
        const uint32_t t = type("tvgen", "tvgen___", {}, 40, {}, genFlags);
        gen = level().place(t, 0, 0, 0);
        gen2 = level().place(t, 0, 500, 0);
        // The path takes 100 units of time to go from x = 0 to x = 1000, so a child's x divided by
        // 10 tells how far along in time it is.
        level().keys(gen, {{100, 0, 0, 0}, {1, 1000, 0, 0}});
        level().params(gen, ParamBlock().u32(period).u32(limit).name(name).i16(flags));
        level().params(gen2, ParamBlock().u32(period).u32(limit).name(name).i16(flags));
        childType = type("gurney", "");
        loadOrFail();
    }
    // Walks the active list from its head. A newer child comes before an older one, so index 0 is
    // the latest, which the seek test relies on.
    std::vector<Object*> children(const Object* parent) const {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectParent(o) == parent) out.push_back(o);
        return out;
    }
};

TEST_F(CityGenerator, ItIsHiddenAndReleasesItsTypeOnEveryMultipleOfItsPeriod) {
    make(30);
    Object* g = spawn(gen);
    EXPECT_TRUE(g->flags & OBJ_HIDDEN);
    frames(); // frame count 0
    ASSERT_EQ(children(g).size(), 1u);
    Object* c = children(g)[0];
    EXPECT_EQ(c->params, 0u);
    // The flag is set on the child's type, not on the single object, so it holds for every object
    // of that type.
    EXPECT_TRUE(def(childType)->flags() & DEF_KILL_AT_KEYS_END);
    // These are frame counts 1 to 29, none a multiple of 30. The next frame has count 30 and
    // releases the second child.
    frames(29);
    EXPECT_EQ(children(g).size(), 1u);
    frames();
    EXPECT_EQ(children(g).size(), 2u);
}

TEST_F(CityGenerator, GeneratorsWithTheSamePeriodFireOnTheSameFrames) {
    make(30);
    frames(7);
    Object* g1 = spawn(gen);
    frames(5);
    Object* g2 = spawn(gen2);
    EXPECT_TRUE(children(g1).empty());
    // 7 + 5 + 19 = 31 frames have run, which are counts 0 to 30. Both fire at 30 although they
    // were made at 7 and 12, because the period is measured on the shared frame count and not from
    // the spawn.
    frames(19); // through frame count 30
    EXPECT_EQ(children(g1).size(), 1u);
    EXPECT_EQ(children(g2).size(), 1u);
}

// A period of 1 fires on each frame, so three frames give three children.
TEST_F(CityGenerator, APeriodOf0CountsAs1) {
    make(0);
    Object* g = spawn(gen);
    frames(3);
    EXPECT_EQ(children(g).size(), 3u);
}

TEST_F(CityGenerator, WithoutItsTypeItKillsItself) {
    // No type in the level has this name. The generator finds that out at run time and gives up
    // its process instead of releasing anything.
    make(30, 0, 0, 0, "nothing");
    Object* g = spawn(gen);
    frames();
    EXPECT_NE(g->process, tvgenProcess);
    EXPECT_TRUE(children(g).empty());
}

// The generator's own type flag that lets its first child start partway along the path.
constexpr uint32_t kDefSeekFirstChild = 0x400;

TEST_F(CityGenerator, OnlyTheFirstChildStartsPartwayAlongItsPath) {
    make(10, 50, 4, kDefSeekFirstChild);
    Object* g = spawn(gen);
    frames();
    ASSERT_EQ(children(g).size(), 1u);
    const int16_t first = children(g)[0]->pos.x;
    // Time 50 of 100 on a path 1000 long is x = 500. The margin of 40 allows for movement in the
    // frame of the release.
    EXPECT_NEAR(first, 500, 40) << "sought to time 50 of 100";
    frames(10);
    ASSERT_EQ(children(g).size(), 2u);
    // Index 0 is now the newer child.
    EXPECT_LT(children(g)[0]->pos.x, 100) << "the second starts at the path's start";
}

class CityGeneratorFlags : public CityGenerator, public ::testing::WithParamInterface<uint32_t> {};

// Without its type's flag 0x400 (whatever other flags it has) the first child starts at the path's start.
TEST_P(CityGeneratorFlags, NoSeekWithoutItsTypesFlag) {
    // The same period, limit and flags word as in the seek test, so the type's flags are the only
    // difference.
    make(10, 50, 4, GetParam());
    Object* g = spawn(gen);
    frames();
    ASSERT_EQ(children(g).size(), 1u);
    EXPECT_LT(children(g)[0]->pos.x, 100);
}

INSTANTIATE_TEST_SUITE_P(TypeFlags, CityGeneratorFlags, ::testing::Values(0u, uint32_t(DEF_EFFECT_HANDLES)),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // flags are written as a plain number.
                             return "Flags" + std::to_string(info.param);
                         });

// ---- Gurney --------------------------------------------------------------------------------------

class Gurney : public ScriptTest {};

TEST_F(Gurney, DropsItsAlternativeModelAt40AndReseeksOncePerPass) {
    level().theme("qorop___");
    const uint32_t p = level().place(type("tvgurny", "tvgurny_"), 0, 0, 0);
    // The first two legs take 100 units of time each, and the last key ends the path.
    level().keys(p, {{100, 0, 0, 0}, {100, 1000, 0, 0}, {1, 1000, 1000, 0}});
    loadOrFail();
    Object* g = spawn(p);
    EXPECT_TRUE(g->flags & OBJ_CLIP_NEAR_POLY);
    // A reference, so the words read below follow the object as the frames run.
    const auto& words = scriptData<std::array<int32_t, 3>>(g);
    const int32_t duration = words[2];
    EXPECT_GT(duration, 100);
    // Set by hand so that its clearing can be seen: frame 39 must still show 3 and frame 40 must
    // show 0.
    g->altModel = 3;
    frames(39);
    EXPECT_EQ(g->altModel, 3);
    frames();
    EXPECT_EQ(g->altModel, 0);
    // After the 40 frames above this stops at frame duration - 41, one short of the re-seek at
    // duration - 40.
    frames(duration - 40 - 41);
    EXPECT_EQ(words[1], 0);
    frames();
    EXPECT_EQ(words[1], 1) << "sought back once";
    // The word must stay at 1, or the gurney would seek back again within the same pass.
    frames(20);
    EXPECT_EQ(words[1], 1);
}

} // namespace
