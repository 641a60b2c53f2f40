/*
 * Plays sounds from a small sample bank through the bank calls and checks the results in the
 * global gSoundBank and on the voice buffers. A group and variant lead to a sample index, the
 * sample to a base frequency, and an accepted play to a voice whose handle is its index plus 1,
 * while 0 means refused. A bank has to be loaded before a play can succeed. Plays also share the
 * tick of the last accepted one, so a test calls later() before repeating a sound it expects to be
 * accepted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio/soundbank_fixture.h"
#include "game/core/diag.h"
#include "support/casenames.h"

namespace {

using SampleBank = SoundBankTest;

// The count of variants is the highest named variant plus 1, so naming only variant 3 gives group
// 3 a count of 4.
TEST_F(SampleBank, LoadMapsEveryNamedGroupAndVariantToItsSampleAndRate) {
    load();
    EXPECT_TRUE(gSoundBank.loaded);
    EXPECT_EQ(gSoundBank.groups[kToneGroup][0], 1);
    EXPECT_EQ(gSoundBank.groups[kAdpcmGroup][0], 2);
    EXPECT_EQ(gSoundBank.groups[3][3], 3);
    // Variants 0..2 of group 3 are named by no entry: they play sample 0.
    EXPECT_EQ(gSoundBank.variantCount[3], 4);
    EXPECT_EQ(gSoundBank.groups[3][1], 0);
    EXPECT_EQ(gSoundBank.baseFrequency[1], kBankRate);
    EXPECT_EQ(gSoundBank.baseFrequency[3], 22050u);
    // No rate is recorded at index 4, so it reads 0, the value that makes a play refuse a sample.
    EXPECT_EQ(gSoundBank.baseFrequency[4], 0u);
}

TEST_F(SampleBank, APlaySetsBasePlusOffsetThenPanThenVolume) {
    load();
    // The arguments are group, variant, loop flag, volume in percent, pan and an offset in Hz
    // added to the sample's base rate. The three sound settings differ here, so a mix-up between
    // them would show.
    const uint32_t h = bankPlay(kToneGroup, 0, 0, 100, -2000, 1000);
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(frequencyOf(h), kBankRate + 1000);
    EXPECT_EQ(panOf(h), -2000);
    EXPECT_EQ(volumeOf(h), 0);
    EXPECT_EQ(gSoundBank.voices[0].sample, 1);
    EXPECT_EQ(bankIsVoicePlaying(int32_t(h)), 1);
}

struct GuardCase {
    const char* name;
    int32_t betweenGroup; // another sound played between the two, -1 none
    uint32_t gapMs;       // from the first accepted play to the second request
    bool secondPlays;
};

class SampleBankGuard : public SoundBankTest, public ::testing::WithParamInterface<GuardCase> {};

// The guard remembers just the last accepted sound and its tick. A gap of 9 ms is refused and one
// of exactly 10 ms plays, while a different sound in between replaces the remembered one, so the
// first can start again after 5 ms.
TEST_P(SampleBankGuard, TheSameSoundIsNotStartedTwiceWithin10Ms) {
    load();
    ASSERT_NE(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
    // The accepted play recorded the tick it read second.
    const uint32_t accepted = gSoundBank.lastTick;
    if (GetParam().betweenGroup >= 0) {
        ASSERT_NE(bankPlay(GetParam().betweenGroup, 0, 0, 100, 0, 0), 0u);
    }
    // The clock is set from the recorded tick, not moved on from where it stands, so the gap is
    // exact even when another play came between.
    backend.now = accepted + GetParam().gapMs;
    EXPECT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0) != 0, GetParam().secondPlays);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleBankGuard,
                         ::testing::Values(GuardCase{"FiveMsApartIsRefused", -1, 5, false},
                                           GuardCase{"NineMsApartIsRefused", -1, 9, false},
                                           GuardCase{"TenMsApartPlays", -1, 10, true},
                                           GuardCase{"AnotherSoundBetweenResetsTheGuard", kAdpcmGroup, 5,
                                                     true}),
                         CaseName());

// If a refusal also recorded its tick, a sound requested in each frame could stay blocked for
// good. Here the request at 6 ms is refused, and the one at 10 ms plays because it is still
// measured from the first.
TEST_F(SampleBank, ARefusedRepeatDoesNotMoveTheGuard) {
    load();
    ASSERT_NE(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
    const uint32_t accepted = gSoundBank.lastTick;
    backend.now = accepted + 6;
    EXPECT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
    EXPECT_EQ(gSoundBank.lastTick, accepted);
    backend.now = accepted + 10;
    EXPECT_NE(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
}

TEST_F(SampleBank, WithEveryVoiceBusyAPlayIsRefusedAndNothingIsCutOff) {
    load();
    for (uint32_t i = 1; i <= 32; ++i) {
        // Each play repeats the same sound, so without this step the guard would refuse the second
        // one. The plays are looped so that no voice ends and frees itself.
        later();
        ASSERT_EQ(bankPlay(kToneGroup, 0, 1, 100, 0, 0), i);
    }
    later();
    // This is a different sound, so the refusal comes from the lack of a free voice and not from
    // the guard.
    EXPECT_EQ(bankPlay(kAdpcmGroup, 0, 0, 100, 0, 0), 0u);
    for (int32_t h = 1; h <= 32; ++h)
        EXPECT_EQ(bankIsVoicePlaying(h), 1) << h;
}

TEST_F(SampleBank, AFinishedVoiceIsTakenAgainByTheNextPlay) {
    load();
    ASSERT_EQ(bankPlay(3, 3, 0, 100, 0, 0), 1u); // 441 samples at 22050 Hz: 20 ms
    ASSERT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 2u);
    // 40 ms outlasts the 20 ms sample on voice 1 but not the tone on voice 2, so the next play
    // gets handle 1 again. An old handle can therefore come to name another sound.
    render(40);
    EXPECT_EQ(bankIsVoicePlaying(1), 0);
    EXPECT_EQ(bankIsVoicePlaying(2), 1);
    later();
    EXPECT_EQ(bankPlay(kAdpcmGroup, 0, 0, 100, 0, 0), 1u);
    EXPECT_EQ(gSoundBank.voices[0].sample, 2);
}

// A gap below a group's highest named variant is a valid request and falls back to sample 0. A
// variant past the count is refused instead.
TEST_F(SampleBank, AGroupAndVariantNoEntryNamesPlaysSample0) {
    load();
    EXPECT_EQ(bankPlay(3, 0, 0, 100, 0, 0), 1u);
    EXPECT_EQ(gSoundBank.voices[0].sample, 0);
    EXPECT_EQ(frequencyOf(1), kBankRate);
}

TEST_F(SampleBank, MasterVolume0RefusesEveryPlay) {
    load();
    gGameState->audio.sfxVolume = 1; // 1 x 100 / 127: 0 %
    EXPECT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
    later();
    EXPECT_EQ(bankPlay(kAdpcmGroup, 0, 0, 100, 0, 0), 0u);
    // The refusal comes before a voice is given a buffer.
    EXPECT_EQ(gSoundBank.voices[0].buffer, nullptr);
}

// The sound's percent is volume x master / 100, and the attenuation, in hundredths of a decibel,
// is percent x 30 - 3000. For volume 33 and effects volume 64 the master is 6400 / 127 = 50, the
// percent 1650 / 100 = 16, and the result 480 - 3000 = -2520. A percent of 0 gives DSBVOLUME_MIN,
// not -3000.
struct VolumeCase {
    const char* name;
    int32_t volume, effectsVolume, attenuation; // the master is the effects volume x 100 / 127
};

class SampleBankVolume : public SoundBankTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SampleBankVolume, AttenuationIsLinearInDecibelsAndSilentAtZero) {
    load();
    gGameState->audio.sfxVolume = GetParam().effectsVolume;
    const uint32_t h = bankPlay(kToneGroup, 0, 0, GetParam().volume, 0, 0);
    // A play that comes out silent still takes a voice and returns a handle; only a master of 0 %
    // refuses it.
    ASSERT_NE(h, 0u);
    EXPECT_EQ(volumeOf(h), GetParam().attenuation);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleBankVolume,
                         ::testing::Values(VolumeCase{"FullAtFullMaster", 100, 127, 0},
                                           VolumeCase{"HalfAtFullMaster", 50, 127, -1500},
                                           VolumeCase{"FullAtHalfMaster", 100, 64, -1500},
                                           VolumeCase{"OnePercentIs30DecibelsDown", 1, 127, -2970},
                                           VolumeCase{"ZeroIsSilent", 0, 127, DSBVOLUME_MIN},
                                           VolumeCase{"ZeroAfterTheMasterIsSilent", 1, 64, DSBVOLUME_MIN},
                                           VolumeCase{"TruncatesTowardZero", 33, 64, -2520}),
                         CaseName());

// The master is worked in when a voice's volume is set, so a playing voice keeps its old level
// until bankSetVoiceVolume is called on it again.
TEST_F(SampleBank, MasterVolumeAppliesToLaterChangesNotToPlayingVoices) {
    load();
    const uint32_t h = bankPlay(kToneGroup, 0, 0, 100, 0, 0);
    gGameState->audio.sfxVolume = 64; // 50 %
    EXPECT_EQ(volumeOf(h), 0);
    bankSetVoiceVolume(int32_t(h), 100);
    EXPECT_EQ(volumeOf(h), -1500);
}

TEST_F(SampleBank, HandlesOutside1To32AreIgnored) {
    load();
    ASSERT_EQ(bankPlay(kToneGroup, 0, 1, 100, 0, 0), 1u);
    // 0 is what a refused play returns, so its result can be passed on unchecked; 33 is one past
    // the last voice.
    for (int32_t bad : {0, -1, 33}) {
        bankStopVoice(bad);
        bankSetVoiceVolume(bad, 0);
        bankSetVoicePan(bad, 5000);
        EXPECT_EQ(bankIsVoicePlaying(bad), 0);
    }
    EXPECT_EQ(bankIsVoicePlaying(1), 1);
    EXPECT_EQ(volumeOf(1), 0);
    EXPECT_EQ(panOf(1), 0);
}

// A buffer on a voice does not mean that it sounds: after a stop the pointer stays, and
// bankIsVoicePlaying tells the difference.
TEST_F(SampleBank, StopKeepsTheBufferOnItsVoiceAndStopAllStopsEvery) {
    load();
    ASSERT_EQ(bankPlay(kToneGroup, 0, 1, 100, 0, 0), 1u);
    later();
    ASSERT_EQ(bankPlay(kAdpcmGroup, 0, 1, 100, 0, 0), 2u);
    EXPECT_EQ(bankIsSoundPlaying(kAdpcmGroup, 0), 1);
    EXPECT_EQ(bankIsSoundPlaying(3, 3), 0);
    bankStopVoice(1);
    EXPECT_EQ(bankIsVoicePlaying(1), 0);
    EXPECT_NE(gSoundBank.voices[0].buffer, nullptr);
    EXPECT_EQ(bankIsSoundPlaying(kToneGroup, 0), 0);
    bankStopAll();
    EXPECT_EQ(bankIsVoicePlaying(2), 0);
}

TEST_F(SampleBank, ALoopedPlayLoopsAndAPlainOneStopsAtItsEnd) {
    load();
    ASSERT_EQ(bankPlay(3, 3, 1, 100, 0, 0), 1u);
    ASSERT_EQ(bankPlay(3, 3, 0, 100, 0, 0), 0u); // within 10 ms
    later();
    ASSERT_EQ(bankPlay(3, 3, 0, 100, 0, 0), 2u);
    // 60 ms is three times the sample's 20 ms, so only the looped voice can still be playing.
    render(60);
    EXPECT_EQ(bankIsVoicePlaying(1), 1);
    EXPECT_EQ(bankIsVoicePlaying(2), 0);
}

// Refused before a voice is taken: a group past the table, a variant past it, a slot without a sample,
// a sample without a base frequency.
TEST_F(SampleBank, PlaysWithNothingBehindThemAreRefusedBeforeAnyVoiceIsTaken) {
    load();
    EXPECT_EQ(bankPlay(128, 0, 0, 100, 0, 0), 0u);
    EXPECT_EQ(bankPlay(-1, 0, 0, 100, 0, 0), 0u);
    EXPECT_EQ(bankPlay(kToneGroup, 100, 0, 100, 0, 0), 0u);
    gSoundBank.baseFrequency[1] = 0;
    later();
    EXPECT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
    // The bank's reference is released before the slot is cleared, since the pointer to it is lost
    // afterwards.
    gSoundBank.samples[2]->Release();
    gSoundBank.samples[2] = nullptr;
    later();
    EXPECT_EQ(bankPlay(kAdpcmGroup, 0, 0, 100, 0, 0), 0u);
    for (const SoundVoice& v : gSoundBank.voices)
        EXPECT_EQ(v.buffer, nullptr);
}

// One bad entry fails the whole load, so the valid entry before it cannot be played either.
// Entries are counted from 0, which makes the second one "entry 1" in the message.
TEST_F(SampleBank, AMalformedBankFailsNamingTheBankAndTheEntry) {
    TadWriter w;
    w.addPcm(1, 0, soundPcmFormat(kBankRate, 1, 16), pcmBytes(std::vector<int16_t>(8, 1)));
    w.addRaw(2, 0, tadContainer("OGGS", {}));
    const std::string path = (dir.path() / "bad.tad").string();
    ASSERT_TRUE(writeFileBytes(path, w.file()));
    std::FILE* log = std::tmpfile();
    diagSetStream(log);
    EXPECT_EQ(bankLoad(path.c_str()), 0);
    diagSetStream(nullptr);
    std::rewind(log);
    char line[300] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    std::fclose(log);
    EXPECT_NE(std::string(line).find(path + ": entry 1:"), std::string::npos) << line;
    EXPECT_FALSE(gSoundBank.loaded);
    EXPECT_EQ(bankPlay(1, 0, 0, 100, 0, 0), 0u);
}

// A failed load still drops the old bank, along with the buffer of a voice that was looping.
// Nothing plays until a later load succeeds, and handles then start from 1 again.
TEST_F(SampleBank, AMissingBankFailsAndANewBankReplacesTheOld) {
    load();
    ASSERT_EQ(bankPlay(kToneGroup, 0, 1, 100, 0, 0), 1u);
    EXPECT_EQ(bankLoad((dir.path() / "none.tad").string().c_str()), 0);
    EXPECT_FALSE(gSoundBank.loaded);
    EXPECT_EQ(gSoundBank.voices[0].buffer, nullptr);
    later();
    EXPECT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
    ASSERT_EQ(bankLoad(bankPath.c_str()), 1);
    later();
    EXPECT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 1u);
}

TEST_F(SampleBank, WithoutASoundDeviceNothingLoads) {
    // The bank file itself is good, so the failure can only come from opening the output.
    output.setFailOpen(true);
    EXPECT_EQ(bankLoad(bankPath.c_str()), 0);
    EXPECT_EQ(bankPlay(kToneGroup, 0, 0, 100, 0, 0), 0u);
}

// The random play passes volume 0, so it returns a real handle to a voice that is running but
// silent.
TEST_F(SampleBank, ARandomVariantOfAGroupPlaysOnceAtVolume0) {
    load();
    const uint32_t h = bankPlayRandom(3);
    ASSERT_NE(h, 0u);
    // Variants 0..2 play sample 0, variant 3 sample 3.
    const int32_t sample = gSoundBank.voices[h - 1].sample;
    EXPECT_TRUE(sample == 0 || sample == 3) << sample;
    EXPECT_EQ(volumeOf(h), DSBVOLUME_MIN); // volume 0 is silence
    EXPECT_EQ(bankPlayRandom(100), 0u); // a group without variants
}

} // namespace
