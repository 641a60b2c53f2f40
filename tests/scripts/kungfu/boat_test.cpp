// The boat on a path: its speed along the path, both ways, and its stop at the path's end.
#include "game/scripts/kungfu/boat.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

struct BoatCase {
    const char* name;
    std::vector<int16_t> block; // none: the default speed of 25
    int16_t startX;             // where it stands on the first frame's path point
    int16_t afterTenX;          // about where ten frames take it along the straight path
    int16_t tolerance;          // the path is walked in steps of 1/64 of a key; leaving the last key
                                // backward takes up to one frame's travel
};
class BoatPath : public ScriptTest, public ::testing::WithParamInterface<BoatCase> {};

// A straight path 1000 long along x: the boat covers its speed each frame, from the first key forward
// or from the last key backward, and stays at the path's end.
TEST_P(BoatPath, TravelsItsSpeedAFrameAlongThePath) {
    const BoatCase& c = GetParam();
    level().theme("kungfu__");
    const uint32_t p = level().place(type("boat", "boat____"), 0, 0, 0);
    level().keys(p, {{60, 0, 0, 0}, {60, 1000, 0, 0}});
    if (!c.block.empty()) {
        ParamBlock b;
        for (int16_t w : c.block)
            b.i16(w);
        level().params(p, b);
    }
    loadOrFail();
    Object* boat = spawn(p);
    ASSERT_NE(boat, nullptr);
    frames(10);
    EXPECT_NEAR(boat->pos.x, c.afterTenX, c.tolerance);
    EXPECT_EQ(boat->pos.y, 0);
    frames(200);
    EXPECT_EQ(boat->pos.x, c.startX == 0 ? 1000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BoatPath,
                         ::testing::Values(BoatCase{"DefaultSpeed", {}, 0, 250, 20},
                                           BoatCase{"FasterForward", {0, 40}, 0, 400, 20},
                                           BoatCase{"BackwardFromTheEnd", {0, -50}, 1000, 500, 50}),
                         CaseName());

} // namespace
