// The demo level's music through the main loop when its track file is damaged or in a format the game
// does not read: the corridor on the demo data plays its level's CD track (12) from its start signal,
// and the hub's start signal plays track 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/window.h"
#include "platform/sound/mci.h"
#include "platform/sound/soundfile.h"
#include "platform/sys/files.h"
#include "platform/sys/window.h"
#include "support/casenames.h"
#include "support/demoboot.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/demodata.h"

namespace {

namespace fs = std::filesystem;

// The corridor runs 5.1 s, longer than the whole track's 4 s, then the hub begins.
constexpr uint32_t kCorridorFrames = 150;
constexpr uint32_t kHubFrames = 20;
constexpr uint32_t kTrackFrames = 4000 / 34; // the whole track's length in frames

struct Watched {
    uint32_t frames = 0;     // game frames seen, over both levels
    uint32_t playFrames = 0; // corridor frames in which the device played
    bool stopped = false;    // the corridor's track has stopped after playing
    uint32_t playFramesAfterStop = 0;
    int32_t closedAt = -1; // the first corridor frame with the device closed
    int16_t hubOpen = 0;
    uint32_t hubMode = 0, hubTrack = 0;
    std::vector<SysMessage> notices; // the device's notices as the window procedure got them
};
Watched gWatched;

uint32_t cdStatus(const GameState* gs, uint32_t item) {
    MCI_STATUS_PARMS status{0, 0, item, 0};
    return mciSendCommandA(gs->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status) == 0 ? status.dwReturn
                                                                                            : 0;
}

// The game's window procedure, with the device's notices noted on their way in.
uint32_t watchingWindowProc(uint32_t message, uint32_t wParam, uint32_t lParam) {
    if (message == MM_MCINOTIFY) gWatched.notices.push_back({message, wParam, lParam});
    return mainWindowProc(message, wParam, lParam);
}

void watchCorridorThenHub(GameState* gs) {
    Watched& w = gWatched;
    const uint32_t f = w.frames++;
    if (f == 0) sysRegisterClass(kWindowClassName, watchingWindowProc);
    if (f < kCorridorFrames) {
        const bool playing = gs->audio.cdOpen != 0 && cdStatus(gs, MCI_STATUS_MODE) == MCI_MODE_PLAY;
        if (playing) {
            ++w.playFrames;
            if (w.stopped) ++w.playFramesAfterStop;
        } else if (w.playFrames > 0) {
            w.stopped = true;
        }
        if (gs->audio.cdOpen == 0 && w.closedAt < 0) w.closedAt = int32_t(f);
        if (f == kCorridorFrames - 1) setNextLevel("map", kDemoHubLevel, gs);
    } else if (f == kCorridorFrames + kHubFrames - 1) {
        w.hubOpen = int16_t(gs->audio.cdOpen);
        w.hubMode = cdStatus(gs, MCI_STATUS_MODE);
        w.hubTrack = cdStatus(gs, MCI_STATUS_CURRENT_TRACK);
    }
}

class DemoMusic : public DemoSoundBoot {
  protected:
    void SetUp() override {
        DemoSoundBoot::SetUp();
        gWatched = Watched{};
    }
    void TearDown() override {
        mciReset();
        DemoSoundBoot::TearDown();
    }
    fs::path music(const char* name) const { return data.path() / "music" / name; }
    // The lines of the diagnostic log that name `file`.
    std::vector<std::string> logLinesNaming(const fs::path& file) {
        std::fflush(log);
        std::rewind(log);
        std::vector<std::string> lines;
        for (char line[1024]; std::fgets(line, sizeof line, log) != nullptr;)
            if (std::string(line).find(file.string()) != std::string::npos) lines.emplace_back(line);
        return lines;
    }
};

struct CutTrack {
    const char* name;
    const char* extension;
    SoundFileType type;
    // The length the file is cut to, from its bytes.
    uint64_t (*cutAt)(const std::vector<uint8_t>& bytes);
};

uint64_t half(const std::vector<uint8_t>& bytes) {
    return bytes.size() / 2;
}
// Half-way into the last Ogg page: the pages before it are whole (the demo track's first page of sound
// holds its first 2.5 s).
uint64_t halfIntoTheLastOggPage(const std::vector<uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const size_t last = text.rfind("OggS");
    return last + (bytes.size() - last) / 2;
}

class DemoMusicCut : public DemoMusic, public ::testing::WithParamInterface<CutTrack> {};

// The corridor's track, the demo's music written in the case's format and cut short part-way: what is
// there is heard, then the music stops as a failed device command stops it: the device is closed, no
// end notice comes (so the track is not played again from its start), the log names the file once with
// what is wrong; the hub's level start opens the device again and its own track plays.
TEST_P(DemoMusicCut, ATrackThatBreaksOffStopsTheMusicUntilTheNextLevel) {
    const CutTrack& c = GetParam();
    char name[16];
    std::snprintf(name, sizeof name, "track%02d.", int(kDemoCorridorTrack));
    ASSERT_TRUE(fs::remove(music((std::string(name) + "wav").c_str())));
    const fs::path track = music((std::string(name) + c.extension).c_str());
    PcmClip clip;
    clip.rate = 11025;
    clip.channels = 1;
    clip.samples = demoMusicTrack(kDemoCorridorTrack);
    std::string error;
    ASSERT_TRUE(soundFileWrite(track.string(), clip, c.type, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(sysReadFile(track.string().c_str(), size_t(1) << 20, &bytes, &error)) << error;
    fs::resize_file(track, c.cutAt(bytes));

    boot(int(kCorridorFrames + kHubFrames), watchCorridorThenHub);

    const Watched& w = gWatched;
    EXPECT_GE(w.playFrames, 30u) << "the part before the cut is heard, a second at least";
    EXPECT_LT(w.playFrames, kTrackFrames) << "and no more than the track's length";
    EXPECT_EQ(w.playFramesAfterStop, 0u) << "the track is not played again";
    EXPECT_GE(w.closedAt, int32_t(w.playFrames)) << "the device is closed once the music stops";
    for (const SysMessage& m : w.notices)
        EXPECT_NE(m.wParam, MCI_NOTIFY_SUCCESSFUL) << "no notice says the track ended";
    const std::vector<std::string> lines = logLinesNaming(track);
    ASSERT_EQ(lines.size(), 1u) << "one line names the file";
    EXPECT_EQ(lines[0].rfind(track.string() + ": ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), track.string().size() + std::string(": ; the music stops\n").size())
        << "the line says what is wrong: " << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 18), "; the music stops\n") << lines[0];
    EXPECT_EQ(w.hubOpen, -1) << "the hub's level start opens the device again";
    EXPECT_EQ(w.hubMode, MCI_MODE_PLAY);
    EXPECT_EQ(w.hubTrack, uint32_t(kDemoHubTrack));
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoMusicCut,
                         ::testing::Values(CutTrack{"Flac", "flac", SoundFileType::Flac, half},
                                           CutTrack{"Wav", "wav", SoundFileType::Wav, half},
                                           CutTrack{"Ogg", "ogg", SoundFileType::Ogg,
                                                    halfIntoTheLastOggPage}),
                         CaseName());

uint32_t gLevelFrames = 0;
uint32_t gHubStarts = 0;

// The corridor, the hub, the title and the hub again, five frames each: each of the hub's level starts
// and its start signal ask for its track (the title's own, track 3, is in the data).
void hubTwice(GameState* gs) {
    const uint32_t f = gLevelFrames++;
    if (gs->frameCount == 1 && gs->currentLevel == kHubLevel) ++gHubStarts;
    if (f == 4 || f == 14) setNextLevel("map", kDemoHubLevel, gs);
    if (f == 9) setNextLevel("map", "map7", gs);
}

// The hub's track there only as an MP3: the terminal names that file and the formats the game reads,
// once in the run, with the diagnostic log off.
TEST_F(DemoMusic, ATrackOnlyInAFormatTheGameDoesNotReadIsNamedOnceOnTheTerminal) {
    ASSERT_TRUE(fs::remove(music("track02.wav")));
    const fs::path mp3 = music("Track02.MP3");
    ASSERT_TRUE(writeFileBytes(mp3.string(), std::vector<uint8_t>{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}));
    diagSetStream(nullptr);
    gLevelFrames = gHubStarts = 0;
    ::testing::internal::CaptureStderr();
    boot(20, hubTwice);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(gHubStarts, 2u);
    EXPECT_EQ(err, "vuz: " + mp3.string() +
                       ": music track 2 is in a format the game does not read (it reads .wav, .flac and "
                       ".ogg); the track is not heard\n");
}

} // namespace
