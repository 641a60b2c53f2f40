#include <gtest/gtest.h>

#include <filesystem>

#include "audio/soundbank_fixture.h"
#include "game/audio/cdmusic.h"
#include "game/audio/objsound.h"
#include "game/core/window.h"
#include "platform/sound/mci.h"
#include "platform/sound/soundfile.h"
#include "platform/sys/window.h"
#include "support/casenames.h"

namespace {

struct TrackCase {
    const char* name;
    uint8_t level;
    int32_t track;
};

class CdLevelTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(CdLevelTrack, EachLevelHasItsTrackAndLevelsPast30Track3) {
    gGameState->currentLevel = GetParam().level;
    EXPECT_EQ(cdLevelTrack(), GetParam().track);
}

INSTANTIATE_TEST_SUITE_P(Cases, CdLevelTrack,
                         ::testing::Values(TrackCase{"Level0", 0, 9}, TrackCase{"Level4", 4, 8},
                                           TrackCase{"Level9", 9, 10}, TrackCase{"Level17", 17, 2},
                                           TrackCase{"Level26", 26, 14}, TrackCase{"Level30", 30, 2},
                                           TrackCase{"Level31", 31, 3}, TrackCase{"NoLevel255", 255, 3}),
                         CaseName());

// The CD device open on a data directory whose music folder holds tracks 8 (level 4) and 4 (level 5),
// each 50 ms of a tone; track 9 (level 0) is missing.
class CdMusic : public SoundBankTest {
  protected:
    void SetUp() override {
        SoundBankTest::SetUp();
        std::filesystem::create_directories(dir.path() / "music");
        writeTrack(8, 300.0);
        writeTrack(4, 500.0);
        audioInit();
        mciSetDataDirectory(dir.str().c_str());
        gGameState->currentLevel = 4;
        audioStart(bankPath.c_str());
        ASSERT_EQ(gGameState->audio.cdOpen, -1);
        output.startCapture();
    }
    void TearDown() override {
        mciReset();
        SoundBankTest::TearDown();
    }

    void writeTrack(int track, double hz) {
        PcmClip clip;
        clip.rate = kBankRate;
        clip.channels = 1;
        clip.samples = bankTone(kBankRate / 20, 12000, hz);
        char name[32];
        std::snprintf(name, sizeof name, "track%02d.wav", track);
        std::string error;
        ASSERT_TRUE(soundFileWrite((dir.path() / "music" / name).string(), clip, SoundFileType::Wav, error))
            << error;
    }

    static uint32_t mode() {
        MCI_STATUS_PARMS status{0, 0, MCI_STATUS_MODE, 0};
        if (mciSendCommandA(gGameState->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status) != 0)
            return 0;
        return status.dwReturn;
    }
    static uint32_t playingTrack() {
        MCI_STATUS_PARMS status{0, 0, MCI_STATUS_CURRENT_TRACK, 0};
        mciSendCommandA(gGameState->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status);
        return status.dwReturn;
    }
    // Hands every posted message to the game's window procedure, as the main loop's pump does.
    static int pump() {
        int n = 0;
        for (SysMessage m{}; sysPeekMessage(m); ++n)
            mainWindowProc(m.message, m.wParam, m.lParam);
        return n;
    }
};

TEST_F(CdMusic, TheLevelsTrackPlaysAndStartsAgainAtItsEnd) {
    cdCheckMusic(0, 0);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    EXPECT_EQ(playingTrack(), 8u);
    EXPECT_EQ(gGameState->audio.cdTrack, 8);
    render(40);
    EXPECT_GT(peak(0), 6000); // the music is heard
    render(40);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    // The end notice reaches the window procedure, which starts the track again.
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    EXPECT_EQ(playingTrack(), 8u);
    output.startCapture();
    render(30);
    EXPECT_GT(peak(0), 6000);
}

TEST_F(CdMusic, ACheckWhileTheTrackPlaysChangesNothingAndANewLevelSwitchesTrack) {
    cdCheckMusic(0, 0);
    render(20);
    cdCheckMusic(0, 0);
    EXPECT_EQ(playingTrack(), 8u);
    gGameState->currentLevel = 5;
    cdCheckMusic(0, 0);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    EXPECT_EQ(playingTrack(), 4u);
    EXPECT_EQ(gGameState->audio.cdTrack, 4);
}

TEST_F(CdMusic, AMissingTrackClosesTheDeviceAndMusicStaysOff) {
    gGameState->currentLevel = 0; // track 9: no file
    cdCheckMusic(0, 0);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(mode(), 0u); // the device answers nothing once closed
    cdCheckMusic(0, 0);
    cdResume();
    cdStop();
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(pump(), 0);
    // The next level start opens it again.
    gGameState->currentLevel = 4;
    audioStart(bankPath.c_str());
    cdCheckMusic(0, 0);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
}

TEST_F(CdMusic, PauseStopsTheTrackAndResumeStartsItFromItsStart) {
    cdCheckMusic(0, 0);
    render(30);
    EXPECT_EQ(musicPause(), 1);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    render(40);
    EXPECT_EQ(pump(), 0); // a stop posts no end notice
    musicResume();
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    // From its start: the whole 50 ms play again before it ends.
    render(45);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    render(15);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
}

TEST_F(CdMusic, WithMusicOffTheCheckAndTheNoticeDoNothing) {
    gGameState->audio.musicOn = 0;
    cdCheckMusic(0, 0);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    gGameState->audio.musicOn = 1;
    cdClose(0);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    mainWindowProc(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, gGameState->audio.cdDeviceId);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(mode(), 0u);
}

TEST_F(CdMusic, TheSequenceCommandChecksTheMusicAndSkipsItsFourWords) {
    const uint32_t record[4] = {0, 25, 7, 9};
    EXPECT_EQ(soundRunCommand(nullptr, record), record + 4);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
}

struct CommandCase {
    const char* name;
    uint32_t row;
    uint32_t words;
};

class SoundRunCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SoundRunCommand, ReturnsPastTheWordsOfItsRow) {
    const uint32_t record[4] = {0, GetParam().row, 1, 2};
    EXPECT_EQ(soundRunCommand(nullptr, record), record + GetParam().words);
}

// Row 25 with the CD closed does nothing but still takes four words.
INSTANTIATE_TEST_SUITE_P(Cases, SoundRunCommand,
                         ::testing::Values(CommandCase{"StartSequence", 25, 4},
                                           CommandCase{"MusicVariable", 86, 4},
                                           CommandCase{"AnyOtherRow", 24, 3}, CommandCase{"Row0", 0, 3}),
                         CaseName());

struct VolumeCase {
    const char* name;
    int32_t stored, set;
    uint32_t sent;
};

class CdVolume : public ::testing::TestWithParam<VolumeCase> {
  protected:
    void TearDown() override { mciReset(); }
};

TEST_P(CdVolume, BothSidesGetTheVolumeTimes512) {
    gGameState->audio.cdMixerDevice = 0;
    gGameState->audio.cdVolume = GetParam().stored;
    cdSetVolume(GetParam().set);
    uint32_t volume = 0;
    ASSERT_EQ(auxGetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, CdVolume,
                         ::testing::Values(VolumeCase{"Full", 0, 127, 0xFE00FE00u},
                                           VolumeCase{"Silent", 80, 0, 0},
                                           VolumeCase{"Minus1ReappliesTheStored", 80, -1, 0xA000A000u},
                                           VolumeCase{"PastTheScaleIsHeldAtFull", 0, 300, 0xFE00FE00u}),
                         CaseName());

} // namespace
