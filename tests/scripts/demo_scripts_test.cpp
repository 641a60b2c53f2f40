// The demo level's switch, door and hint sign, run by their scripts on the demo level image.
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/levelfile.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/demoboot.h"
#include "game/objects/collision.h"
#include "game/player/playerexit.h"
#include "game/scripts/shell/tvend.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demodata.h"

namespace {

using namespace scriptfix;

class DemoScripts : public ScriptTest {
  protected:
    // The live object of the first placement of the type named `name`, made now.
    Object* make(const char* name) { return spawnNamed(name); }
};

TEST_F(DemoScripts, StrikingTheSwitchRaisesTheDoorAndPrintsItsLine) {
    std::string reason;
    ASSERT_TRUE(loadFile(demoLevelFiles().image, &reason)) << reason;
    Object* lever = make("switch__");
    Object* door = make("door____");
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(door, nullptr);
    EXPECT_NE(lever->def->scriptRow(), -1);
    frames(5);
    EXPECT_EQ(door->pos.z, kDemoDoorAt[2]);
    hit(lever, kContactHit, 8);
    ASSERT_EQ(captured().signals.size(), 1u);
    EXPECT_NE(signalTexts[0].text, 0u); // the signal's print took a text slot
    frames(kDemoDoorRise + 5);
    EXPECT_EQ(door->pos.z, kDemoDoorAt[2] + 400);
    // Struck again it lowers the door.
    hit(lever, kContactHit, 8);
    frames(kDemoDoorRise + 5);
    EXPECT_EQ(door->pos.z, kDemoDoorAt[2]);
}

TEST_F(DemoScripts, TheHintSignShowsItsLinesWhenStruck) {
    ASSERT_TRUE(loadFile(demoLevelFiles().image));
    Object* sign = make("hint____");
    ASSERT_NE(sign, nullptr);
    heroAt(kDemoHintAt[0], int16_t(kDemoHintAt[1] - 300), 0);
    hit(sign, kContactHit, 8);
    frames();
    ASSERT_EQ(captured().texts.size(), 2u);
    EXPECT_EQ(captured().texts[0].text, "Whip the green switch");
    EXPECT_EQ(captured().texts[1].text, "to raise the door.");
    EXPECT_EQ(captured().quads.size(), 1u);
}

} // namespace

namespace {

// The game as it boots on the demo data binds the switch and the hint sign to their scripts.
class DemoScriptsBoot : public DemoBoot {};

int16_t gSwitchRow = -2, gHintRow = -2;

TEST_F(DemoScriptsBoot, TheGameBindsTheDemoSwitchAndHintSign) {
    gSwitchRow = gHintRow = -2;
    boot(2, [](GameState*) {
        const ObjectDef* lever = objectDefFind("switch__");
        const ObjectDef* sign = objectDefFind("hint____");
        gSwitchRow = lever != nullptr ? lever->scriptRow() : -3;
        gHintRow = sign != nullptr ? sign->scriptRow() : -3;
    });
    ASSERT_GE(gSwitchRow, 0);
    ASSERT_GE(gHintRow, 0);
    EXPECT_EQ(gameScriptTable()[gSwitchRow].collide, onoffCollide);
    EXPECT_EQ(gameScriptTable()[gHintRow].collide, qmarkCollide);
}

} // namespace

namespace {

// The end television at the corridor's far end stands with its button plate (a tagged box the hero's
// ground probe meets), its red remote and its screen.
TEST_F(DemoScripts, TheEndTelevisionStandsWithItsButtonRemoteAndScreen) {
    ASSERT_TRUE(loadFile(demoLevelFiles().image));
    Object* tv = make("tvend___");
    ASSERT_NE(tv, nullptr);
    TvEndData& d = tvEndData(tv);
    Object* button = objectRefGet(d.button);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(objectRefGet(d.remote), nullptr);
    ASSERT_NE(objectRefGet(d.screen), nullptr);
    EXPECT_EQ(objectRefGet(d.remote)->pos.y, kDemoExitTv[1] - kTvEndChildAhead);
    EXPECT_TRUE(button->def->flags() & DEF_BUCKET_16) << "in the buckets the hero's ground probe reaches";
    MatrixRecord x{};
    for (int i = 0; i < 3; ++i)
        x.m[i][i] = 4096;
    for (int k = 0; k < 3; ++k)
        x.t[k] = kDemoExitTv[k];
    button->segmentXforms = &x;
    // Up through the plate where the exit walk stops the hero, as the hero's ground probe goes.
    SVector from{0, int16_t(kDemoExitTv[1] - kExitStandOff), -400}, to{0, int16_t(kDemoExitTv[1] - kExitStandOff), 256};
    CollisionProbe probe{};
    probe.from = &from;
    probe.to = &to;
    probe.flags = 31;
    collisionProbe(&probe, gs);
    button->segmentXforms = nullptr;
    ASSERT_EQ(probe.hitObject, button);
    EXPECT_EQ(probe.state, CONTACT_BOX);
    EXPECT_EQ(ptr32<uint8_t>(probe.hitPrim, 3)[2], kTvButtonTag);
}

} // namespace
