// The demo corridor's collectables, run by their scripts on the demo level image.
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/levelfile.h"
#include "game/scripts/common/helpers.h"
#include "game/shell/collect.h"
#include "scripts/script_fixture.h"
#include "support/demoboot.h"
#include "tools/lib/demo_collect.h"
#include "tools/lib/demodata.h"

namespace {

using namespace scriptfix;

class DemoCollect : public ScriptTest {
  protected:
    // Every collectable of the level (type names starting "col"), made now.
    std::vector<Object*> collectables() { return spawnAllNamed("col"); }
};

TEST_F(DemoCollect, EachTierLiesInItsRegionAndTheWalkingLineGivesNoPrize) {
    std::string reason;
    ASSERT_TRUE(loadFile(demoLevelFiles().image, &reason)) << reason;
    const std::vector<Object*> all = collectables();
    ASSERT_EQ(all.size(), size_t(kDemoCollectOnLine + 2));
    int onLine = 0;
    for (Object* obj : all) {
        ASSERT_NE(obj, nullptr);
        EXPECT_NE(obj->def->scriptRow(), -1) << "bound to its script";
        EXPECT_GE(obj->pos.y, -11200);
        EXPECT_LE(obj->pos.y, -9600);
        if (obj->pos.x != 0) continue;
        ++onLine;
        hit(obj, kContactStoodOn, 0);
        frames(1);
    }
    EXPECT_EQ(onLine, kDemoCollectOnLine);
    EXPECT_EQ(gs->tierCounters[0], uint32_t(kDemoCollectOnLine));
    EXPECT_FALSE(playerFlagsWord(hero) & PF_PRIZE_PENDING);
    EXPECT_EQ(collectQuota(gs, 0), kDemoCollectOnLine + 1);
    EXPECT_NE(objectDefFind("remsilv_"), nullptr);
}

// The game booted on the demo data, the hero walking up the corridor (W held): it picks up the line's
// collectables on its way and walks on without a prize.
class DemoCollectWalk : public DemoBoot {};

uint32_t gCounted = 0, gPending = 0;
int16_t gHeroY = 0;

TEST_F(DemoCollectWalk, TheWalkingHeroPicksUpTheLinesCollectables) {
    gCounted = gPending = 0;
    gHeroY = 0;
    input.push_back({30, HeadlessEvent::KEY_DOWN, 0x57, 0});
    boot(500, [](GameState* gs) {
        if (gs->player == nullptr) return;
        gCounted = gs->tierCounters[0] + gs->tierCounters[1] + gs->tierCounters[2];
        gPending |= playerFlagsWord(gs->player) & PF_PRIZE_PENDING;
        gHeroY = gs->player->pos.y;
    });
    EXPECT_GT(gHeroY, kDemoCollectFirstY + 300 * kDemoCollectOnLine) << "past the last of them";
    EXPECT_EQ(gCounted, uint32_t(kDemoCollectOnLine));
    EXPECT_EQ(gPending, 0u);
}

} // namespace
