// The swinging platform: its swing, the platform at the arm's end, the sound at the crossings.
#include "game/scripts/kungfu/swing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/maths.h"
#include "scripts/kungfu/kungfu_test.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class Swing : public ScriptTest {
  protected:
    Object* platform = nullptr;
    Object* arm = nullptr;
    // A platform and its arm at (0, 0, 3000), paired in the group list after an unrelated pair.
    void build(const std::vector<uint32_t>& typeData = {}) {
        level().theme("kungfu__");
        const uint32_t other = level().place(type("post", ""), 4000, 0, 0);
        const uint32_t p = level().place(type("platform", "swing___", {}, 40, typeData), 0, 0, 3000);
        const uint32_t a = level().place(type("arm", ""), 0, 0, 3000);
        level().group({other, a, p, a});
        loadOrFail();
        heroAt(0, 0, 0);
        platform = spawn(p);
        arm = spawn(a);
        ASSERT_NE(platform, nullptr);
        ASSERT_NE(arm, nullptr);
    }
    SwingData& s() { return scriptData<SwingData>(platform); }
};

// With the defaults the arm swings between -638 and +638, the platform hanging 2560 from the pivot at
// the arm's end, and the swing sound starts only on frames that cross the bottom.
TEST_F(Swing, DefaultsSwingPlusMinus638WithTheSoundAtTheCrossings) {
    build();
    EXPECT_EQ(s().amplitude, 638);
    int32_t lo = 0, hi = 0;
    for (int i = 0; i < 200; ++i) {
        const int32_t before = s().angle;
        const size_t sounds = captured().sounds().size();
        frames();
        lo = std::min<int32_t>(lo, arm->rot.y);
        hi = std::max<int32_t>(hi, arm->rot.y);
        const bool crossed = (before < 0 && s().angle >= 0) || (before > 0 && s().angle <= 0);
        EXPECT_EQ(captured().sounds().size(), sounds + (crossed ? 1 : 0)) << "frame " << i;
        if (crossed) {
            EXPECT_EQ(captured().sounds().back().id, kSwingSound);
        }
        // The platform hangs at the arm's end: 2560 from the arm's origin.
        const int32_t dx = platform->pos.x - arm->pos.x, dy = platform->pos.y - arm->pos.y,
                      dz = platform->pos.z - arm->pos.z;
        EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 2560 * 2560, 2 * 2560 * 3) << "frame " << i;
    }
    EXPECT_EQ(lo, -638);
    EXPECT_EQ(hi, 638);
}

// The platform takes its arm's rotation at once: on the first frame it hangs straight below it.
TEST_F(Swing, FirstFrameHangsThePlatformBelowTheArm) {
    build();
    frames();
    EXPECT_EQ(arm->rot.y, 11264 >> 8);
    EXPECT_LT(platform->pos.z, 3000 - 2500);
}

// A deceleration of 0 would divide by zero: the platform hangs still and silent.
TEST_F(Swing, ZeroDecelerationHangsStill) {
    build({words(11264, 0), words(2560, 0)});
    frames(60);
    EXPECT_EQ(arm->rot.y, 0);
    EXPECT_EQ(platform->pos.z, 3000 - 2560);
    EXPECT_TRUE(captured().sounds().empty());
}

} // namespace
