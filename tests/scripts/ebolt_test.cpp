#include "game/scripts/routines/ebolt.h"

#include <array>
#include <cmath>

#include "game/core/rotation.h"
#include "game/scripts/common/scriptdata.h"
#include "support/casenames.h"
#include "scripts/script_fixture.h"

namespace {

using scriptfix::RoutineTest;

class Bolt : public RoutineTest {
  protected:
    Object* source = nullptr;
    Object* target = nullptr;
    uint32_t boltDef = 0, glowDef = 0, thingDef = 0;

    // A cow-arena level with the bolt type and, when asked, the glow type.
    void level(bool withBolt = true, bool withGlow = true) {
        thingDef = img.objectDef(0, "thing___");
        ModelSegmentSpec first, second;
        first.lastPolygon = 0;
        second.firstPolygon = second.lastPolygon = 1;
        setObjectDefModels(img.w, thingDef, {scriptfix::triangleModel(img.w, 2, {first, second})}, {});
        std::vector<uint32_t> defs = {thingDef};
        if (withBolt) defs.push_back(boltDef = modelType("ebolt___", 2));
        if (withGlow) defs.push_back(glowDef = modelType("bluspot_", 2));
        load(defs, "mooshu__", kEboltRows);
        source = spawn(img.at<ObjectDef>(thingDef));
        target = spawn(img.at<ObjectDef>(thingDef));
    }
    Object* shoot(const SVector& at, int16_t index, uint16_t life) {
        target->pos = at;
        const int16_t start[3] = {0, 0, 0};
        return spawnElectricBolt(source, target, index, start, life);
    }
    // Frames of the process pass until the bolt is gone; stops at `limit`.
    int framesAlive(Object* bolt, int limit) {
        const uint32_t serial = bolt->serial;
        for (int f = 0; f < limit; ++f) {
            frame();
            if (bolt->serial != serial) return f;
        }
        return limit;
    }
};

struct AimCase {
    const char* name;
    SVector target;
};
const AimCase kAimCases[] = {
    {"AlongX", {760, 0, 0}},        {"AlongY", {0, 1520, 0}},       {"Below", {0, 0, -760}},
    {"UpAndAcross", {500, -300, 400}}, {"BackAndDown", {-1200, 700, -300}},
};

class BoltAim : public Bolt, public ::testing::WithParamInterface<AimCase> {};

// The bolt's model lies along x: turned by the bolt's angles and stretched by its x scale, its tip must
// land on the aim point.
TEST_P(BoltAim, TheModelsTipReachesTheTarget) {
    level();
    Object* bolt = shoot(GetParam().target, -1, 65535);
    ASSERT_NE(bolt, nullptr);
    scriptData<BoltData>(bolt).fixed[0] = GetParam().target.x; // the fixed point is the aim for index -1
    scriptData<BoltData>(bolt).fixed[1] = GetParam().target.y;
    scriptData<BoltData>(bolt).fixed[2] = GetParam().target.z;
    aimElectricBolt(bolt, target);
    int16_t m[3][3];
    const int16_t angles[3] = {bolt->rot.x, bolt->rot.y, bolt->rot.z};
    rotMatrix(angles, m);
    const double reach = double(kBoltModelLength) * bolt->scale.x / 4096.0;
    const SVector& t = GetParam().target;
    EXPECT_NEAR(m[0][0] / 4096.0 * reach, t.x, 8.0);
    EXPECT_NEAR(m[1][0] / 4096.0 * reach, t.y, 8.0);
    EXPECT_NEAR(m[2][0] / 4096.0 * reach, t.z, 8.0);
}

INSTANTIATE_TEST_SUITE_P(Table, BoltAim, ::testing::ValuesIn(kAimCases), CaseName());

TEST_F(Bolt, LifeFifteenIsAimedFifteenFramesThenTakesItsGlowWithIt) {
    level();
    Object* bolt = shoot({800, 0, 0}, 0, 15);
    ASSERT_NE(bolt, nullptr);
    const BoltData& b = scriptData<BoltData>(bolt);
    ASSERT_NE(b.glow, 0u);
    const FxParticle* glow = ptr32<FxParticle>(b.glow);
    EXPECT_EQ(glow->flags & kBoltGlowFlags, kBoltGlowFlags);
    EXPECT_EQ(framesAlive(bolt, 40), 15) << "killed on the sixteenth frame";
    EXPECT_EQ(glow->life, 0) << "the removal ended the glow";
}

TEST_F(Bolt, LifeAllOnesFollowsItsTargetUntilKilled) {
    level();
    Object* bolt = shoot({800, 0, 0}, -1, 65535);
    EXPECT_EQ(scriptData<BoltData>(bolt).life, -1);
    EXPECT_EQ(framesAlive(bolt, 200), 200);
    objectKill(bolt);
    frame();
    EXPECT_EQ(bolt->serial, 0u) << "freed";
}

TEST_F(Bolt, WithoutTheGlowTypeTheBoltHasNoGlow) {
    level(true, false);
    Object* bolt = shoot({800, 0, 0}, 0, 15);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(scriptData<BoltData>(bolt).glow, 0u);
    EXPECT_EQ(liveParticles(), 0);
    EXPECT_EQ(framesAlive(bolt, 40), 15);
}

TEST_F(Bolt, WithoutTheBoltTypeTheCallerGetsNone) {
    level(false, true);
    EXPECT_EQ(shoot({800, 0, 0}, 0, 15), nullptr);
    EXPECT_EQ(liveParticles(), 0);
}

// A target segment's world position is the aim; once the target is freed the bolt keeps its last aim
// point instead of reading the record that now belongs to another object.
TEST_F(Bolt, AimsAtTheTargetsSegmentAndKeepsTheLastPointOnceTheTargetIsGone) {
    level();
    MatrixRecord segments[2] = {};
    segments[1].t[0] = 300, segments[1].t[1] = 400, segments[1].t[2] = 0;
    target->segmentXforms = segments;
    Object* bolt = shoot({5000, 0, 0}, 1, 65535);
    const BoltData& b = scriptData<BoltData>(bolt);
    EXPECT_EQ((std::array<int32_t, 3>{b.fixed[0], b.fixed[1], b.fixed[2]}), (std::array<int32_t, 3>{300, 400, 0}));
    const int16_t yaw = bolt->rot.z;
    // Segment 2 is past the model's two segments: the target's position is the aim.
    scriptData<BoltData>(bolt).segment = 2;
    aimElectricBolt(bolt, target);
    EXPECT_EQ(b.fixed[0], 5000);
    scriptData<BoltData>(bolt).segment = 1;
    aimElectricBolt(bolt, target);
    objectKill(target);
    frame();
    Object* other = spawn(img.at<ObjectDef>(thingDef)); // takes the freed record
    other->pos = SVector{-4000, 0, 0};
    frame();
    EXPECT_EQ((std::array<int32_t, 3>{b.fixed[0], b.fixed[1], b.fixed[2]}), (std::array<int32_t, 3>{300, 400, 0}));
    EXPECT_EQ(bolt->rot.z, yaw) << "still aimed at the segment's last point";
}

} // namespace
