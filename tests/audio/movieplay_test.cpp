// The movie player: frames at 15 per second through the palette into the doubled 640 x 480 picture, the
// sound track streamed beside them, skipping, focus loss and the hold after the movie; and the boot
// chain playing the demo data's own movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "game/audio/audio.h"
#include "game/audio/movie.h"
#include "game/audio/stream.h"
#include "game/core/diag.h"
#include "game/core/window.h"
#include "platform/glide/glide.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/keys.h"
#include "streamfixture.h"
#include "support/casenames.h"
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "support/golden.h"
#include "support/sleepclock.h"
#include "tools/lib/jamwriter.h"
#include "tools/lib/sagwriter.h"

namespace {

struct Shown {
    uint32_t frame;
    uint32_t tick;
    std::vector<uint16_t> picture;
};
std::vector<Shown> gShown;
// A message posted when a frame is shown (none when message is 0).
uint32_t gPostAtFrame = 0;
SysMessage gPost{0, 0, 0};
HeadlessBackend* gBackend = nullptr;
uint32_t gLateAtFrame = ~0u;

void recordFrame(uint32_t n) {
    gShown.push_back(
        {n, sysGetTickCount(), std::vector<uint16_t>(glideFrontBuffer(), glideFrontBuffer() + 640 * 480)});
    if (n == gPostAtFrame && gPost.message != 0) sysPostMessage(gPost);
    if (n == gLateAtFrame && gBackend != nullptr) gBackend->advanceClock(200);
}

constexpr uint32_t kW = 64, kH = 48, kFrames = 6;

// The palettes the sample movie carries: rgb[i] = i x 5 / 3, reversed from the middle frame on.
std::vector<uint8_t> samplePalette(uint32_t frame) {
    std::vector<uint8_t> rgb(768);
    for (uint32_t i = 0; i < 768; ++i)
        rgb[i] = uint8_t(i * 5 / 3);
    if (frame >= kFrames / 2) std::reverse(rgb.begin(), rgb.end());
    return rgb;
}

const std::vector<int16_t> kTone = sagSquareWave(6000, 44, 5000);

class MoviePlayer : public ::testing::Test {
  protected:
    TempDir dir{"vuz_movieplay"};
    std::vector<HeadlessEvent> events;
    std::unique_ptr<HeadlessBackend> backend;
    HeadlessSoundOutput output;
    std::string base;

    void SetUp() override {
        gShown.clear();
        gPost = {0, 0, 0};
        gLateAtFrame = ~0u;
        base = (dir.path() / "clip").string();
        ASSERT_TRUE(writeFileBytes(base + ".jam", jamSampleMovie(kW, kH, kFrames)));
        ASSERT_TRUE(writeFileBytes(base + ".sag", sagFile(11025, kTone)));
    }
    // Starts the platform with the events scripted so far and opens the movie screen.
    void start() {
        backend = std::make_unique<HeadlessBackend>(events);
        gBackend = backend.get();
        resetGameAndPlatform(backend.get());
        resetStreamAndSound(&output, SoundOutputMode::Original);
        backend->attachSound();
        output.startCapture();
        grGlideInit();
        grSstSelect(0);
        sysRegisterClass(kWindowClassName, mainWindowProc); // key messages reach the pads
        ASSERT_TRUE(openMovieWindow());
        movieSetFrameObserver(recordFrame);
    }
    void TearDown() override {
        movieSetFrameObserver(nullptr);
        resetStreamAndSound(nullptr, SoundOutputMode::Stereo);
        gBackend = nullptr;
        sysSetBackend(nullptr);
        glideReset();
    }
    std::vector<uint32_t> shownFrames() const {
        std::vector<uint32_t> v;
        for (const Shown& s : gShown)
            v.push_back(s.frame);
        return v;
    }
};

TEST(MoviePixels, PaletteEntriesBecome565WithBitZeroSet) {
    const struct {
        uint8_t r, g, b;
        uint16_t pixel;
    } cases[] = {{0, 0, 0, 0x0001},   {255, 255, 255, 0xFFFF}, {255, 0, 0, 0xF801}, {0, 255, 0, 0x07E1},
                 {0, 0, 255, 0x001F}, {8, 4, 8, 0x0821},       {7, 3, 7, 0x0001}};
    for (const auto& c : cases)
        EXPECT_EQ(moviePixel565(c.r, c.g, c.b), c.pixel) << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

TEST(MoviePixels, EachSourceLineGoesToAnEvenLineWithPixelsDoubled) {
    const uint8_t frame[2 * 3] = {0, 1, 2, 3, 4, 5};
    uint16_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint16_t(100 + i);
    std::vector<uint16_t> image(640 * 480, 0xBEEF);
    movieDoubleFrame(frame, 3, 2, table, image.data());
    const uint16_t line0[] = {100, 100, 101, 101, 102, 102, 0xBEEF};
    const uint16_t line2[] = {103, 103, 104, 104, 105, 105, 0xBEEF};
    EXPECT_TRUE(std::equal(line0, line0 + 7, image.begin()));
    EXPECT_TRUE(std::equal(line2, line2 + 7, image.begin() + 2 * 640));
    EXPECT_TRUE(std::all_of(image.begin() + 640, image.begin() + 2 * 640, [](uint16_t p) {
        return p == 0xBEEF;
    })) << "odd lines are never written";
}

TEST_F(MoviePlayer, ShowsEveryFrameAt15PerSecondThroughItsPaletteWithItsSound) {
    start();
    const uint32_t t0 = sysGetTickCount();
    EXPECT_EQ(moviePlay(base.c_str(), 1, 0), 0);
    ASSERT_EQ(shownFrames(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    for (const Shown& s : gShown) {
        SCOPED_TRACE(s.frame);
        // Frame k is due (k + 1) / 15 s after the start.
        const uint32_t due = t0 + ((s.frame + 1) * 1000 + 14) / 15;
        EXPECT_GE(s.tick, due);
        EXPECT_LE(s.tick, due + 5) << "a frame is shown when it is due, without drifting";
        const std::vector<uint8_t> picture = jamSamplePicture(kW, kH, s.frame);
        const std::vector<uint8_t> rgb = samplePalette(s.frame);
        for (uint32_t y = 0; y < kH; y += 7) {
            for (uint32_t x = 0; x < kW; x += 5) {
                const uint8_t c = picture[y * kW + x];
                const uint16_t want = moviePixel565(rgb[3 * c], rgb[3 * c + 1], rgb[3 * c + 2]);
                ASSERT_EQ(s.picture[2 * y * 640 + 2 * x], want) << x << "," << y;
                ASSERT_EQ(s.picture[2 * y * 640 + 2 * x + 1], want);
                ASSERT_EQ(s.picture[(2 * y + 1) * 640 + 2 * x], 0) << "odd lines stay black";
            }
        }
        EXPECT_EQ(s.picture[2 * kH * 640], 0) << "below the movie";
        EXPECT_EQ(s.picture[2 * kW], 0) << "right of the movie";
    }
    // The sound track was heard from the start of the movie, and stopped with it.
    const std::vector<int16_t> expected = sagDecoded(imaEncode(kTone));
    const std::vector<int16_t>& heard = output.captured();
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, heard.end());
    const size_t at = size_t(first - heard.begin());
    EXPECT_LT(at, 30u) << "the sound starts with the movie";
    const size_t firstExpected = size_t(
        std::find_if(expected.begin(), expected.end(), [](int16_t v) { return v != 0; }) - expected.begin());
    const size_t n = std::min<size_t>(heard.size() - at, 4000);
    EXPECT_TRUE(std::equal(heard.begin() + long(at), heard.begin() + long(at + n),
                           expected.begin() + long(firstExpected)));
    EXPECT_EQ(streamIsPlaying(), 0);
}

// A movie's sound plays at the stream's full level, whatever volume the last voice line set (a line at
// voice volume 0, or at 64).
TEST_F(MoviePlayer, ItsSoundPlaysAtFullLevelWhateverTheLastVoiceLineLeft) {
    start();
    const std::vector<int16_t> expected = sagDecoded(imaEncode(kTone));
    const int32_t full =
        std::abs(*std::max_element(expected.begin(), expected.end(), [](int16_t a, int16_t b) {
            return std::abs(int32_t(a)) < std::abs(int32_t(b));
        }));
    for (int32_t lineVolume : {0, 50}) {
        streamSetVolume(lineVolume); // as a voice line leaves it
        output.startCapture();
        EXPECT_EQ(moviePlay(base.c_str(), 1, 0), 0);
        int32_t heard = 0;
        for (int16_t v : output.captured())
            heard = std::max(heard, std::abs(int32_t(v)));
        EXPECT_EQ(heard, full) << "after a line at " << lineVolume << " %";
    }
}

struct SkipCase {
    const char* name;
    SysMessage message;
    int skippable;
    size_t framesShown;
};

class MovieSkip : public MoviePlayer, public ::testing::WithParamInterface<SkipCase> {};

// The message arrives while frame 2 is shown: the poll after it ends a movie it stops.
TEST_P(MovieSkip, StopsOnlyWhereTheRuleSays) {
    start();
    gPost = GetParam().message;
    gPostAtFrame = 2;
    moviePlay(base.c_str(), GetParam().skippable, 0);
    EXPECT_EQ(gShown.size(), GetParam().framesShown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieSkip,
    ::testing::Values(SkipCase{"EscapeSkipsASkippableMovie", {WM_KEYDOWN, VK_ESCAPE, 0}, 1, 3},
                      SkipCase{"EscapeLeavesAFixedMovie", {WM_KEYDOWN, VK_ESCAPE, 0}, 0, kFrames},
                      SkipCase{"LeftButtonSkips", {WM_LBUTTONDOWN, 0, 0}, 1, 3},
                      SkipCase{"RightButtonSkips", {WM_RBUTTONDOWN, 0, 0}, 1, 3},
                      SkipCase{"ButtonLeavesAFixedMovie", {WM_LBUTTONDOWN, 0, 0}, 0, kFrames},
                      SkipCase{"OtherKeysDoNothing", {WM_KEYDOWN, 'A', 0}, 1, kFrames},
                      SkipCase{"KeyUpsDoNothing", {WM_KEYUP, VK_ESCAPE, 0}, 1, kFrames},
                      SkipCase{"ThePauseKeySkipsASkippableMovie", {WM_KEYDOWN, VK_PAUSE, 0}, 1, 3},
                      SkipCase{"ThePauseKeyLeavesAFixedMovie", {WM_KEYDOWN, VK_PAUSE, 0}, 0, kFrames},
                      SkipCase{"PaintDoesNothing", {WM_PAINT, 0, 0}, 1, kFrames},
                      SkipCase{"FocusLossEndsASkippableMovie", {WM_KILLFOCUS, 0, 0}, 1, 3},
                      SkipCase{"FocusLossEndsAFixedMovie", {WM_KILLFOCUS, 0, 0}, 0, 3},
                      SkipCase{"CloseEndsAFixedMovie", {WM_CLOSE, 0, 0}, 0, 3}),
    CaseName());

TEST_F(MoviePlayer, TheFocusLossReachesTheWindowSoTheGamePausesAfterwards) {
    start();
    gPost = {WM_KILLFOCUS, 0, 0};
    gPostAtFrame = 1;
    moviePlay(base.c_str(), 0, 0);
    EXPECT_EQ(gShown.size(), 2u);
    EXPECT_EQ(appInactive, 1u);
}

TEST_F(MoviePlayer, ThePauseButtonSkipsASkippableMovie) {
    // Escape is bound to the pause button: the key read with frame 3's input ends the movie there.
    events = {{3, HeadlessEvent::KEY_DOWN, VK_ESCAPE, 0}};
    start();
    moviePlay(base.c_str(), 1, 0);
    EXPECT_EQ(gShown.size(), 4u);
}

TEST_F(MoviePlayer, ALateFrameIsFollowedByFramesBackToBack) {
    start();
    gLateAtFrame = 1; // the clock jumps 200 ms while frame 1 is shown
    const uint32_t t0 = sysGetTickCount();
    moviePlay(base.c_str(), 1, 0);
    ASSERT_EQ(gShown.size(), size_t(kFrames));
    // Frames 2, 3 and 4 (due at 200, 267 and 334 ms) follow at once; frame 5 keeps its own time.
    EXPECT_LE(gShown[4].tick - gShown[2].tick, 2u);
    EXPECT_GE(gShown[2].tick - t0, 333u);
    EXPECT_GE(gShown[5].tick - t0, 400u);
    EXPECT_LE(gShown[5].tick - t0, 405u);
}

TEST_F(MoviePlayer, AMissingFileShowsNothingAndSkipsTheHold) {
    start();
    for (const char* missing : {".sag", ".jam"}) {
        std::filesystem::remove(base + missing);
        const uint32_t t0 = sysGetTickCount();
        EXPECT_EQ(moviePlay(base.c_str(), 0, 4000), 0);
        EXPECT_LT(sysGetTickCount() - t0, 5u);
        EXPECT_TRUE(gShown.empty());
        EXPECT_EQ(movieRun((base + ".jam").c_str(), (base + ".sag").c_str(), 0), 1);
    }
}

// A FIFO, a directory or a device in place of the movie or its sound skips the movie as a missing file
// does (at once: a FIFO is not waited on), with one log line naming the file and what it is.
TEST_F(MoviePlayer, AnUnreadableFileSkipsTheMovieWithALogLine) {
    start();
    const struct {
        const char* ext;
        int (*make)(const char* path);
        const char* why;
    } cases[] = {
        {".sag", [](const char* p) { return ::mkfifo(p, 0600); }, "a FIFO"},
        {".jam", [](const char* p) { return ::mkdir(p, 0700); }, "a directory"},
        {".sag", [](const char* p) { return ::symlink("/dev/zero", p); }, "a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = base + c.ext;
        std::filesystem::remove(path);
        ASSERT_EQ(c.make(path.c_str()), 0);
        std::FILE* log = std::tmpfile();
        diagSetStream(log);
        EXPECT_EQ(moviePlay(base.c_str(), 0, 4000), 0);
        diagSetStream(nullptr);
        EXPECT_TRUE(gShown.empty());
        std::rewind(log);
        char line[512] = {};
        ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
        EXPECT_EQ(std::string(line), path + ": " + c.why + "; the movie is not played\n");
        char more[8];
        EXPECT_EQ(std::fgets(more, sizeof more, log), nullptr);
        std::fclose(log);
        std::filesystem::remove(path);
        ASSERT_TRUE(writeFileBytes(path, c.ext[1] == 's' ? sagFile(11025, kTone) : jamSampleMovie(kW, kH, kFrames)));
    }
}

// On a clock that runs by itself the movie sleeps until each frame is due instead of reading the
// clock again and again, and so does its hold: each frame is shown on the tick it is due, (k + 1) /
// 15 s after the start, and the hold's 500 ms follow; the clock is read for well under a millisecond
// a frame.
TEST_F(MoviePlayer, SleepsUntilEachFrameIsDueAndThroughItsHold) {
    SleepingClock running;
    resetGameAndPlatform(&running);
    resetStreamAndSound(nullptr, SoundOutputMode::Original); // no device: the movie plays silently
    grGlideInit();
    grSstSelect(0);
    sysRegisterClass(kWindowClassName, mainWindowProc);
    ASSERT_TRUE(openMovieWindow());
    movieSetFrameObserver(recordFrame);
    running.setTick(10000);
    EXPECT_EQ(moviePlay(base.c_str(), 0, 500), 0);
    ASSERT_EQ(gShown.size(), size_t(kFrames));
    for (const Shown& s : gShown) {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(s.tick, 10000 + ((s.frame + 1) * 1000 + 14) / 15);
    }
    // The end is found when the next frame would be due; the hold follows.
    EXPECT_EQ(uint32_t(running.us / 1000), 10000 + (kFrames + 1) * 1000 / 15 + 1 + 500);
    EXPECT_LT(running.readingUs, (kFrames + 1) * 100u + 1000u);
    sysSetBackend(nullptr);
}

TEST_F(MoviePlayer, TheHoldTimeKeepsTheLastPicture) {
    start();
    moviePlay(base.c_str(), 0, 4000);
    ASSERT_EQ(gShown.size(), size_t(kFrames));
    // The end of the movie is found when the next frame is due (1/15 s later); the hold follows.
    EXPECT_GE(sysGetTickCount() - gShown.back().tick, 4000u + 66);
    EXPECT_LT(sysGetTickCount() - gShown.back().tick, 4000u + 67 + 10);
    EXPECT_TRUE(std::equal(gShown.back().picture.begin(), gShown.back().picture.end(), glideFrontBuffer()));
}

TEST_F(MoviePlayer, AMovieWhoseSoundIsRefusedPlaysSilently) {
    ASSERT_TRUE(writeFileBytes(
        base + ".sag",
        sagFileRaw({{"fmt ", 18, tadFormatBytes(soundPcmFormat(11025, 2, 16))}, {"data", 4, {}}},
                   {1, 2, 3, 4})));
    start();
    moviePlay(base.c_str(), 0, 0);
    EXPECT_EQ(gShown.size(), size_t(kFrames));
    EXPECT_TRUE(
        std::all_of(output.captured().begin(), output.captured().end(), [](int16_t v) { return v == 0; }));
}

TEST_F(MoviePlayer, ACutMovieEndsAtTheCutAndABadHeaderShowsNothing) {
    const std::vector<uint8_t> movie = jamSampleMovie(kW, kH, kFrames);
    ASSERT_TRUE(writeFileBytes(base + ".jam", std::vector<uint8_t>(movie.begin(), movie.end() - 10)));
    start();
    moviePlay(base.c_str(), 0, 0);
    EXPECT_EQ(gShown.size(), size_t(kFrames - 1));
    gShown.clear();
    std::vector<uint8_t> wide = movie;
    wide[4] = 0x41; // width 321
    wide[5] = 0x01;
    ASSERT_TRUE(writeFileBytes(base + ".jam", wide));
    moviePlay(base.c_str(), 0, 0);
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(streamIsPlaying(), 0) << "the sound started for it is stopped";
}

// The boot chain on the demo data: its intro movie, with sound, and the level after it.
struct BootRun {
    std::vector<uint64_t> hashes;
    std::vector<std::vector<uint16_t>> pictures; // frames 0, 6 and 11
    uint32_t levelFrames = 0;
};
BootRun gBoot;

void recordBootFrame(uint32_t n) {
    gBoot.hashes.push_back(frontBufferHash());
    if (n == 0 || n == 6 || n == 11)
        gBoot.pictures.emplace_back(glideFrontBuffer(), glideFrontBuffer() + 640 * 480);
}
void countLevelFrame(GameState*) {
    ++gBoot.levelFrames;
}

class DemoMovie : public DemoBoot {
  protected:
    DemoMovie() { withMovie = true; }
    HeadlessSoundOutput output;

    void bootWithSound(int polls, std::vector<HeadlessEvent> events = {}) {
        gBoot = BootRun{};
        HeadlessBackend backend(std::move(events));
        backend.setFrameLimit(polls);
        resetGameAndPlatform(&backend);
        resetStreamAndSound(&output, SoundOutputMode::Original);
        backend.attachSound();
        output.startCapture();
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gRenderServices = RenderServices{};
        movieSetFrameObserver(recordBootFrame);
        frameSetObserver(countLevelFrame);
        startupSetBootLevel(kFrontEndLevel); // the boot movies come before the title only
        startup(data.str().c_str());
        int passes = 0;
        while (mainLoopPass() && ++passes < 10000) {
        }
        movieSetFrameObserver(nullptr);
        sysSetBackend(nullptr);
    }
    void TearDown() override {
        movieSetFrameObserver(nullptr);
        resetStreamAndSound(nullptr, SoundOutputMode::Stereo);
        DemoBoot::TearDown();
    }
};

// Reviewed by eye against tests/golden/demo/movie_intro_frame{0,6,11}.png. Regenerate with
// VUZ_UPDATE_GOLDEN=1 only after looking at the new pictures.
constexpr const char* kMovieGolden[3] = {"37bfe1915da3471a", "7570fb2a1cd45c6e", "9dbfb5f7892e0192"};

TEST_F(DemoMovie, TheBootChainPlaysTheDemoMovieWithItsSoundThenTheLevel) {
    bootWithSound(int(kDemoMovieFrames) + 5);
    ASSERT_EQ(gBoot.hashes.size(), size_t(kDemoMovieFrames));
    ASSERT_EQ(gBoot.pictures.size(), 3u);
    const char* names[3] = {"movie_intro_frame0", "movie_intro_frame6", "movie_intro_frame11"};
    for (int i = 0; i < 3; ++i)
        expectGoldenPixels("demo", names[i], gBoot.pictures[size_t(i)].data(), 640, 480, kMovieGolden[i]);
    EXPECT_EQ(gBoot.levelFrames, 5u) << "every input poll after the movie is a level frame";
    // Its sound track, as the demo writes it, was heard.
    const std::vector<uint8_t> sag = demoMovieFiles().sound;
    SagSource source;
    source.openBytes(sag.data(), sag.size());
    SoundFormat format{};
    std::string why;
    ASSERT_EQ(sagParseHeader(source, &format, &why), 0) << why;
    std::vector<uint8_t> adpcm(sag.size());
    adpcm.resize(source.read(adpcm.data(), adpcm.size()));
    const std::vector<int16_t> expected = sagDecoded(adpcm);
    const std::vector<int16_t>& heard = output.captured();
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, heard.end()) << "the movie was silent";
    const size_t at = size_t(first - heard.begin());
    const size_t lead = size_t(
        std::find_if(expected.begin(), expected.end(), [](int16_t v) { return v != 0; }) - expected.begin());
    const size_t n = std::min<size_t>(heard.size() - at, expected.size() - lead);
    ASSERT_GT(n, 5000u);
    EXPECT_TRUE(
        std::equal(heard.begin() + long(at), heard.begin() + long(at + n), expected.begin() + long(lead)));
}

TEST_F(DemoMovie, EscapeSkipsTheBootMovieAndTheLevelStarts) {
    bootWithSound(int(kDemoMovieFrames) + 5,
                  {{3, HeadlessEvent::KEY_DOWN, VK_ESCAPE, 0}, {4, HeadlessEvent::KEY_UP, VK_ESCAPE, 0}});
    EXPECT_EQ(gBoot.hashes.size(), 4u);
    EXPECT_EQ(gBoot.levelFrames, kDemoMovieFrames + 5 - 4);
}

} // namespace
