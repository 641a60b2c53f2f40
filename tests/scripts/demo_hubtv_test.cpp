// The hubtv demo parts on their levels: the bouncer and sprayer in the demo corridor, the hub props on a
// level of the hub's theme.
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/levelfile.h"
#include "game/events/commands.h"
#include "game/render/fx.h"
#include "game/scripts/common/bouncer.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/sprayer.h"
#include "game/scripts/shell/hubprops.h"
#include "scripts/script_fixture.h"
#include "tools/lib/demo_hubtv.h"
#include "tools/lib/demodata.h"

namespace {

using namespace scriptfix;

class DemoHubtv : public ScriptTest {
  protected:
    Object* make(const char* name, int n = 0) { return spawnNamed(name, n); }
};

TEST_F(DemoHubtv, TheCorridorsBouncerRidesItsRailBesideTheWalk) {
    std::string reason;
    ASSERT_TRUE(loadFile(demoLevelFiles().image, &reason)) << reason;
    Object* bouncer = make("bouncer_");
    ASSERT_NE(bouncer, nullptr);
    EXPECT_NE(bouncer->def->scriptRow(), -1);
    // The hero walks up the corridor at x = 0: the bouncer keeps level with him on its rail along y.
    heroAt(0, int16_t(kDemoBouncerAt[1] + 300), 0);
    frames(60);
    EXPECT_EQ(bouncer->pos.x, kDemoBouncerAt[0]);
    EXPECT_NEAR(bouncer->pos.y, kDemoBouncerAt[1] + 300, 3);
    heroAt(0, int16_t(kDemoBouncerAt[1] + 2000), 0);
    frames(60);
    EXPECT_NEAR(bouncer->pos.y, kDemoBouncerAt[1] + kDemoBouncerRail, 3) << "held at the rail's end";
    EXPECT_GT(kDemoBouncerAt[0], -1000) << "inside the corridor";
    EXPECT_LT(kDemoBouncerAt[0], -250) << "off the hero's line";
}

TEST_F(DemoHubtv, TheCorridorsSprayerSpraysTheHero) {
    ASSERT_TRUE(loadFile(demoLevelFiles().image));
    Object* sprayer = make("spray___");
    ASSERT_NE(sprayer, nullptr);
    heroAt(0, kDemoSprayerAt[1], 0);
    frames(91);
    EXPECT_EQ(sprayer->state(), SPRAY_SPRAYING);
    int shots = 0;
    for (Addr32 a = gFxSystem->particleActive.next; a != 0; a = ptr32<FxParticle>(a)->link.next)
        if (ptr32<FxParticle>(a)->update == sprayShotCallback) ++shots;
    EXPECT_EQ(shots, 1);
    EXPECT_GT(kDemoSprayerAt[0], 250);
}

// The hub part applied to a level of the hub's theme, as the demo hub applies it.
class DemoHubProps : public DemoHubtv {
  protected:
    void SetUp() override {
        DemoHubtv::SetUp();
        LevelSpec spec;
        spec.theme = "map_____";
        spec.start[1] = -3000;
        std::string reason;
        ASSERT_TRUE(loadFile(levelImageFileWithParts(spec, {demoHubPropsPart()}), &reason)) << reason;
    }
};

TEST_F(DemoHubProps, TheDishTurnsOnceInItsPeriod) {
    Object* dish = make("dish____");
    ASSERT_NE(dish, nullptr);
    frames(kDemoDishPeriod / 2);
    EXPECT_EQ(dish->rot.z, 4096 / kDemoDishPeriod * (kDemoDishPeriod / 2));
}

TEST_F(DemoHubProps, ThePowerTelevisionHandsOutABugAndTheOtherIsACheckpoint) {
    Object* tv = make("powertv_", 0);
    Object* checkpoint = make("powertv_", 1);
    ASSERT_NE(tv, nullptr);
    ASSERT_NE(checkpoint, nullptr);
    hit(tv, kContactHit, 8);
    frames(kDemoPowerTvRunFrames);
    EXPECT_EQ(scriptData<PowerTvData>(tv).state, POWERTV_USED);
    int bugs = 0;
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, "ptbug___")) ++bugs;
    EXPECT_EQ(bugs, 1);
    hit(checkpoint, kContactHit, 8);
    const uint8_t* header = at(0);
    EXPECT_EQ(rdI16(header + lvh::kStartX), kDemoCheckpointTvAt[0]);
    EXPECT_EQ(rdI16(header + lvh::kStartX + 2), kDemoCheckpointTvAt[1] - 256) << "in front of it (yaw 0: -y)";
    // The level restarts there with the checkpoint's signal, which starts the hub's music again (the
    // death before a respawn stops it): {run flag; soundStartSequence (0, 0); ...}.
    const Addr32 restart = rd32(header + lvh::kStartSignal);
    ASSERT_NE(restart, 0u) << "the checkpoint has a restart signal";
    const uint8_t* stream = ptr32<uint8_t>(restart, 16);
    EXPECT_EQ(rd32(stream + 4), uint32_t(EV_SOUND_START_SEQUENCE));
    EXPECT_EQ(rd32(stream + 8), 0u);
    EXPECT_EQ(rd32(stream + 12), 0u);
}

} // namespace
