// The movie player: frames at 15 per second through the palette into the doubled 640 x 480 picture, the
// sound track streamed beside them, skipping, focus loss and the hold after the movie; and the boot
// chain playing the demo data's own movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    std::vector<uint16_t> picture; // empty unless gKeepPictures
};
std::vector<Shown> gShown;

// A sound device that stops while the process is stopped (a closed lid, a machine too busy for
// seconds): a stall moves the tick clock but not the device's, so the sound goes on afterwards from
// where it stopped. It notes the tick at which the first sound that is not silence is rendered, and
// which movie frame was on the screen as each piece of the sound was heard.
class StallingSoundOutput : public HeadlessSoundOutput {
  public:
    uint32_t stalledMs = 0;
    bool heard = false;
    uint32_t firstSoundTick = 0;
    struct Piece {
        size_t at;       // its first sample in captured()
        uint32_t screen; // the frame on the screen (~0u: none yet)
    };
    std::vector<Piece> pieces;
    void clock(uint32_t ms) override {
        tick_ = ms;
        HeadlessSoundOutput::clock(ms - stalledMs);
    }
    // The frame on the screen when captured sample i was heard.
    uint32_t screenAt(size_t i) const {
        const auto after = std::upper_bound(pieces.begin(), pieces.end(), i,
                                            [](size_t at, const Piece& p) { return at < p.at; });
        return after == pieces.begin() ? ~0u : std::prev(after)->screen;
    }

  protected:
    void rendered(const int16_t* samples, uint32_t frames) override {
        const size_t n = size_t(frames) * channels();
        pieces.push_back(
            {captured().size() >= n ? captured().size() - n : 0, gShown.empty() ? ~0u : gShown.back().frame});
        if (heard ||
            std::all_of(samples, samples + size_t(frames) * channels(), [](int16_t v) { return v == 0; }))
            return;
        heard = true;
        firstSoundTick = tick_;
    }

  private:
    uint32_t tick_ = 0;
};

bool gKeepPictures = true;
// A message posted when a frame is shown (none when message is 0).
uint32_t gPostAtFrame = 0;
SysMessage gPost{0, 0, 0};
HeadlessBackend* gBackend = nullptr;
// While frame atFrame is shown the clock moves on by ms (wrapping: a clock that goes backwards); with
// `device` set, that device stops through it, as the whole process does.
struct Stall {
    uint32_t atFrame = ~0u;
    uint32_t ms = 0;
    StallingSoundOutput* device = nullptr;
};
Stall gStall;

void stallAt(uint32_t n) {
    if (n != gStall.atFrame || gBackend == nullptr) return;
    if (gStall.device != nullptr) gStall.device->stalledMs += gStall.ms;
    gBackend->advanceClock(gStall.ms);
}

void recordFrame(uint32_t n) {
    gShown.push_back({n, sysGetTickCount(),
                      gKeepPictures
                          ? std::vector<uint16_t>(glideFrontBuffer(), glideFrontBuffer() + 640 * 480)
                          : std::vector<uint16_t>{}});
    if (n == gPostAtFrame && gPost.message != 0) sysPostMessage(gPost);
    stallAt(n);
}

constexpr uint32_t kW = 64, kH = 48, kFrames = 6;

// The palettes a sample movie of `frames` frames carries: rgb[i] = i x 5 / 3, reversed from the middle
// frame on.
std::vector<uint8_t> samplePalette(uint32_t frame, uint32_t frames = kFrames) {
    std::vector<uint8_t> rgb(768);
    for (uint32_t i = 0; i < 768; ++i)
        rgb[i] = uint8_t(i * 5 / 3);
    if (frame >= frames / 2) std::reverse(rgb.begin(), rgb.end());
    return rgb;
}

// Whether the screen shows frame k of a sample movie of `frames` frames, doubled, through its palette.
bool screenShowsSampleFrame(const uint16_t* screen, uint32_t k, uint32_t frames) {
    const std::vector<uint8_t> picture = jamSamplePicture(kW, kH, k);
    const std::vector<uint8_t> rgb = samplePalette(k, frames);
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t c = picture[y * kW + x];
            const uint16_t want = moviePixel565(rgb[3 * c], rgb[3 * c + 1], rgb[3 * c + 2]);
            if (screen[2 * y * 640 + 2 * x] != want || screen[2 * y * 640 + 2 * x + 1] != want) return false;
        }
    }
    return true;
}

const std::vector<int16_t> kTone = sagSquareWave(6000, 44, 5000);

// A sound track of `seconds` at 11025 Hz, silent but for a tone of half a second from `toneAt` s.
std::vector<int16_t> soundWithToneAt(uint32_t seconds, uint32_t toneAt) {
    std::vector<int16_t> sound(size_t(kStreamRate) * seconds, 0);
    const std::vector<int16_t> tone = sagSquareWave(kStreamRate / 2, 44, 5000);
    std::copy(tone.begin(), tone.end(), sound.begin() + long(kStreamRate * toneAt));
    return sound;
}

// Checks that the tone of `sound` (its first sample that is not silence) reached the device as the
// stream decodes it, and when: within two frame times of the tick at which the picture of the same
// moment was shown.
void expectToneHeardInStep(const StallingSoundOutput& output, const std::vector<int16_t>& sound,
                           uint32_t pictureTick) {
    ASSERT_TRUE(output.heard) << "the tone was never heard";
    const std::vector<int16_t> expected = sagDecoded(imaEncode(sound));
    const auto tone = std::find_if(expected.begin(), expected.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(tone, expected.end());
    const std::vector<int16_t>& heard = output.captured();
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, heard.end());
    const long n = 4000; // 0.36 s of the half-second tone
    ASSERT_GE(heard.end() - first, n) << "the tone was cut";
    EXPECT_TRUE(std::equal(first, first + n, tone));
    EXPECT_LE(std::abs(int32_t(output.firstSoundTick - pictureTick)), 2 * 67)
        << "heard at " << output.firstSoundTick << ", its picture shown at " << pictureTick;
}

class MoviePlayer : public ::testing::Test {
  protected:
    TempDir dir{"vuz_movieplay"};
    std::vector<HeadlessEvent> events;
    std::unique_ptr<HeadlessBackend> backend;
    StallingSoundOutput output;
    std::string base;
    uint32_t startTick = 0; // where the clock starts

    void SetUp() override {
        gShown.clear();
        gKeepPictures = true;
        gPost = {0, 0, 0};
        gStall = Stall{};
        base = (dir.path() / "clip").string();
        ASSERT_TRUE(writeFileBytes(base + ".jam", jamSampleMovie(kW, kH, kFrames)));
        ASSERT_TRUE(writeFileBytes(base + ".sag", sagFile(11025, kTone)));
    }
    // Starts the platform with the events scripted so far and opens the movie screen.
    void start() {
        backend = std::make_unique<HeadlessBackend>(events, startTick);
        gBackend = backend.get();
        resetGameAndPlatform(backend.get());
        resetStreamAndSound(&output, SoundOutputMode::Original);
        backend->attachSound();
        backend->advanceClock(0); // the sound device's clock starts where this one does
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
    // The 5 s clip of the stall tests: 75 frames, its sound silent but for a tone at 4.0 s.
    static constexpr uint32_t kClipFrames = 75;
    static constexpr uint32_t kStallFrame = 15;
    const std::vector<int16_t> clipSound = soundWithToneAt(5, 4);
    void writeFiveSecondClip() {
        ASSERT_TRUE(writeFileBytes(base + ".jam", jamSampleMovie(kW, kH, kClipFrames)));
        ASSERT_TRUE(writeFileBytes(base + ".sag", sagFile(kStreamRate, clipSound)));
    }
    // Every frame was shown, in order, and those after frame `from` at the movie's own pace from
    // `resumed` on: frame from + 1 at once, each further one 1/15 s on.
    void expectPaceAfter(uint32_t from, uint32_t resumed) const {
        ASSERT_EQ(gShown.size(), size_t(kClipFrames));
        for (uint32_t k = 0; k < kClipFrames; ++k)
            ASSERT_EQ(gShown[k].frame, k);
        for (uint32_t k = from + 1; k < kClipFrames; ++k) {
            SCOPED_TRACE(k);
            const uint32_t due = resumed + ((k - from - 1) * 1000 + 14) / 15;
            EXPECT_GE(int32_t(gShown[k].tick - due), 0);
            EXPECT_LE(int32_t(gShown[k].tick - due), 5);
        }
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
    gStall = {1, 200}; // the clock jumps 200 ms while frame 1 is shown
    const uint32_t t0 = sysGetTickCount();
    moviePlay(base.c_str(), 1, 0);
    ASSERT_EQ(gShown.size(), size_t(kFrames));
    // Frames 2, 3 and 4 (due at 200, 267 and 334 ms) follow at once (a pass that refills the stream and
    // reads the clock takes 2 ms of the virtual clock); frame 5 keeps its own time.
    EXPECT_LE(gShown[4].tick - gShown[2].tick, 4u);
    EXPECT_GE(gShown[2].tick - t0, 333u);
    EXPECT_GE(gShown[5].tick - t0, 400u);
    EXPECT_LE(gShown[5].tick - t0, 405u);
}

// Late by less than a second the movie catches up: the frames due by then are shown back to back, and
// the rest keep their own times, (k + 1) / 15 s after the start (the movie never drifts). The clock
// jumps 900 ms while frame 15 is shown (1067 ms in): frames 16 to 28 (due at 1133 to 1933 ms) follow at
// once.
TEST_F(MoviePlayer, AMovieLessThanASecondLateCatchesUpOnItsOwnTimes) {
    writeFiveSecondClip();
    start();
    gKeepPictures = false;
    gStall = {kStallFrame, 900};
    const uint32_t t0 = sysGetTickCount();
    moviePlay(base.c_str(), 1, 0);
    ASSERT_EQ(gShown.size(), size_t(kClipFrames));
    const uint32_t resumed = gShown[kStallFrame].tick + 900;
    uint32_t backToBack = 0;
    for (uint32_t k = kStallFrame + 1; k < kClipFrames; ++k) {
        SCOPED_TRACE(k);
        const uint32_t due = t0 + ((k + 1) * 1000 + 14) / 15;
        if (due <= resumed) {
            ++backToBack;
            const uint32_t before = k == kStallFrame + 1 ? resumed : gShown[k - 1].tick;
            EXPECT_LE(gShown[k].tick - before, 2u) << "shown back to back";
        } else {
            EXPECT_GE(gShown[k].tick, due);
            EXPECT_LE(gShown[k].tick, due + 5);
        }
    }
    EXPECT_EQ(backToBack, 13u);
}

struct StallCase {
    const char* name;
    uint32_t startTick;
    uint32_t stallMs;
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class MovieStall : public MoviePlayer, public ::testing::WithParamInterface<StallCase> {};

// The process stops for longer than about a second while frame 15 of the 5 s clip is shown, and its
// sound device with it. The movie goes on at its own pace from the frame it had reached, not the rest
// of it back to back; its sound goes on from where it stopped, in step with the picture, so the tone at
// 4.0 s is heard before the movie's end stops the stream.
TEST_P(MovieStall, GoesOnAtItsOwnPaceFromTheFrameItReachedWithItsSound) {
    startTick = GetParam().startTick;
    writeFiveSecondClip();
    start();
    gKeepPictures = false;
    gStall = {kStallFrame, GetParam().stallMs, &output};
    moviePlay(base.c_str(), 1, 0);
    ASSERT_EQ(gShown.size(), size_t(kClipFrames));
    expectPaceAfter(kStallFrame, gShown[kStallFrame].tick + GetParam().stallMs);
    // Frame k is shown (k + 1) / 15 s into the movie: frame 59 at 4.0 s.
    expectToneHeardInStep(output, clipSound, gShown[59].tick);
    EXPECT_EQ(streamIsPlaying(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MovieStall,
                         ::testing::Values(StallCase{"OneAndAHalfSeconds", 0, 1500},
                                           StallCase{"ThreeSeconds", 0, 3000},
                                           StallCase{"TenSeconds", 0, 10000}, StallCase{"AMinute", 0, 60000},
                                           // The tick count wraps past 2^32 during the stall.
                                           StallCase{"ThreeSecondsAcrossTheWrap", 0xFFFFFFFFu - 2000, 3000}),
                         CaseName());

// A machine too slow or too busy for the movie: showing a frame takes showMs while the movie is fromMs
// to toMs in (by the clock, from its start). Its sound device plays on.
struct SlowCase {
    const char* name;
    uint32_t showMs;
    uint32_t fromMs, toMs;
    // The seconds of the sound at which the machine has not caught up yet (none: 0, 0).
    uint32_t busyFrom, busyTo;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    *os << c.name;
}

// The movie of the slow machine's tests: 10 s, 150 frames.
constexpr uint32_t kSlowSeconds = 10, kSlowFrames = 15 * kSlowSeconds;
SlowCase gSlow;
uint32_t gSlowStart = 0;
std::vector<uint32_t> gWrongPictures; // frames shown with another picture than their own

void recordSlowFrame(uint32_t n) {
    const uint32_t tick = sysGetTickCount();
    gShown.push_back({n, tick, {}});
    if (!screenShowsSampleFrame(glideFrontBuffer(), n, kSlowFrames)) gWrongPictures.push_back(n);
    const uint32_t in = tick - gSlowStart;
    if (in >= gSlow.fromMs && in < gSlow.toMs) gBackend->advanceClock(gSlow.showMs);
}

class MovieSlowMachine : public MoviePlayer, public ::testing::WithParamInterface<SlowCase> {};

// A 10 s movie (150 frames) whose sound is a tone of another pitch each second, on a machine on which
// showing a frame takes longer than a frame time (1/15 s): throughout, for a spell, or once. The sound
// heard is the movie's, sample for sample: no half of the stream played twice or left out. At each
// second of the sound the frame on the screen is the one that second gives (frame k is shown (k + 1) /
// 15 s in: frame 15 s - 1), within 2 frames, except while the machine is still busy. Every frame shown
// is the picture it was written from, never one before its time, and the frames passed over between
// two shown are at most those that came due in between.
TEST_P(MovieSlowMachine, ItsSoundPlaysWholeAndItsPictureKeepsToIt) {
    std::vector<int16_t> sound;
    for (uint32_t second = 0; second < kSlowSeconds; ++second) {
        const std::vector<int16_t> tone =
            sagSquareWave(kStreamRate, 20 + 4 * second, int16_t(3000 + 300 * second));
        sound.insert(sound.end(), tone.begin(), tone.end());
    }
    ASSERT_TRUE(writeFileBytes(base + ".jam", jamSampleMovie(kW, kH, kSlowFrames)));
    ASSERT_TRUE(writeFileBytes(base + ".sag", sagFile(kStreamRate, sound)));
    start();
    gSlow = GetParam();
    gWrongPictures.clear();
    movieSetFrameObserver(recordSlowFrame);
    gSlowStart = sysGetTickCount();
    moviePlay(base.c_str(), 1, 0);
    EXPECT_EQ(streamIsPlaying(), 0);

    const std::vector<int16_t> expected = sagDecoded(imaEncode(sound));
    const std::vector<int16_t>& heard = output.captured();
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    const auto firstExpected =
        std::find_if(expected.begin(), expected.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, heard.end()) << "the movie was silent";
    const long lead =
        (first - heard.begin()) - (firstExpected - expected.begin()); // where sample 0 was heard
    ASSERT_GE(lead, 0);
    ASSERT_LT(lead, 30) << "the sound starts with the movie";
    ASSERT_GE(heard.end() - first, expected.end() - firstExpected) << "the sound was cut";
    const long departs =
        std::mismatch(expected.begin(), expected.end(), heard.begin() + lead).first - expected.begin();
    EXPECT_EQ(departs, long(expected.size())) << "the sound heard departs from the movie's there";

    for (uint32_t second = 1; second <= kSlowSeconds; ++second) {
        if (second >= GetParam().busyFrom && second <= GetParam().busyTo) continue;
        SCOPED_TRACE(second);
        const uint32_t screen = output.screenAt(size_t(lead) + size_t(second) * kStreamRate);
        EXPECT_LE(std::abs(int32_t(screen) - int32_t(15 * second - 1)), 2);
    }

    EXPECT_EQ(gWrongPictures, std::vector<uint32_t>{});
    ASSERT_FALSE(gShown.empty());
    for (size_t i = 0; i < gShown.size(); ++i) {
        SCOPED_TRACE(gShown[i].frame);
        EXPECT_GE(gShown[i].tick - gSlowStart, (gShown[i].frame + 1) * 1000 / 15) << "shown before its time";
        if (i == 0) continue;
        ASSERT_GT(gShown[i].frame, gShown[i - 1].frame);
        const uint32_t cameDue = ((gShown[i].tick - gShown[i - 1].tick) * 15 + 999) / 1000;
        EXPECT_LE(gShown[i].frame - gShown[i - 1].frame, cameDue + 1)
            << "frames passed over before their time";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieSlowMachine,
    ::testing::Values(SlowCase{"FramesOf75Ms", 75, 0, ~0u, 0, 0}, SlowCase{"FramesOf80Ms", 80, 0, ~0u, 0, 0},
                      // Busy from 3 s to 5 s, caught up by 6 s.
                      SlowCase{"ATwoSecondSpellOf200MsFrames", 200, 3000, 5000, 4, 5},
                      // The frame shown at 1.0 s takes 1.15 s, through which the sound plays on from
                      // the halves already in the ring: the picture is more than a second late by the
                      // clock and by its sound.
                      SlowCase{"AHitchOf1150MsThroughWhichTheSoundPlaysOn", 1150, 1000, 1060, 2, 2}),
    CaseName());

// A tick count that wraps past 2^32 during a movie changes nothing: every frame is shown at its time.
TEST_F(MoviePlayer, TheTickCountWrappingDuringAMovieKeepsItsPace) {
    startTick = 0xFFFFFFFFu - 2000;
    writeFiveSecondClip();
    start();
    gKeepPictures = false;
    const uint32_t t0 = sysGetTickCount();
    moviePlay(base.c_str(), 1, 0);
    ASSERT_EQ(gShown.size(), size_t(kClipFrames));
    for (uint32_t k = 0; k < kClipFrames; ++k) {
        SCOPED_TRACE(k);
        const uint32_t due = t0 + ((k + 1) * 1000 + 14) / 15;
        EXPECT_GE(int32_t(gShown[k].tick - due), 0);
        EXPECT_LE(int32_t(gShown[k].tick - due), 5);
    }
    expectToneHeardInStep(output, clipSound, gShown[59].tick);
}

// A clock that goes backwards (5 s, while frame 15 is shown) neither races the rest of the movie nor
// waits for the clock to come back: the movie goes on at its own pace from the frame it had reached.
TEST_F(MoviePlayer, AClockThatGoesBackwardsNeitherRacesNorWaits) {
    // Going back to 996 s, not round past 0 (the sound device would mix the 49 days to the wrap).
    startTick = 1000000;
    writeFiveSecondClip();
    start();
    gKeepPictures = false;
    gStall = {kStallFrame, 0u - 5000u};
    moviePlay(base.c_str(), 1, 0);
    ASSERT_EQ(gShown.size(), size_t(kClipFrames));
    expectPaceAfter(kStallFrame, gShown[kStallFrame].tick - 5000);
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
        ASSERT_TRUE(
            writeFileBytes(path, c.ext[1] == 's' ? sagFile(11025, kTone) : jamSampleMovie(kW, kH, kFrames)));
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
    std::vector<uint32_t> ticks;                 // when each movie frame was shown
    std::vector<std::vector<uint16_t>> pictures; // frames 0, 6 and 11
    uint32_t levelFrames = 0;
    uint32_t firstLevelFrameTick = 0; // when the level's first frame ended
};
BootRun gBoot;

void recordBootFrame(uint32_t n) {
    gBoot.hashes.push_back(frontBufferHash());
    gBoot.ticks.push_back(sysGetTickCount());
    if (n == 0 || n == 6 || n == 11)
        gBoot.pictures.emplace_back(glideFrontBuffer(), glideFrontBuffer() + 640 * 480);
    stallAt(n);
}
void countLevelFrame(GameState*) {
    if (gBoot.levelFrames++ == 0) gBoot.firstLevelFrameTick = sysGetTickCount();
}

class DemoMovie : public DemoBoot {
  protected:
    DemoMovie() {
        withMovie = true;
        gStall = Stall{};
    }
    StallingSoundOutput output;

    void bootWithSound(int polls, std::vector<HeadlessEvent> events = {}) {
        gBoot = BootRun{};
        HeadlessBackend backend(std::move(events));
        gBackend = &backend;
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
        gBackend = nullptr;
    }
    void TearDown() override {
        movieSetFrameObserver(nullptr);
        resetStreamAndSound(nullptr, SoundOutputMode::Stereo);
        gStall = Stall{};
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

// The demo's intro replaced by a 20 s movie (300 frames; its sound silent but for a tone at 18.0 s), and
// the process stopped for 12.7 s, sound device and all, while frame 100 is shown. The movie goes on at
// its own pace from frame 101: its last frame comes 20 s of movie and the stall after its first, its
// tone is heard with its picture, and the level begins after it.
TEST_F(DemoMovie, AStalledIntroGoesOnAtItsPaceAndTheLevelBeginsAfterIt) {
    constexpr uint32_t kFrames = 300, kStallAt = 100, kStallMs = 12700;
    const std::vector<int16_t> sound = soundWithToneAt(kFrames / 15, 18);
    const std::filesystem::path movie = data.path() / "movie" / kDemoMovieName;
    ASSERT_TRUE(writeFileBytes(movie.string() + ".jam", jamSampleMovie(kW, kH, kFrames)));
    ASSERT_TRUE(writeFileBytes(movie.string() + ".sag", sagFile(kStreamRate, sound)));
    gStall = {kStallAt, kStallMs, &output};
    bootWithSound(int(kFrames) + 5);
    ASSERT_EQ(gBoot.ticks.size(), size_t(kFrames));
    EXPECT_EQ(gBoot.levelFrames, 5u);
    // Frame k is shown (k + 1) / 15 s into the movie, the frames after the stall 12.7 s later; the
    // frame it had reached may come up to a frame time sooner (the stall's start within the frame time
    // before it is not known).
    const uint32_t last = gBoot.ticks.back() - gBoot.ticks[0];
    EXPECT_GE(last, (kFrames - 1) * 1000 / 15 + kStallMs - 67);
    EXPECT_LE(last, (kFrames - 1) * 1000 / 15 + kStallMs + 10);
    EXPECT_GE(gBoot.firstLevelFrameTick - gBoot.ticks[0], last);
    // The tone at 18.0 s goes with frame 269.
    expectToneHeardInStep(output, sound, gBoot.ticks[269]);
}

} // namespace
