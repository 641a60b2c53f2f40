#include <gtest/gtest.h>

#include "audio/soundbank_fixture.h"
#include "game/audio/cdmusic.h"
#include "game/audio/objsound.h"
#include "game/core/diag.h"
#include "game/core/window.h"
#include "game/shell/gamemode.h"
#include "game/shell/savefile.h"
#include "platform/sound/mci.h"
#include "platform/sys/window.h"
#include "support/casenames.h"
#include "tools/lib/savewriter.h"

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

    // A level start with music off: the device is closed.
    void startLevelWithMusicOff() {
        gGameState->audio.musicOn = 0;
        audioStart(bankPath.c_str());
        ASSERT_EQ(gGameState->audio.cdOpen, 0);
        output.startCapture();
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
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    EXPECT_EQ(cdPlayingTrack(), 8u);
    EXPECT_EQ(gGameState->audio.cdTrack, 8);
    render(40);
    EXPECT_GT(peak(0), 6000); // the music is heard
    render(40);
    EXPECT_EQ(cdMode(), MCI_MODE_STOP);
    // The end notice reaches the window procedure, which starts the track again.
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    EXPECT_EQ(cdPlayingTrack(), 8u);
    output.startCapture();
    render(30);
    EXPECT_GT(peak(0), 6000);
}

TEST_F(CdMusic, ACheckWhileTheTrackPlaysChangesNothingAndANewLevelSwitchesTrack) {
    cdCheckMusic(0, 0);
    render(20);
    cdCheckMusic(0, 0);
    EXPECT_EQ(cdPlayingTrack(), 8u);
    gGameState->currentLevel = 5;
    cdCheckMusic(0, 0);
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    EXPECT_EQ(cdPlayingTrack(), 4u);
    EXPECT_EQ(gGameState->audio.cdTrack, 4);
}

TEST_F(CdMusic, AMissingTrackClosesTheDeviceAndMusicStaysOff) {
    gGameState->currentLevel = 0; // track 9: no file
    cdCheckMusic(0, 0);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(cdMode(), 0u); // the device answers nothing once closed
    cdCheckMusic(0, 0);
    cdResume();
    cdStop();
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(pump(), 0);
    // The next level start opens it again.
    gGameState->currentLevel = 4;
    audioStart(bankPath.c_str());
    cdCheckMusic(0, 0);
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
}

// A missing track is named on the diagnostic log, once a run: the end notices, the resumes and the
// level starts that ask for it again add nothing; another missing track gets its own line.
TEST_F(CdMusic, AMissingTrackIsNamedOnTheLogOnce) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    diagSetStream(log);
    gGameState->currentLevel = 0; // track 9: no file
    for (int levelStart = 0; levelStart < 3; ++levelStart) {
        audioStart(bankPath.c_str());
        cdCheckMusic(0, 0);
        cdResume();
        EXPECT_EQ(cdMode(), 0u);
    }
    gGameState->currentLevel = 1; // track 12: no file
    audioStart(bankPath.c_str());
    cdCheckMusic(0, 0);
    diagSetStream(nullptr);
    std::rewind(log);
    std::vector<std::string> lines;
    for (char line[512]; std::fgets(line, sizeof line, log) != nullptr;)
        lines.emplace_back(line);
    std::fclose(log);
    const std::string music = (dir.path() / "music").string();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], music + "/track09.wav: no such file (nor .flac, .ogg); music track 9 is not heard\n");
    EXPECT_EQ(lines[1],
              music + "/track12.wav: no such file (nor .flac, .ogg); music track 12 is not heard\n");
}

TEST_F(CdMusic, PauseStopsTheTrackAndResumeStartsItFromItsStart) {
    cdCheckMusic(0, 0);
    render(30);
    EXPECT_EQ(musicPause(), 1);
    EXPECT_EQ(cdMode(), MCI_MODE_STOP);
    render(40);
    EXPECT_EQ(pump(), 0); // a stop posts no end notice
    musicResume();
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    // From its start: the whole 50 ms play again before it ends.
    render(45);
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    render(15);
    EXPECT_EQ(cdMode(), MCI_MODE_STOP);
}

TEST_F(CdMusic, WithMusicOffTheCheckAndTheNoticeDoNothing) {
    gGameState->audio.musicOn = 0;
    cdCheckMusic(0, 0);
    EXPECT_EQ(cdMode(), MCI_MODE_STOP);
    gGameState->audio.musicOn = 1;
    cdClose(0);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    mainWindowProc(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, gGameState->audio.cdDeviceId);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(cdMode(), 0u);
}

TEST_F(CdMusic, TheSequenceCommandChecksTheMusicAndSkipsItsFourWords) {
    const uint32_t record[4] = {0, 25, 7, 9};
    EXPECT_EQ(soundRunCommand(nullptr, record), record + 4);
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
}

// The ways the game switches music on: the speaker (the switch, then the shell's music resume), a save
// loaded with music on followed by the pause's restore of the switch (the pause stops the CD, holds the
// switch off, gives it back and resumes), or followed by the level's sequence command.
void speakerSwitchOn() {
    gGameState->audio.musicOn = 1;
    shellDefaultServices().musicResume();
}
void loadSaveWithMusicOn() {
    shellSaveReset();
    SaveFields fields;
    fields.musicOn = 1;
    ASSERT_EQ(deserialiseSave(gGameState, saveFileBytes(fields).data()), 168);
    ASSERT_EQ(gGameState->audio.musicOn, 1);
}
void saveThenPauseRestore() {
    loadSaveWithMusicOn();
    const ShellServices s = shellDefaultServices();
    s.cdStop();
    gGameState->audio.musicOn = 0;
    gGameState->audio.musicOn = 1;
    s.musicResume();
}
void saveThenSequenceCommand() {
    loadSaveWithMusicOn();
    const uint32_t record[4] = {0, 25, 0, 0};
    soundRunCommand(nullptr, record);
}

struct SwitchOnCase {
    const char* name;
    void (*switchOn)();
};

class CdMusicSwitchedOn : public CdMusic, public ::testing::WithParamInterface<SwitchOnCase> {};

// The level's track is 8 (level 4); the current track an earlier level left is 4. Music switched on in
// a level loaded with it off plays the level's own track at once, on the device it opens.
TEST_P(CdMusicSwitchedOn, InALevelLoadedWithMusicOffPlaysTheLevelsTrackAtOnce) {
    startLevelWithMusicOff();
    gGameState->audio.cdTrack = 4;
    render(20);
    EXPECT_EQ(peak(0), 0) << "nothing plays with music off";
    GetParam().switchOn();
    EXPECT_EQ(gGameState->audio.cdOpen, -1);
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    EXPECT_EQ(cdPlayingTrack(), 8u);
    EXPECT_EQ(gGameState->audio.cdTrack, 8);
    output.startCapture();
    render(40);
    EXPECT_GT(peak(0), 6000) << "the music is heard";
}

INSTANTIATE_TEST_SUITE_P(Ways, CdMusicSwitchedOn,
                         ::testing::Values(SwitchOnCase{"Speaker", speakerSwitchOn},
                                           SwitchOnCase{"SaveThenPauseRestore", saveThenPauseRestore},
                                           SwitchOnCase{"SaveThenSequenceCommand", saveThenSequenceCommand}),
                         CaseName());

// The speaker switched off and on again, over and over and across level loads: one device, one track.
// The track is a 12000-peak tone and the CD volume 80, so one track is heard at a peak of
// 12000 x 80 x 512 / 65535 = 7500; each play that runs to its end posts one notice.
TEST_F(CdMusic, SwitchingOffAndOnRepeatedlyKeepsOneDeviceAndOneTrack) {
    startLevelWithMusicOff();
    const auto speakerSwitchOff = [] {
        musicPause();
        gGameState->audio.musicOn = 0;
    };
    for (int round = 0; round < 3; ++round) {
        speakerSwitchOn();
        EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
        render(10);
        speakerSwitchOff();
        EXPECT_EQ(cdMode(), MCI_MODE_STOP) << "paused, the device stays open";
        render(60);
        EXPECT_EQ(pump(), 0) << "a stopped track posts no notice";
    }
    speakerSwitchOn();
    render(10);
    audioStart(bankPath.c_str()); // the next level, music on: the device stays open, the track plays on
    EXPECT_EQ(gGameState->audio.cdOpen, -1);
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    speakerSwitchOff();
    audioStart(bankPath.c_str()); // and with music off it closes
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(cdMode(), 0u) << "a closed device answers nothing";
    speakerSwitchOn();
    output.startCapture();
    render(40);
    EXPECT_NEAR(peak(0), 7500, 150) << "one track";
    render(40);
    EXPECT_EQ(pump(), 1) << "one play, one notice";
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY) << "started again by its notice";
    cdClose(0);
    EXPECT_EQ(cdMode(), 0u);
    render(80);
    EXPECT_EQ(pump(), 0);
}

// A failed track, and the game's own close (the level-complete tally's), keep music off for the rest of
// the level even when the switch is turned off and on again; in the next level switching on plays.
TEST_F(CdMusic, AFailureOrACloseKeepsMusicOffUntilTheNextLevel) {
    gGameState->currentLevel = 0; // track 9: no file
    cdCheckMusic(0, 0);
    ASSERT_EQ(gGameState->audio.cdOpen, 0);
    gGameState->audio.musicOn = 0;
    speakerSwitchOn();
    cdCheckMusic(0, 0);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);

    gGameState->currentLevel = 4;
    startLevelWithMusicOff();
    speakerSwitchOn();
    EXPECT_EQ(cdMode(), MCI_MODE_PLAY);
    EXPECT_EQ(cdPlayingTrack(), 8u);
    cdClose(0);
    gGameState->audio.musicOn = 0;
    speakerSwitchOn();
    cdCheckMusic(0, 0);
    EXPECT_EQ(gGameState->audio.cdOpen, 0);
    EXPECT_EQ(cdMode(), 0u);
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
