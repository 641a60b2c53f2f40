/*
 * Drives sound effects at three levels: the snd calls that key a voice on, the sfx wrappers that
 * add a volume curve and the player's settings, and audioInit and audioStart, which fill in those
 * settings and load the bank. A test plays an id from the fixture's small bank, then uses the
 * returned handle to read the volume, pan and frequency its buffer was given, or renders and
 * measures the captured mix. The levels share gGameState->audio, so its fields must be set before
 * the call that reads them. later() steps the fake clock over the 10 ms guard where a repeated
 * play must not be stopped by it.
 */
#include <gtest/gtest.h>

#include "audio/soundbank_fixture.h"
#include "game/shell/savefile.h"
#include "platform/sound/mci.h"
#include "support/casenames.h"
#include "tools/lib/savewriter.h"

namespace {

using SoundLibrary = SoundBankTest;

struct IdCase {
    const char* name;
    uint32_t id;
    int32_t group; // -1: outside the table, nothing plays
};

class SoundLibraryIds : public SoundBankTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(SoundLibraryIds, ASoundIdPlaysItsGroupVariant0) {
    load();
    // A row with group -1 asks nothing of sndGroupOf; what it pins is the handle of 0 below.
    EXPECT_EQ(sndGroupOf(GetParam().id), GetParam().group < 0 ? sndGroupOf(GetParam().id) : GetParam().group);
    const uint32_t h = sndKeyOn(GetParam().id, 127, 64, 0);
    if (GetParam().group < 0) {
        EXPECT_EQ(h, 0u);
        return;
    }
    // A handle is the voice's index plus one, which leaves 0 free to mean that nothing plays. The
    // test has to stop here on 0, because h - 1 is unsigned and would index far outside the
    // voices.
    ASSERT_NE(h, 0u);
    EXPECT_EQ(gSoundBank.voices[h - 1].sample, gSoundBank.groups[GetParam().group][0]);
}

// The high byte picks a half of the table and the low byte the entry in it: bank 8 uses the
// program as it is, while banks 9 and 0 add 64, so 0x0905 is 64 + 5 = 69. Program 0x40 is 64, one
// past the end of a half, and plays nothing. Group 3 is named only at variant 3 in the fixture's
// bank, yet keying on its variant 0 still gives a voice.
INSTANTIATE_TEST_SUITE_P(Cases, SoundLibraryIds,
                         ::testing::Values(IdCase{"Bank8Program5IsGroup5", 0x0805, 5},
                                           IdCase{"Bank9Program5IsGroup69", 0x0905, 69},
                                           IdCase{"Bank0Program5IsGroup69", 0x0005, 69},
                                           IdCase{"Bank8Program3IsGroup3", 0x0803, 3},
                                           IdCase{"ProgramPast63OfAnotherBankPlaysNothing", 0x0940, -1},
                                           IdCase{"Id0PlaysNothing", 0, -1}),
                         CaseName());

struct KeyOnCase {
    const char* name;
    uint32_t volume, pan;
    int32_t pitch;
    // Both are in hundredths of a decibel, as DirectSound takes them; a negative pan lowers the
    // right side.
    int32_t attenuation, devicePan;
    int32_t frequencyOffset;
};

class SoundLibraryKeyOn : public SoundBankTest, public ::testing::WithParamInterface<KeyOnCase> {};

TEST_P(SoundLibraryKeyOn, VolumePanAndPitchBecomeDeviceUnits) {
    load();
    const KeyOnCase& c = GetParam();
    const uint32_t h = sndKeyOn(0x0805, c.volume, c.pan, c.pitch);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(volumeOf(h), c.attenuation);
    EXPECT_EQ(panOf(h), c.devicePan);
    // Compared as signed numbers because the offset can be negative: the lowest row expects 11025
    // - 8192 = 2833 Hz. Its pitch of -513 gives -8208, just past the limit, and 600 gives 9600,
    // cut to 8192.
    EXPECT_EQ(int32_t(frequencyOf(h)), int32_t(kBankRate) + c.frequencyOffset);
}

// volume x 100 / 127 percent, then x 30 - 3000; (pan - 64) x 156; pitch x 16 Hz within +-8192.
INSTANTIATE_TEST_SUITE_P(Cases, SoundLibraryKeyOn,
                         ::testing::Values(KeyOnCase{"FullCentreNoPitch", 127, 64, 0, 0, 0, 0},
                                           KeyOnCase{"HalfVolume", 64, 64, 0, 50 * 30 - 3000, 0, 0},
                                           KeyOnCase{"PanLeftmost", 127, 0, 0, 0, -64 * 156, 0},
                                           KeyOnCase{"PanRightmost", 127, 127, 0, 0, 63 * 156, 0},
                                           KeyOnCase{"Pitch10Is160Hz", 127, 64, 10, 0, 0, 160},
                                           KeyOnCase{"Pitch600IsCappedAt8192Hz", 127, 64, 600, 0, 0, 8192},
                                           KeyOnCase{"PitchMinus513IsCappedAtMinus8192Hz", 127, 64, -513, 0,
                                                     0, -8192}),
                         CaseName());

TEST_F(SoundLibrary, VoiceVolumeAndPanChangeInTheSameUnits) {
    load();
    const uint32_t h = sndKeyOn(0x0805, 127, 64, 0);
    sndSetVoiceVolPan(h, 0, 127);
    // The percent formula would give 0 x 30 - 3000 = -3000, which can still be heard, so volume 0
    // is a case of its own that goes to the device's minimum.
    EXPECT_EQ(volumeOf(h), DSBVOLUME_MIN); // 0 is silence
    EXPECT_EQ(panOf(h), 63 * 156);
    // A silent voice still counts as playing; only the key-off below ends it.
    EXPECT_EQ(sndIsVoicePlaying(h), 1);
    EXPECT_EQ(sndIsSoundPlaying(0x0805), 1);
    EXPECT_EQ(sndIsSoundPlaying(0x0905), 0);
    sndKeyOff(h);
    EXPECT_EQ(sndIsVoicePlaying(h), 0);
}

TEST_F(SoundLibrary, MasterVolumeIsScaledToPercent) {
    load();
    sndSetMasterVolume(64); // 50 %
    const uint32_t h = sndKeyOn(0x0805, 127, 64, 0);
    EXPECT_EQ(volumeOf(h), 50 * 30 - 3000);
    sndSetMasterVolume(0);
    // With the guard out of the way, the 0 below comes from the master volume: at master 0 a
    // key-on is refused rather than played silently.
    later();
    EXPECT_EQ(sndKeyOn(0x0905, 127, 64, 0), 0u);
}

// The effects volume the options' speaker shows (the audio settings' value, which a save also stores)
// is the level effects are heard at, after a start-up and after a save's load (the options' speaker:
// tests/scripts/shell/frontend_test.cpp). Judged by the peak of the stereo mix against the tone at full
// level.
struct EffectsVolumeCase {
    const char* name;
    bool load;      // a save's load after the start-up
    uint8_t volume; // what the save holds, or what start-up sets
};

class EffectsVolume : public SoundBankTest, public ::testing::WithParamInterface<EffectsVolumeCase> {
  protected:
    // audioStart opens the CD, which the base TearDown does not close, so MCI is reset here first,
    // while the sound device and the fake backend are still in place.
    void TearDown() override {
        mciReset();
        SoundBankTest::TearDown();
    }
};

TEST_P(EffectsVolume, TheVolumeTheOptionsShowIsTheVolumeHeard) {
    const EffectsVolumeCase& c = GetParam();
    // Replaces the 127 that SetUp stored, so the row without a load sees the program's own start
    // value.
    audioInit(); // the program's start: the settings' start values
    audioStart(bankPath.c_str());
    ASSERT_EQ(gGameState->audio.soundAvailable, 255);
    shellSaveReset();
    if (c.load) {
        SaveFields f;
        f.sfxVolume = c.volume;
        ASSERT_EQ(deserialiseSave(gGameState, saveFileBytes(f).data()), 168);
    }
    // Kept aside because the reference measurement overwrites the field with 127; it is put back
    // before the effect plays.
    const int32_t shown = gGameState->audio.sfxVolume; // what the speaker shows and a save writes
    EXPECT_EQ(shown, c.volume);

    // The tone at full level, then the effect as the game plays it.
    gGameState->audio.sfxVolume = 127;
    // The reference is the same tone through the same mixer, so whatever else the mix does to it
    // cancels out and only the volume ratio is judged. The tone lasts 2205 / 11025 s = 200 ms, so
    // 100 ms of rendering stays inside it.
    output.startCapture();
    ASSERT_NE(sndKeyOn(0x0805, 127, 64, 0), 0u);
    render(100);
    const int32_t full = peak(0);
    ASSERT_GT(full, 7000);
    sfxStopAll();
    gGameState->audio.sfxVolume = shown;
    // Starts the capture afresh; otherwise the louder reference would still be the peak.
    output.startCapture();
    later();
    // The handle is not asserted, since at effects volume 0 no voice is keyed on and silence is
    // the right answer.
    sfxPlay(0x0805);
    render(100);
    // For 64 the master is 50 %, the voice 89 x 50 / 100 = 44 %, and 44 x 30 - 3000 = -1680, a
    // gain of about 0.145.
    const double want = effectPeak(full, shown);
    // The added 2 gives the volume 0 row some tolerance, where 3 % of nothing is nothing.
    EXPECT_NEAR(peak(0), want, want * 0.03 + 2) << "effects volume " << shown;
    EXPECT_NEAR(peak(1), want, want * 0.03 + 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, EffectsVolume,
                         ::testing::Values(EffectsVolumeCase{"StartUpShows91", false, 91},
                                           EffectsVolumeCase{"Load0", true, 0},
                                           EffectsVolumeCase{"Load64", true, 64},
                                           EffectsVolumeCase{"Load127", true, 127}),
                         CaseName());

struct CurveCase {
    const char* name;
    int32_t in, out;
};

class SoundEffectCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(SoundEffectCurve, RaisesQuietSoundsAndCompressesLoudOnes) {
    EXPECT_EQ(sfxVolumeCurve(GetParam().in), GetParam().out);
}

// The rows fit two straight pieces: in + 24 up to 95, then 120 + (in - 96) / 4 in whole numbers.
// So 99 gives 120 + 0, 100 gives 120 + 1 and 127 gives 120 + 7, which keeps the top at 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundEffectCurve,
    ::testing::Values(CurveCase{"ZeroIs24", 0, 24}, CurveCase{"NinetyFiveIs119", 95, 119},
                      CurveCase{"NinetySixIs120", 96, 120}, CurveCase{"NinetyNineIs120", 99, 120},
                      CurveCase{"OneHundredIs121", 100, 121}, CurveCase{"OneTwentySevenIs127", 127, 127}),
    CaseName());

using SoundEffects = SoundBankTest;

TEST_F(SoundEffects, APlainEffectPlaysAtCurve90CentredWithoutPitchChange) {
    load();
    const uint32_t h = sfxPlay(0x0805);
    ASSERT_NE(h, 0u);
    // curve(90) = 114, 114 x 100 / 127 = 89 %.
    EXPECT_EQ(volumeOf(h), 89 * 30 - 3000);
    EXPECT_EQ(panOf(h), 0);
    EXPECT_EQ(frequencyOf(h), kBankRate);
}

TEST_F(SoundEffects, AnEffectPlaysThroughTheCurveWithItsPanAndPitch) {
    load();
    // Pan 100 is 36 right of centre, pitch -3 is -3 x 16 = -48 Hz, and the curve's 64 becomes 50
    // %, or -1500.
    const uint32_t h = sfxPlayEx(0x0905, 40, 100, -3);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(volumeOf(h), (64 * 100 / 127) * 30 - 3000); // curve(40) = 64
    EXPECT_EQ(panOf(h), 36 * 156);
    EXPECT_EQ(frequencyOf(h), kBankRate - 48);
}

TEST_F(SoundEffects, SetVoiceBypassesTheCurveAndTheSettings) {
    load();
    const uint32_t h = sfxPlay(0x0805);
    // Switched off only after the play, which would otherwise have been refused and left no voice
    // to change.
    gGameState->audio.sfxOn = 0;
    gGameState->audio.soundAvailable = 0;
    EXPECT_EQ(sfxSetVoice(h, 10, 0), 1);
    EXPECT_EQ(volumeOf(h), (10 * 100 / 127) * 30 - 3000); // not curve(10) = 34
    EXPECT_EQ(panOf(h), -64 * 156);
    sfxStopVoice(h);
    // The bank is asked directly because sfxVoicePlaying answers 0 whenever sound is unavailable,
    // which would hide a voice that was still running.
    EXPECT_EQ(bankIsVoicePlaying(int32_t(h)), 0);
}

struct GateCase {
    const char* name;
    uint8_t available, effectsOn;
    int32_t id;
    bool plays;
    bool answersPlaying; // sfxIdPlaying / sfxVoicePlaying of a sound already playing
};

class SoundEffectGates : public SoundBankTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SoundEffectGates, PlaysNeedAnIdSoundAvailableAndEffectsOn) {
    load();
    // Started while both gates are open, so the queries below have a running voice to report on.
    // sfxOn stops new plays only, while soundAvailable also turns the queries' answers to 0.
    const uint32_t playing = sfxPlay(0x0905);
    ASSERT_NE(playing, 0u);
    later();
    gGameState->audio.soundAvailable = GetParam().available;
    gGameState->audio.sfxOn = GetParam().effectsOn;
    EXPECT_EQ(sfxPlay(GetParam().id) != 0, GetParam().plays);
    later();
    EXPECT_EQ(sfxPlayEx(GetParam().id, 90, 64, 0) != 0, GetParam().plays);
    EXPECT_EQ(sfxIdPlaying(0x0905), GetParam().answersPlaying ? 1 : 0);
    EXPECT_EQ(sfxIdPlayingAlt(0x0905), GetParam().answersPlaying ? 1 : 0);
    EXPECT_EQ(sfxVoicePlaying(playing), GetParam().answersPlaying ? 1 : 0);
    EXPECT_EQ(sfxVoicePlayingAlt(playing), GetParam().answersPlaying ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundEffectGates,
    ::testing::Values(GateCase{"AvailableAndOnPlays", 255, 1, 0x0805, true, true},
                      GateCase{"EffectsOffPlaysNothingButStillAnswers", 255, 0, 0x0805, false, true},
                      GateCase{"UnavailablePlaysAndAnswersNothing", 0, 1, 0x0805, false, false},
                      GateCase{"Id0PlaysNothing", 255, 1, 0, false, true}),
    CaseName());

TEST_F(SoundEffects, StopAllStopsEveryEffect) {
    load();
    const uint32_t a = sfxPlay(0x0805);
    const uint32_t b = sfxPlay(0x0905);
    // Sound stays available here, so a 0 below means the voice has stopped and not that the query
    // was gated.
    sfxStopAll();
    EXPECT_EQ(sfxVoicePlaying(a), 0);
    EXPECT_EQ(sfxVoicePlaying(b), 0);
    EXPECT_EQ(sfxIdPlaying(0x0805), 0);
}

// What is heard: a PCM and an ADPCM sample both sound, and a pan to one side leaves the other silent.
TEST_F(SoundEffects, CapturedOutputCarriesThePanOfEachEffect) {
    load();
    ASSERT_NE(sfxPlayEx(0x0805, 127, 0, 0), 0u); // leftmost
    render(150);
    const int32_t left = peak(0), right = peak(1);
    EXPECT_GT(left, 4000);
    // Pan 0 is -64 x 156 = -9984, nearly 100 dB down on the right; the test asks only for 40 dB.
    EXPECT_LT(right, left / 100);

    sfxStopAll();
    output.startCapture();
    later();
    ASSERT_NE(sfxPlayEx(0x0905, 127, 127, 0), 0u); // the ADPCM tone, rightmost
    render(150);
    EXPECT_GT(peak(1), 4000);
    EXPECT_LT(peak(0), peak(1) / 50);
}

using AudioStart = SoundBankTest;

TEST_F(AudioStart, InitSetsTheDefaultsAndReadsTheCdVolumeCappedAt80) {
    // Clears what SetUp stored, so its sfxOn of 1 and sfxVolume of 127 cannot pass for audioInit's
    // defaults.
    gGameState->audio = AudioSettings{};
    audioInit();
    const AudioSettings& a = gGameState->audio;
    EXPECT_EQ(a.soundAvailable, 0);
    EXPECT_EQ(a.cdOpen, 0);
    EXPECT_EQ(a.sfxVolume, 91);
    EXPECT_EQ(a.voiceVolume, 127);
    EXPECT_EQ(a.sfxOn, 1);
    EXPECT_EQ(a.musicOn, 1);
    EXPECT_EQ(a.voiceOn, 1);
    EXPECT_EQ(a.cdMixerDevice, 0u);
    // The CD mixer starts at full volume (0xFFFF a side): 127, capped at 80, and set back at once.
    EXPECT_EQ(a.cdVolume, 80);
    uint32_t volume = 0;
    ASSERT_EQ(auxGetVolume(0, &volume), MMSYSERR_NOERROR);
    // The mixer holds one 16-bit level a side: 80 << 9 is 0xA000, and the multiplication copies it
    // into both halves, 0xA000A000.
    EXPECT_EQ(volume, uint32_t(80 << 9) * 0x10001u);
}

TEST_F(AudioStart, ALevelStartOpensTheCdAndReadsItsVolumeUncapped) {
    audioInit();
    // audioInit has just lowered the mixer to 80. Without raising it again, audioStart would read
    // 80 and a cap could not be told from no cap.
    ASSERT_EQ(auxSetVolume(0, 0xFFFFFFFFu), MMSYSERR_NOERROR);
    audioStart(bankPath.c_str());
    const AudioSettings& a = gGameState->audio;
    EXPECT_EQ(a.soundAvailable, 255);
    EXPECT_EQ(a.cdOpen, -1);
    EXPECT_EQ(a.cdVolume, 127);
    EXPECT_NE(sfxPlay(0x0805), 0u);
}

// A failed bank silences its level through sound available alone: the player's effects switch keeps
// what he set, so the next bank that loads is heard when it is on and stays silent when he turned it off.
struct FailedBankCase {
    const char* name;
    uint8_t playersSwitch;
};
class AudioStartFailedBank : public AudioStart, public ::testing::WithParamInterface<FailedBankCase> {};

TEST_P(AudioStartFailedBank, LeavesThePlayersSwitchAndTheNextBankFollowsIt) {
    audioInit();
    // Must follow audioInit, which sets sfxOn to 1 and would undo the SwitchOff row. For the same
    // reason audioInit is not called again before the second bank.
    gGameState->audio.sfxOn = GetParam().playersSwitch;
    audioStart((dir.path() / "none.tad").string().c_str());
    EXPECT_EQ(gGameState->audio.soundAvailable, 0);
    EXPECT_EQ(gGameState->audio.sfxOn, GetParam().playersSwitch);
    EXPECT_EQ(sfxPlay(0x0805), 0u) << "no effect in the level without its bank";
    audioStart(bankPath.c_str());
    EXPECT_EQ(gGameState->audio.soundAvailable, 255);
    EXPECT_EQ(gGameState->audio.sfxOn, GetParam().playersSwitch);
    EXPECT_EQ(sfxPlay(0x0805) != 0u, GetParam().playersSwitch != 0);
}

const FailedBankCase kFailedBankCases[] = {{"SwitchOn", 1}, {"SwitchOff", 0}};
INSTANTIATE_TEST_SUITE_P(Switch, AudioStartFailedBank, ::testing::ValuesIn(kFailedBankCases),
                         [](const ::testing::TestParamInfo<FailedBankCase>& info) { return info.param.name; });

TEST_F(AudioStart, MusicOffClosesAnOpenCd) {
    audioInit();
    audioStart(bankPath.c_str());
    ASSERT_EQ(gGameState->audio.cdOpen, -1);
    gGameState->audio.musicOn = 0;
    audioStart(bankPath.c_str());
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    // cdOpen is only the game's flag; an error from the device for the same id shows that the
    // close reached it.
    MCI_STATUS_PARMS status{0, 0, MCI_STATUS_MODE, 0};
    EXPECT_NE(mciSendCommandA(gGameState->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status), 0u);
}

} // namespace
