// The cartoon traps: the springing trap's cycle, the hopping trap's hops along its curve, and the
// pusher's timing, position and model shape.
#include "game/scripts/cartoon/traps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "game/core/fixed.h"
#include "game/render/model.h"
#include "scripts/facing.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// i16 values as the type data's 32-bit words (little-endian pairs).
std::vector<uint32_t> words16(const std::vector<int16_t>& v) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < v.size(); i += 2)
        out.push_back(uint16_t(v[i]) | uint32_t(i + 1 < v.size() ? uint16_t(v[i + 1]) : 0) << 16);
    return out;
}

class Traps : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
        heroAt(0, 20000, 0);
    }
};

// Springing trap ----------------------------------------------------------------------------------------

class SpringTrap : public Traps {
  protected:
    uint32_t trap = 0;
    // Animations of three frames each: rise, fall, wind-up.
    Object* make(std::optional<std::array<int16_t, 2>> block) {
        trap = level().place(type("trap", "trapsit_", {3, 3, 3}), 0, 0, 100);
        if (block) level().params(trap, ParamBlock().i16((*block)[0]).i16((*block)[1]).u32(0));
        load();
        return spawn(trap);
    }
};

// Wind-up (2 steps), rise 30 a frame (2), drop 30 a frame until below the rest height (3), settle (2),
// then a pause of the period before the next wind-up.
TEST_F(SpringTrap, SpringsThenRestsForItsPeriod) {
    Object* obj = make(std::array<int16_t, 2>{0, 120});
    EXPECT_EQ(trapView(obj).state, TRAPSIT_WIND_UP);
    frames(1);
    EXPECT_EQ(obj->anim, TRAPSIT_ANIM_WIND_UP);
    EXPECT_EQ(obj->frame, 1);
    frames(1);
    ASSERT_EQ(trapView(obj).state, TRAPSIT_RISE);
    frames(2);
    EXPECT_EQ(obj->pos.z, 160);
    ASSERT_EQ(trapView(obj).state, TRAPSIT_DROP);
    frames(2);
    EXPECT_EQ(obj->pos.z, 100);
    EXPECT_EQ(trapView(obj).state, TRAPSIT_DROP);
    frames(1);
    EXPECT_EQ(obj->pos.z, 100);
    ASSERT_EQ(trapView(obj).state, TRAPSIT_SETTLE);
    frames(2);
    ASSERT_EQ(trapView(obj).state, TRAPSIT_PAUSE);
    frames(119);
    EXPECT_EQ(trapView(obj).state, TRAPSIT_PAUSE);
    EXPECT_EQ(obj->anim, TRAPSIT_ANIM_WIND_UP);
    EXPECT_EQ(obj->frame, 0);
    frames(1);
    EXPECT_EQ(trapView(obj).state, TRAPSIT_WIND_UP);
}

struct FirstWaitCase {
    const char* name;
    bool withBlock;
    int16_t firstWait;
    int waitFrames; // frames before the wind-up
};
class SpringTrapFirstWait : public SpringTrap, public ::testing::WithParamInterface<FirstWaitCase> {};

TEST_P(SpringTrapFirstWait, WindsUpAfterItsFirstWait) {
    const FirstWaitCase& c = GetParam();
    Object* obj = c.withBlock ? make(std::array<int16_t, 2>{c.firstWait, 120}) : make(std::nullopt);
    if (c.waitFrames > 0) {
        frames(c.waitFrames - 1);
        EXPECT_EQ(trapView(obj).state, TRAPSIT_FIRST_WAIT);
        frames(1);
    }
    EXPECT_EQ(trapView(obj).state, TRAPSIT_WIND_UP);
}

INSTANTIATE_TEST_SUITE_P(Table, SpringTrapFirstWait,
                         ::testing::Values(FirstWaitCase{"NoWait", true, 0, 0}, FirstWaitCase{"Five", true, 5, 5},
                                           FirstWaitCase{"NoBlock", false, 0, 0}),
                         CaseName());

// Hopping trap ------------------------------------------------------------------------------------------

class HopTrap : public Traps {
  protected:
    uint32_t trap = 0;
    Object* make(const std::vector<std::array<int16_t, 3>>& points, std::vector<int16_t> curve = {}, int16_t yaw = 0) {
        trap = level().place(type("hopper", "trapmuv_", {4}, 40, words16(curve)), 0, 0, 0);
        level().w.putI16(trap + 12, yaw);
        ParamBlock table;
        for (const auto& p : points)
            table.ptr(level().block(ParamBlock().i16(p[0]).i16(p[1]).i16(p[2])));
        const uint32_t t = points.empty() ? 0 : level().block(table);
        ParamBlock b;
        b.i16(int16_t(points.size())).i16(0);
        if (t != 0)
            b.ptr(t);
        else
            b.u32(0);
        level().params(trap, b);
        load();
        return spawn(trap);
    }
};

// Facing its first target at once, it starts the hop on its second frame and follows the default curve:
// it backs off (to -25 on the fourth hop frame) before it leaps, landing exactly on the point after 30.
TEST_F(HopTrap, HopsAlongTheDefaultCurveThenTurnsToTheNextPoint) {
    Object* obj = make({{0, 0, 0}, {1000, 0, 0}});
    EXPECT_EQ(trapView(obj).index, 1);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 1024);
    frames(2);
    ASSERT_EQ(trapView(obj).state, TRAPMUV_HOP);
    frames(4);
    EXPECT_EQ(obj->pos.x, (1000 * -100) >> 12);
    frames(26);
    EXPECT_EQ(obj->pos.x, 1000);
    EXPECT_EQ(obj->pos.z, 0);
    ASSERT_EQ(trapView(obj).state, TRAPMUV_NEXT);
    frames(1);
    EXPECT_EQ(trapView(obj).index, 0);
    EXPECT_EQ(trapView(obj).targetYaw, 3072);
    EXPECT_EQ(trapView(obj).timer, 9);
    // Half a turn at 256 a frame: 8 frames, within the 10 of the turn.
    frames(7);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 3072);
    frames(2);
    EXPECT_EQ(trapView(obj).state, TRAPMUV_START);
}

struct HopFacing {
    const char* name;
    int16_t yaw;
    std::array<int16_t, 3> first, second;
};
class HopTrapFacing : public HopTrap, public ::testing::WithParamInterface<HopFacing> {};

// As drawn, with its placement's turn, it faces each point it is about to hop to: the first at once, the
// next once its turn after the landing has run.
TEST_P(HopTrapFacing, FacesThePointItHopsToAsDrawn) {
    const HopFacing& c = GetParam();
    Object* obj = make({c.second, c.first}, {}, c.yaw);
    const SVector first{c.first[0], c.first[1], c.first[2]}, second{c.second[0], c.second[1], c.second[2]};
    EXPECT_LE(facing::offDeg(facing::frontDeg(obj), facing::bearingDeg(obj->pos, first)), facing::kToleranceDeg);
    frames(2 + 4 + 26); // the hop lands on the first point
    ASSERT_EQ(trapView(obj).state, TRAPMUV_NEXT);
    frames(1 + 9);
    EXPECT_LE(facing::offDeg(facing::frontDeg(obj), facing::bearingDeg(obj->pos, second)), facing::kToleranceDeg);
}

INSTANTIATE_TEST_SUITE_P(Table, HopTrapFacing,
                         ::testing::Values(HopFacing{"Unturned", 0, {700, 300, 0}, {-200, 650, 100}},
                                           HopFacing{"TurnedLeftBehind", 700, {-600, 420, 0}, {-150, -700, -80}},
                                           HopFacing{"TurnedRightAhead", 2900, {380, -640, 60}, {900, 200, 0}}),
                         CaseName());

TEST_F(HopTrap, ItsTypeDataGivesTheCurve) {
    std::vector<int16_t> curve(kHopCurvePoints, 4096);
    curve[0] = 2048;
    Object* obj = make({{0, 0, 0}, {0, 800, 0}}, curve);
    frames(3);
    EXPECT_EQ(obj->pos.y, 400);
    frames(1);
    EXPECT_EQ(obj->pos.y, 800);
}

class HopTrapPoints : public HopTrap, public ::testing::WithParamInterface<int> {};

TEST_P(HopTrapPoints, FewerThanTwoPointsNeverMoves) {
    std::vector<std::array<int16_t, 3>> points;
    for (int i = 0; i < GetParam(); ++i)
        points.push_back({500, 500, 0});
    Object* obj = make(points);
    const int16_t yaw = obj->rot.z;
    frames(60);
    EXPECT_EQ(xyz(obj->pos), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(obj->rot.z, yaw);
}

INSTANTIATE_TEST_SUITE_P(Counts, HopTrapPoints, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Points" + std::to_string(info.param); });

// Pusher ------------------------------------------------------------------------------------------------

class Pusher : public Traps {
  protected:
    uint32_t pusherType = 0;
    // A model of one triangle whose vertices lie at x = 0, -1152 and -2304: factors 4096, 2048 and 0.
    static ModelSpec wedge() {
        ModelSpec m;
        m.vertices = {{0, 0, 0, 0}, {-1152, 100, 0, 0}, {-2304, 0, 100, 0}};
        m.polygons = {{0, 1, 2, 0, 0, 0x00FF8040}};
        ModelSegmentSpec s;
        s.firstPolygon = 0;
        s.lastPolygon = 0;
        s.firstVertex = 0;
        s.lastVertex = 2;
        m.segments = {s};
        m.radius = 2400;
        return m;
    }
    uint32_t makeType(std::vector<uint32_t> typeData = {}) {
        ScriptTypeSpec spec;
        spec.name = "pusher";
        spec.script = "pusher__";
        spec.models = {wedge()};
        spec.typeData = std::move(typeData);
        return pusherType = level().type(spec);
    }
    uint32_t place(int16_t phase, int16_t rest = 4, int16_t out = 4, int16_t hold = 4, int16_t back = 4) {
        const uint32_t p = level().place(pusherType, 1000, 0, 0);
        level().params(p, ParamBlock().i16(phase).i16(rest).i16(out).i16(hold).i16(back).i16(0));
        return p;
    }
    std::array<int, 3> vertexXs() const {
        const Model* m = modelOf(pusherType);
        return {modelVertex(m, 0)->x(), modelVertex(m, 1)->x(), modelVertex(m, 2)->x()};
    }
    // One frame at the game's frame count `f`.
    void frameAt(uint32_t f) {
        gs->frameCount = f;
        frames(1);
    }
};

struct PushCase {
    const char* name;
    uint32_t frame;
    int16_t extension;
    int32_t soundRange; // 0: none
};
class PusherTiming : public Pusher, public ::testing::WithParamInterface<PushCase> {};

// Rest 4, out 4, hold 4, back 4: a cycle of 16 frames of the game's frame counter.
TEST_P(PusherTiming, ExtendsWithTheGamesFrameCounter) {
    const PushCase& c = GetParam();
    makeType();
    const uint32_t p = place(0);
    loadOrFail();
    Object* obj = spawn(p);
    frameAt(c.frame);
    EXPECT_EQ(trapView(obj).extension, c.extension);
    // Out along the placement's -x at rest (no rotation), its own place when fully out.
    EXPECT_EQ(obj->pos.x, 1000 + ((-2304 * (c.extension - 4096)) >> 12));
    const std::vector<Sound> sounds = captured().sounds();
    if (c.soundRange == 0) {
        EXPECT_TRUE(sounds.empty());
    } else {
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].id, kPusherSound);
        EXPECT_EQ(sounds[0].volume, 90);
        EXPECT_EQ(sounds[0].pitch, 0);
        EXPECT_EQ(sounds[0].range, c.soundRange);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PusherTiming,
    ::testing::Values(PushCase{"Rest", 3, 0, 0}, PushCase{"OutStarts", 4, 0, 6000},
                      PushCase{"OutHalf", 6, 2048, 6000}, PushCase{"OutLast", 7, 3072, 6000},
                      PushCase{"HoldStarts", 8, 4096, 0}, PushCase{"HoldEnds", 11, 4096, 0},
                      PushCase{"BackStarts", 12, 4096, 4000}, PushCase{"BackLast", 15, 1024, 4000},
                      PushCase{"NextCycle", 16, 0, 0}, PushCase{"ManyCyclesOn", 16 * 1000 + 6, 2048, 6000}),
    CaseName());

TEST_F(Pusher, InitWritesTheCycleLengthIntoTheBlock) {
    makeType();
    const uint32_t p = place(0, 60, 10, 60, 10);
    loadOrFail();
    Object* obj = spawn(p);
    EXPECT_EQ(rdI16(ptr32<uint8_t>(obj->params, 12) + 10), 140);
}

TEST_F(Pusher, PhaseOffsetsKeepPushersOutOfStepByExactlyTheOffset) {
    makeType();
    const uint32_t a = place(0), b = place(3);
    loadOrFail();
    Object* first = spawn(a);
    Object* second = spawn(b);
    for (uint32_t f = 0; f < 20; ++f) {
        frameAt(f + 3);
        const int16_t ahead = trapView(first).extension;
        frameAt(f);
        EXPECT_EQ(trapView(second).extension, ahead) << f;
    }
}

// The factors come from the model's own shape: fully out it has that shape, at rest it lies flat on
// x = -L; pushers of one type share the model, so its shape is the last one written.
TEST_F(Pusher, RewritesItsModelsVerticesBetweenFlatAndItsOwnShape) {
    makeType();
    const uint32_t p = place(0);
    loadOrFail();
    spawn(p);
    const std::array<int, 3> own{0, -1152, -2304};
    frameAt(0);
    EXPECT_EQ(vertexXs(), (std::array<int, 3>{-2304, -2304, -2304}));
    frameAt(6); // half out: halfway between
    EXPECT_EQ(vertexXs(), (std::array<int, 3>{-1152, -1728, -2304}));
    frameAt(8);
    EXPECT_EQ(vertexXs(), own);
}

// A pusher made while another has the shared model flattened still knows the model's own shape.
TEST_F(Pusher, PushersOfOneTypeShareTheModelAndItsShape) {
    makeType();
    const uint32_t a = place(0), b = place(0);
    loadOrFail();
    spawn(a);
    frameAt(0);
    ASSERT_EQ(vertexXs(), (std::array<int, 3>{-2304, -2304, -2304}));
    spawn(b);
    frameAt(8);
    EXPECT_EQ(vertexXs(), (std::array<int, 3>{0, -1152, -2304}));
}

// Listed factors are used as they stand, but only for the vertices the model has.
TEST_F(Pusher, ListedFactorsNeverReachPastTheModelsVertices) {
    makeType(words16({1000, 5, 4096, 4096, 0, 4096, 4096}));
    const uint32_t p = place(0);
    loadOrFail();
    const Model* m = modelOf(pusherType);
    const uint8_t* after = ptr32<uint8_t>(m->vertices() + 3 * 12, 24);
    std::array<uint8_t, 24> before{};
    std::memcpy(before.data(), after, 24);
    spawn(p);
    frameAt(8);
    EXPECT_EQ(vertexXs(), (std::array<int, 3>{0, 0, -1000}));
    EXPECT_EQ(std::memcmp(before.data(), after, 24), 0);
}

TEST_F(Pusher, ACycleOfNoLengthLeavesItWhereItStands) {
    makeType();
    const uint32_t p = place(5, 0, 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    frames(10);
    EXPECT_EQ(obj->pos.x, 1000);
    EXPECT_EQ(vertexXs(), (std::array<int, 3>{0, -1152, -2304}));
}

// Type data --------------------------------------------------------------------------------------------

struct TypeDataCase {
    const char* name;
    const char* script;
    std::vector<int16_t> data;
    const char* reason; // empty: accepted
};
class TrapTypeData : public Traps, public ::testing::WithParamInterface<TypeDataCase> {};

TEST_P(TrapTypeData, RefusesTypeDataThatRunsOutOfTheImage) {
    const TypeDataCase& c = GetParam();
    type("thing", c.script, {}, 40, words16(c.data));
    std::string reason;
    const bool ok = load(&reason);
    if (*c.reason == '\0') {
        EXPECT_TRUE(ok) << reason;
    } else {
        EXPECT_FALSE(ok);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrapTypeData,
    ::testing::Values(TypeDataCase{"HopCurveWhole", "trapmuv_", std::vector<int16_t>(kHopCurvePoints, 4096), ""},
                      TypeDataCase{"PusherFactorsListed", "pusher__", {1000, 3, 4096, 2048, 0}, ""},
                      TypeDataCase{"PusherFactorsPastTheImage", "pusher__", {1000, 30000, 4096, 2048}, "PusherTypeData"},
                      TypeDataCase{"PusherNegativeCount", "pusher__", {1000, -1}, "negative count"}),
    CaseName());

} // namespace
