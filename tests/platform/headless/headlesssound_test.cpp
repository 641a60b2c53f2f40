// The headless sound output renders exactly the frames its clock has moved on since it opened.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless/headlesssound.h"
#include "platform/sound/mixer.h"

namespace {

// An output opened at `openMs` on a 1000 Hz, one-channel mix, capturing what it renders.
class HeadlessSound : public ::testing::Test {
protected:
    void openAt(uint32_t openMs) {
        soundMixer().configure(1000, 1); // what the device's open sets up: one channel
        output.clock(openMs);
        ASSERT_TRUE(output.open(1000, 1));
        output.startCapture();
    }
    HeadlessSoundOutput output;
};

TEST_F(HeadlessSound, RendersTheFramesTheClockMovesOn) {
    openAt(500);
    output.clock(600);
    EXPECT_EQ(output.captured().size(), 100u);
}

// A second run on the same output starts its clock at 0 again: the output follows the new clock, it
// does not mix the wrapped distance back to the old one.
TEST_F(HeadlessSound, AClockThatStartsAgainIsFollowedFromItsStart) {
    openAt(5000);
    output.clock(5100);
    output.clock(20);
    output.clock(70);
    EXPECT_EQ(output.captured().size(), 150u);
}

} // namespace
