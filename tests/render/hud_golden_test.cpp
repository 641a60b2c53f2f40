// Golden frames of the HUD counters through the software board, each over a flat backdrop: the
// pictures and digits come from the HUD sheet written by the HUD writer.
#include <gtest/gtest.h>

#include <functional>

#include "game/core/texmem.h"
#include "game/render/hud.h"
#include "game/render/prim2d.h"
#include "render/golden_board.h"
#include "render/hud_fixture.h"

namespace {

struct GoldenCase {
    const char* name;
    std::function<void()> set;
    int frames;
    const char* hash;
};

TEST(HudGolden, EachCounter) {
    const GoldenCase cases[] = {
        // Lives at rest reading 12.
        {"hud_lives", [] { hudSetItem(HUD_LIVES, 12); }, 20, "db469a635a6a47e6"},
        // Two collect counts stacked; the second is counting up to 42, its ones digit upside down mid-flip.
        {"hud_collect",
         [] {
             hudSetItem(1, 5);
             hudSetItem(2, 42);
         },
         12 + 3 * 25 + 4, "e64e0f6c78741c06"},
        // The bonus-timer pictures parked in their corners.
        {"hud_bonus",
         [] {
             hudSetItem(HUD_BTIMER_BIG, 4);
             hudSetItem(HUD_BTIMER_CLOCK, 4);
         },
         4 + 40, "13dc56c5cc165a33"},
        // Three hit points of four.
        {"hud_hit_points", [] { hudSetItem(HUD_HIT_POINTS, 3); }, 12, "5795512bbfee96b9"},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        hudfix::HudScene s;
        ASSERT_TRUE(modelfix::openBoard());
        textureMemoryNext = textureMemoryStart;
        hudfix::loadHudSheet();
        hudInit();
        c.set();
        for (int f = 0; f < c.frames; ++f) {
            s.newFrame();
            gGameState->frameCount += 1;
            hudDraw();
        }
        const uint8_t backdrop[4] = {50, 70, 120, 0};
        addFlatQuad(backdrop, 0, 0, 512, 0, 0, 384, 512, 384, s.buffer, s.entry(kOrderingTableEntries - 1));
        modelfix::expectGoldenFrame(s, c.name, c.hash);
    }
}

} // namespace
