// The demo corridor's enemies: bound to their scripts on the demo level, and met by the hero in a real
// run of the game (the collision passes deliver their contacts).
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/levelfile.h"
#include "game/scripts/common/enemies.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/demoboot.h"
#include "tools/lib/demo_enemies.h"
#include "tools/lib/demodata.h"

namespace {

using namespace scriptfix;

using DemoEnemies = ScriptTest;

// They stand beside the walking line, inside the enemies' stretch of the corridor.
TEST(DemoEnemiesLayout, StandBesideTheWalkingLineInTheirStretch) {
    for (const int16_t* at : {kDemoInsectAt, kDemoAgentAt}) {
        EXPECT_GT(std::abs(at[0]), 250);
        EXPECT_GE(at[1], -7000);
        EXPECT_LE(at[1], -4800);
    }
    EXPECT_LE(kDemoAgentAt[1] + kDemoAgentWalk, -4800);
}

TEST_F(DemoEnemies, TheInsectChasesTheHeroBesideTheWalkingLineAndDiesToTheTail) {
    std::string reason;
    ASSERT_TRUE(loadFile(demoLevelFiles().image, &reason)) << reason;
    Object* insect = spawnNamed("insect__");
    ASSERT_NE(insect, nullptr);
    ASSERT_NE(insect->def->scriptRow(), -1);
    EXPECT_EQ(ObjectScriptTable[insect->def->scriptRow()].collide, bugCollide);
    // The walking line itself lies outside its rectangle; a step to the right lies inside.
    heroAt(0, kDemoInsectAt[1], 0);
    frames(21);
    EXPECT_NE(insect->state(), BUG_CHASING);
    heroAt(kDemoInsectRect[0] + 50, kDemoInsectAt[1], 0);
    frames(1);
    EXPECT_EQ(insect->state(), BUG_TURNING);
    frames(20);
    EXPECT_EQ(insect->state(), BUG_CHASING);
    hit(insect, kContactHit, 8);
    EXPECT_EQ(insect->collide, nullptr);
    frames(2);
    EXPECT_EQ(insect->placement->liveObject(), 0u);
}

TEST_F(DemoEnemies, TheAgentPacesAndFallsWhenWhippedWhileVulnerable) {
    ASSERT_TRUE(loadFile(demoLevelFiles().image));
    Object* agent = spawnNamed("agent___");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(ObjectScriptTable[agent->def->scriptRow()].collide, qoraCollide);
    EXPECT_FALSE(qoraView(agent).walker);
    EXPECT_EQ(qoraView(agent).mode, kAgentModeChaser);
    heroAt(0, -10000, 0);
    frames(30);
    EXPECT_GT(agent->pos.y, kDemoAgentAt[1]);
    int n = 0;
    while (!(qoraView(agent).flags & AGENT_VULNERABLE) && n++ < 100)
        frames(1);
    hit(agent, kContactHit, 8);
    EXPECT_NE(qoraView(agent).flags & AGENT_FALLING, 0);
}

// In the game itself: the hero put down inside the insect's rectangle is found, chased and hurt
// through the collision passes.
class DemoEnemiesBoot : public DemoBoot {};

int32_t gStartHitPoints = 0, gLowestHitPoints = 0;
constexpr int kPutDownFrame = 5;

TEST_F(DemoEnemiesBoot, TheInsectHurtsTheHeroItCatches) {
    gStartHitPoints = gLowestHitPoints = -1;
    boot(160, [](GameState* gs) {
        if (gs->player == nullptr) return;
        if (gs->frameCount == kPutDownFrame) {
            gs->player->pos = SVector{int16_t(kDemoInsectRect[0] + 50), int16_t(kDemoInsectAt[1] + 100), 0};
            gStartHitPoints = gLowestHitPoints = gs->hitPoints;
        }
        // The rectangle's near edge lies at the corridor's side, where the hero put down slides back out
        // of it over the next frames: he is kept inside, as a player standing there would be, until hurt.
        if (gs->frameCount > kPutDownFrame && gLowestHitPoints == gStartHitPoints &&
            gs->player->pos.x < kDemoInsectRect[0] + 50)
            gs->player->pos.x = int16_t(kDemoInsectRect[0] + 50);
        if (gs->frameCount > kPutDownFrame && gs->hitPoints < gLowestHitPoints) gLowestHitPoints = gs->hitPoints;
    });
    ASSERT_GT(gStartHitPoints, 0);
    EXPECT_LT(gLowestHitPoints, gStartHitPoints);
}

} // namespace
