// Spikes: their timer, the sound of coming out, the animation each way and when they hurt.
#include "game/scripts/kungfu/spike.h"

#include <gtest/gtest.h>

#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr int16_t kFrames = 4; // frames of the spikes' animation 0

class Spikes : public ScriptTest {
  protected:
    Object* spike = nullptr;
    uint32_t place(const std::vector<int16_t>& block) {
        level().theme("kungfu__");
        const uint32_t p = level().place(type("spike", "spike___", {kFrames}), 0, 0, 0);
        if (!block.empty()) {
            ParamBlock b;
            for (int16_t w : block)
                b.i16(w);
            level().params(p, b);
        }
        return p;
    }
    void build(const std::vector<int16_t>& block = {}) {
        const uint32_t p = place(block);
        loadOrFail();
        spike = spawn(p);
        ASSERT_NE(spike, nullptr);
    }
    int32_t state() { return spike->state(); }
};

// Without a block the spikes start sunk, rise after 30 frames with their sound, play the animation
// forward to its last frame, stay out 30 frames and sink silently, back to frame 0.
TEST_F(Spikes, DefaultsRiseAfterThirtyFramesAndSinkThirtyLater) {
    build();
    EXPECT_EQ(spike->frame, 0);
    frames(30);
    EXPECT_EQ(state(), 0);
    EXPECT_TRUE(captured().sounds().empty());
    frames();
    EXPECT_EQ(state(), 1);
    ASSERT_EQ(captured().lines(), std::vector<std::string>{"sound 2333"});
    const Sound s = captured().sounds()[0];
    EXPECT_EQ(s.volume, 90);
    EXPECT_EQ(s.range, 3500);
    EXPECT_GE(s.pitch, -15);
    EXPECT_LE(s.pitch, 16);
    frames(kFrames);
    EXPECT_EQ(spike->frame, kFrames - 1);
    EXPECT_EQ(scriptData<SpikeData>(spike).animating, 0);
    frames(26);
    EXPECT_EQ(state(), 1);
    frames();
    EXPECT_EQ(state(), 0);
    frames(kFrames);
    EXPECT_EQ(spike->frame, 0);
    EXPECT_EQ(scriptData<SpikeData>(spike).animating, 0);
    EXPECT_EQ(captured().sounds().size(), 1u);
}

struct TimingCase {
    const char* name;
    std::vector<int16_t> block; // start state, first delay, time in the start state, time in the other
    int16_t startFrame;         // animation frame after the init
    int32_t firstChange;        // the frame whose process makes the first change
    int32_t secondChange;
};
class SpikeTiming : public Spikes, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SpikeTiming, ChangesStateOnTheFramesItsBlockGives) {
    const TimingCase& c = GetParam();
    build(c.block);
    EXPECT_EQ(spike->frame, c.startFrame);
    const int32_t start = state();
    frames(c.firstChange - 1);
    EXPECT_EQ(state(), start);
    frames();
    EXPECT_NE(state(), start);
    frames(c.secondChange - c.firstChange - 1);
    EXPECT_NE(state(), start);
    frames();
    EXPECT_EQ(state(), start);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, SpikeTiming,
    ::testing::Values(
        // Out without a delay: out for the time in the start state, then in for the other time.
        TimingCase{"OutStaysOutForItsStartTime", {1, 0, 20, 50}, kFrames - 1, 21, 72},
        TimingCase{"InWithAFirstDelay", {0, 5, 20, 50}, 0, 6, 57},
        TimingCase{"OutWithAFirstDelay", {1, 10, 20, 50}, kFrames - 1, 11, 62}),
    CaseName());

struct ContactCase {
    const char* name;
    int16_t frame;
    bool fromHero;
    bool hurts;
};
class SpikeContacts : public Spikes, public ::testing::WithParamInterface<ContactCase> {};

// Only a touch of the hero hurts, and only while the spikes are not fully sunk.
TEST_P(SpikeContacts, HurtTheHeroUnlessSunk) {
    const ContactCase& c = GetParam();
    const uint32_t p = place({});
    const uint32_t rock = level().place(type("rock", ""), 3000, 0, 0);
    loadOrFail();
    startHero();
    spike = spawn(p);
    Object* other = spawn(rock);
    gs->hitPoints = 4;
    spike->frame = c.frame;
    touch(spike, Touch{.other = c.fromHero ? nullptr : other});
    EXPECT_EQ(gs->hitPoints, c.hurts ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(Table, SpikeContacts,
                         ::testing::Values(ContactCase{"SunkHeroUnhurt", 0, true, false},
                                           ContactCase{"MovingHurtsHero", 1, true, true},
                                           ContactCase{"OutHurtsHero", kFrames - 1, true, true},
                                           ContactCase{"OutOtherObjectUnhurt", kFrames - 1, false, false}),
                         CaseName());

} // namespace
