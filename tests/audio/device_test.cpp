/*
 * Checks the sound device's life on a headless output: level starts share one open device, a
 * single dsoundForget closes it, and a failed open leaves gDirectSound null.
 */
#include <gtest/gtest.h>

#include "game/audio/audio.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/dsound.h"
#include "platform/sound/soundoutput.h"

namespace {

class AudioDevice : public ::testing::Test {
  protected:
    HeadlessSoundOutput output;
    void SetUp() override {
        soundReset();
        dsoundForget();
        soundSetOutput(&output);
    }
    void TearDown() override {
        // The output belongs to the fixture, so the device is dropped here, before the fixture's
        // destructor ends the output it plays to.
        soundReset();
        dsoundForget();
    }
};

TEST_F(AudioDevice, TheLevelStartOpensTheDeviceOnceInTheOriginalFormat) {
    audioStart("bank.tad");
    ASSERT_NE(gDirectSound, nullptr);
    ASSERT_NE(gPrimaryBuffer, nullptr);
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.rate(), 11025u);
    EXPECT_EQ(output.channels(), 1u);
    DirectSound* first = gDirectSound;
    // With the device already open, a second init still reports success (0).
    EXPECT_EQ(dsoundInit(nullptr), 0);
    audioStart("bank.tad");
    EXPECT_EQ(gDirectSound, first);
    // One reference only: forgetting the device releases it and its primary buffer, which closes it.
    dsoundForget();
    EXPECT_EQ(gDirectSound, nullptr);
    EXPECT_FALSE(output.isOpen());
}

TEST_F(AudioDevice, WithoutASoundDeviceTheGameRunsOnSilently) {
    output.setFailOpen(true);
    EXPECT_EQ(dsoundInit(nullptr), -1);
    audioStart("bank.tad");
    EXPECT_EQ(gDirectSound, nullptr);
    // The second silent case: no output at all, rather than one that refuses to open.
    soundSetOutput(nullptr);
    EXPECT_EQ(dsoundInit(nullptr), -1);
    EXPECT_EQ(gDirectSound, nullptr);
}

} // namespace
