// The slide handle: the grab, its lock-out, its event list and the check of its block.
#include "game/scripts/kungfu/slider.h"

#include <gtest/gtest.h>

#include "game/player/playerride.h"
#include "game/player/playerstate.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Slider : public ScriptTest {
  protected:
    Object* slider = nullptr;
    Object* rock = nullptr;
    // A handle whose block names a counting signal directly (word 0 is the signal's address).
    void build() {
        level().theme("kungfu__");
        const uint32_t p = level().place(type("handle", "slider__"), 0, 0, 0);
        const uint32_t r = level().place(type("rock", ""), 2000, 0, 0);
        level().params(p, ParamBlock().ptr(countingSignal(0)));
        loadOrFail();
        startHero();
        slider = spawn(p);
        rock = spawn(r);
        ASSERT_NE(slider, nullptr);
    }
};

// A grab runs the event list, records the handle as the hero's slider and sounds 2308; a second touch
// within 60 frames runs nothing, one on the 60th frame after runs the list again.
TEST_F(Slider, GrabRunsItsListOncePerSixtyFrames) {
    build();
    touch(slider, Touch{});
    ASSERT_EQ(captured().signals.size(), 1u);
    EXPECT_EQ(playerStateOf(hero)->u32(pst::kSlider), addr32(slider));
    ASSERT_EQ(captured().lines(), std::vector<std::string>{"sound 2308"});
    EXPECT_EQ(captured().sounds()[0].volume, 60);
    EXPECT_EQ(captured().sounds()[0].range, 2000);
    frames(59);
    touch(slider, Touch{});
    EXPECT_EQ(captured().signals.size(), 1u);
    frames();
    touch(slider, Touch{});
    EXPECT_EQ(captured().signals.size(), 2u);
}

struct GrabCase {
    const char* name;
    bool fromHero;
    uint32_t heroFlags; // the hero's player flags at the touch
    bool grabs;
};
class SliderGrab : public Slider, public ::testing::WithParamInterface<GrabCase> {};

// A hero already riding does not grab it, and a touch by anything but the hero does nothing.
TEST_P(SliderGrab, GrabsOnlyForAHeroNotRiding) {
    const GrabCase& c = GetParam();
    build();
    playerFlagsWord(hero) = c.heroFlags;
    touch(slider, Touch{.other = c.fromHero ? nullptr : rock});
    EXPECT_EQ(captured().signals.size(), c.grabs ? 1u : 0u);
    EXPECT_EQ(scriptData<SliderData>(slider).lockOut, c.grabs ? kSliderLockOut : 0);
    // The grab starts a forward slide: the reversed flag is cleared.
    if (c.grabs) {
        EXPECT_EQ(playerFlagsWord(hero) & PF_RIDE_REVERSED, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SliderGrab,
                         ::testing::Values(GrabCase{"HeroStanding", true, 0, true},
                                           GrabCase{"HeroReversedFromTheLastRide", true, PF_RIDE_REVERSED,
                                                    true},
                                           GrabCase{"HeroRiding", true, PF_RIDING, false},
                                           GrabCase{"OtherObject", false, 0, false}),
                         CaseName());

} // namespace
