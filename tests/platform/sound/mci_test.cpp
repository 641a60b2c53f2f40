#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sound/mci.h"
#include "platform/sound/mixer.h"
#include "platform/sound/soundfile.h"
#include "soundfixture.h"
#include "support/casenames.h"
#include "support/fakesys.h"
#include "tools/lib/bytewriter.h"

namespace {

// A clip of `frames` frames at the fixture's rate, every sample `value`.
PcmClip toneClip(uint32_t frames, uint32_t channels, int16_t value) {
    PcmClip c;
    c.rate = kTestRate;
    c.channels = channels;
    c.samples.assign(size_t(frames) * channels, value);
    return c;
}

class CdAudio : public SoundFixture {
  protected:
    TempDir dir{"vuz_cd"};
    uint32_t device = 0;

    void SetUp() override {
        SoundFixture::SetUp();
        std::filesystem::create_directories(dir.path() / "Music");
        mciSetDataDirectory(dir.str().c_str());
    }

    void writeTrack(const char* name, const PcmClip& clip, SoundFileType type) {
        std::string error;
        ASSERT_TRUE(soundFileWrite((dir.path() / "Music" / name).string(), clip, type, error)) << error;
    }

    void openCd() {
        openDevice();
        MCI_OPEN_PARMS open{0, 0, MCI_DEVTYPE_CD_AUDIO, nullptr, nullptr};
        ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &open), 0u);
        device = open.wDeviceID;
        MCI_SET_PARMS set{0, MCI_FORMAT_TMSF, 0};
        ASSERT_EQ(mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
    }

    uint32_t play(uint32_t track, uint32_t flags = MCI_NOTIFY | MCI_FROM | MCI_TO) {
        MCI_PLAY_PARMS p{0, track, (track + 1) & 255};
        return mciSendCommandA(device, MCI_PLAY, flags, &p);
    }

    uint32_t mode() {
        MCI_STATUS_PARMS s{0, 0, MCI_STATUS_MODE, 0};
        EXPECT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM, &s), 0u);
        return s.dwReturn;
    }

    // The messages waiting in the main loop's queue.
    static std::vector<SysMessage> queued() {
        std::vector<SysMessage> out;
        SysMessage m;
        while (sysPeekMessage(m))
            out.push_back(m);
        return out;
    }

    // The queue holds one notice of the device, saying `how` (the track's end or a failure).
    void expectOneNotice(uint32_t how) {
        const std::vector<SysMessage> notices = queued();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].message, uint32_t(MM_MCINOTIFY));
        EXPECT_EQ(notices[0].wParam, how);
        EXPECT_EQ(notices[0].lParam, device);
    }
};

TEST_F(CdAudio, TheDeviceIsNamedAndOpensEvenWithoutSound) {
    char name[64] = {};
    MCI_SYSINFO_PARMS info{0, name, sizeof name, 1, MCI_DEVTYPE_CD_AUDIO};
    EXPECT_EQ(mciSendCommandA(0, MCI_SYSINFO, MCI_SYSINFO_NAME, &info), 0u);
    EXPECT_STREQ(name, "cdaudio");
    info.dwNumber = 2;
    EXPECT_EQ(mciSendCommandA(0, MCI_SYSINFO, MCI_SYSINFO_NAME, &info), MCIERR_OUTOFRANGE);
    output.setFailOpen(true);
    MCI_OPEN_PARMS open{0, 0, MCI_DEVTYPE_CD_AUDIO, nullptr, nullptr};
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &open), 0u);
    EXPECT_NE(open.wDeviceID, 0u);
}

struct TrackKind {
    const char* name;
    const char* file;
    SoundFileType type;
    bool exact; // lossless: the samples come back as written
};

class CdTracks : public CdAudio, public ::testing::WithParamInterface<TrackKind> {};

TEST_P(CdTracks, ATrackPlaysWholeThenPostsOneSuccessfulEndNotice) {
    openCd();
    writeTrack(GetParam().file, toneClip(4000, 2, 12000), GetParam().type); // 400 ms
    ASSERT_EQ(play(3), 0u);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    MCI_STATUS_PARMS track{0, 0, MCI_STATUS_CURRENT_TRACK, 0};
    mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM, &track);
    EXPECT_EQ(track.dwReturn, 3u);
    advance(399);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    EXPECT_TRUE(queued().empty());
    advance(1);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    expectOneNotice(MCI_NOTIFY_SUCCESSFUL);
    advance(100);
    EXPECT_TRUE(queued().empty());
    const std::vector<int16_t> left = channel(0);
    ASSERT_EQ(left.size(), 5000u);
    if (GetParam().exact) {
        EXPECT_EQ(left[0], 12000);
        EXPECT_EQ(left[3999], 12000);
    } else {
        EXPECT_NEAR(left[2000], 12000, 1500);
    }
    EXPECT_EQ(left[4000], 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CdTracks,
                         ::testing::Values(TrackKind{"Wav", "track03.wav", SoundFileType::Wav, true},
                                           TrackKind{"Flac", "TRACK03.FLAC", SoundFileType::Flac, true},
                                           TrackKind{"Ogg", "Track03.ogg", SoundFileType::Ogg, false}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> gCdLog;

// A 440 Hz sine of `frames` frames at the fixture's rate, peak 12000.
PcmClip sineClip(uint32_t frames) {
    PcmClip c;
    c.rate = kTestRate;
    c.channels = 1;
    for (uint32_t i = 0; i < frames; ++i)
        c.samples.push_back(int16_t(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * i / kTestRate))));
    return c;
}

struct CutKind {
    const char* name;
    const char* file;
    SoundFileType type;
    // The length the file is cut to, from its bytes.
    size_t (*cutAt)(const std::string& bytes);
    const char* why; // the reason the line gives; empty: the decoder's own words
};

// The 5 s sine below as Ogg is two pages of sound: 4.58 s, then the last page.
size_t half(const std::string& bytes) {
    return bytes.size() / 2;
}
size_t halfIntoTheLastOggPage(const std::string& bytes) {
    const size_t last = bytes.rfind("OggS");
    return last + (bytes.size() - last) / 2;
}
size_t beforeTheLastOggPage(const std::string& bytes) {
    return bytes.rfind("OggS");
}
// At the start of the last FLAC frame (its sync code): the decoder ends cleanly there.
size_t beforeTheLastFlacFrame(const std::string& bytes) {
    return bytes.rfind("\xFF\xF8");
}

class CdCutTracks : public CdAudio, public ::testing::WithParamInterface<CutKind> {
  protected:
    void TearDown() override {
        mciSetLogSink(nullptr);
        CdAudio::TearDown();
    }
};

// A track cut short part-way plays what it holds and stops there, whether or not the decoder notices
// the cut: its notice says the play failed, not that the track ended, and the log names the file and
// what is wrong, once.
TEST_P(CdCutTracks, PlaysWhatIsThereThenPostsOneFailureNoticeAndOneLine) {
    const CutKind& c = GetParam();
    openCd();
    mciSetLogSink([](const char* line) { gCdLog.emplace_back(line); });
    gCdLog.clear();
    writeTrack(c.file, sineClip(50000), c.type); // 5 s
    const std::filesystem::path path = dir.path() / "Music" / c.file;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::resize_file(path, c.cutAt(bytes));
    ASSERT_EQ(play(3), 0u);
    advance(1000);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    EXPECT_TRUE(queued().empty());
    advance(4500);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    expectOneNotice(MCI_NOTIFY_FAILURE);
    ASSERT_EQ(gCdLog.size(), 1u);
    const std::string& line = gCdLog[0];
    EXPECT_EQ(line.rfind(path.string() + ": ", 0), 0u) << line;
    EXPECT_NE(line.find(std::string(c.why) + "; the music stops"), std::string::npos) << line;
    EXPECT_GT(line.size(), path.string().size() + std::string(": ; the music stops").size()) << line;
    const std::vector<int16_t> left = channel(0);
    int32_t peak = 0;
    for (size_t i = 0; i < 10000; ++i)
        peak = std::max(peak, std::abs(int32_t(left[i])));
    EXPECT_GT(peak, 10000) << "its first second is heard";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CdCutTracks,
    ::testing::Values(CutKind{"WavHalf", "track03.wav", SoundFileType::Wav, half,
                              "-byte data chunk (cut short)"},
                      CutKind{"FlacHalf", "track03.flac", SoundFileType::Flac, half, ""},
                      CutKind{"FlacAtAFrame", "track03.flac", SoundFileType::Flac, beforeTheLastFlacFrame,
                              "of its 50000 frames (cut short)"},
                      CutKind{"OggInsideAPage", "track03.ogg", SoundFileType::Ogg, halfIntoTheLastOggPage,
                              ": the file ends inside an Ogg page (cut short)"},
                      CutKind{"OggBeforeItsLastPage", "track03.ogg", SoundFileType::Ogg, beforeTheLastOggPage,
                              ": the stream stops before its last page (cut short)"}),
    CaseName());

// A WAV whose data size is left open (0xFFFFFFFF, as a writer that cannot seek back leaves it) is not
// cut short: it plays to the end of the file and posts the track's end.
TEST_F(CdAudio, AWavWhoseDataSizeIsLeftOpenPlaysToItsEnd) {
    openCd();
    writeTrack("track03.wav", toneClip(4000, 1, 12000), SoundFileType::Wav); // 400 ms
    const std::filesystem::path path = dir.path() / "Music" / "track03.wav";
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    std::string bytes(64, 0);
    f.read(bytes.data(), 64);
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    f.seekp(std::streamoff(data + 4));
    f.write("\xFF\xFF\xFF\xFF", 4);
    f.close();
    ASSERT_EQ(play(3), 0u);
    advance(500);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    expectOneNotice(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(channel(0)[3999], 12000);
}

TEST_F(CdAudio, AStoppedOrReplacedPlayPostsNothing) {
    openCd();
    writeTrack("track01.wav", toneClip(1000, 1, 5000), SoundFileType::Wav);
    writeTrack("track02.wav", toneClip(1000, 1, 7000), SoundFileType::Wav);
    ASSERT_EQ(play(1), 0u);
    advance(50);
    MCI_GENERIC_PARMS g{0};
    EXPECT_EQ(mciSendCommandA(device, MCI_STOP, 0, &g), 0u);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    advance(200);
    EXPECT_TRUE(queued().empty());
    // A play without notification ends silently; a newer play replaces the older one's notice.
    ASSERT_EQ(play(1, MCI_FROM | MCI_TO), 0u);
    advance(200);
    EXPECT_TRUE(queued().empty());
    ASSERT_EQ(play(1), 0u);
    advance(50);
    ASSERT_EQ(play(2, MCI_FROM | MCI_TO), 0u);
    advance(200);
    EXPECT_TRUE(queued().empty());
    // The new track from its first sample (at 0.5 s), with the replaced one fading under it for 20 ms.
    const std::vector<int16_t> heard = channel(0);
    EXPECT_GT(heard[5000], 7000 + 4000);
    EXPECT_EQ(heard[5000 + 200], 7000);
    for (size_t i = 5001; i <= 5200; ++i)
        ASSERT_LE(heard[i], heard[i - 1]) << "the replaced track fades evenly, at " << i;
}

// A track stopped mid-sound fades to silence over 20 ms rather than stopping in one step, which would be
// heard as a click; for the game it has stopped at once.
TEST_F(CdAudio, AStoppedTrackFadesOutIn20Ms) {
    openCd();
    writeTrack("track01.wav", toneClip(4000, 1, 8000), SoundFileType::Wav); // 400 ms
    ASSERT_EQ(play(1), 0u);
    advance(100);
    MCI_GENERIC_PARMS g{0};
    EXPECT_EQ(mciSendCommandA(device, MCI_STOP, 0, &g), 0u);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    advance(100);
    const std::vector<int16_t> heard = channel(0);
    ASSERT_EQ(heard.size(), 2000u);
    EXPECT_EQ(heard[999], 8000);
    int32_t biggestStep = 0;
    for (size_t i = 1000; i < 1200; ++i)
        biggestStep = std::max(biggestStep, std::abs(int32_t(heard[i]) - int32_t(heard[i - 1])));
    EXPECT_LE(biggestStep, 8000 / 200 + 1) << "an even fade over 200 samples";
    EXPECT_GT(heard[1100], 3000);
    EXPECT_LT(heard[1100], 5000);
    EXPECT_EQ(heard[1200], 0);
    EXPECT_TRUE(std::all_of(heard.begin() + 1200, heard.end(), [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(queued().empty()) << "a stop posts no end notice";
}

TEST_F(CdAudio, AMissingOrUndecodableTrackIsAPlayError) {
    openCd();
    EXPECT_EQ(play(5), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    std::ofstream(dir.path() / "Music" / "track06.ogg") << "not an audio file at all";
    EXPECT_EQ(play(6), MCIERR_INVALID_FILE);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    char text[256];
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_INVALID_FILE, text, sizeof text));
    EXPECT_GT(std::strlen(text), 0u);
    advance(100);
    EXPECT_TRUE(queued().empty());
}

TEST_F(CdAudio, CommandsNeedAnOpenDeviceAndTheTrackTimeFormat) {
    MCI_GENERIC_PARMS g{0};
    EXPECT_EQ(mciSendCommandA(1, MCI_STOP, 0, &g), MCIERR_INVALID_DEVICE_ID);
    openDevice();
    MCI_OPEN_PARMS open{0, 0, MCI_DEVTYPE_CD_AUDIO, nullptr, nullptr};
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &open), 0u);
    device = open.wDeviceID;
    writeTrack("track01.wav", toneClip(100, 1, 5000), SoundFileType::Wav);
    EXPECT_EQ(play(1), MCIERR_BAD_TIME_FORMAT);
    EXPECT_EQ(mciSendCommandA(device, MCI_CLOSE, 0, &g), 0u);
    EXPECT_EQ(play(1), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(CdAudio, TheAuxiliaryVolumeScalesEachSideLinearly) {
    AUXCAPSA caps{};
    ASSERT_EQ(auxGetNumDevs(), 1u);
    ASSERT_EQ(auxGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wTechnology, AUXCAPS_CDAUDIO);
    EXPECT_EQ(auxGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    openCd();
    writeTrack("track01.wav", toneClip(1000, 1, 20000), SoundFileType::Wav);
    // 127 << 9 on the left, nothing on the right.
    ASSERT_EQ(auxSetVolume(0, 0xFE00), MMSYSERR_NOERROR);
    uint32_t volume = 0;
    auxGetVolume(0, &volume);
    EXPECT_EQ(volume, 0xFE00u);
    ASSERT_EQ(play(1), 0u);
    advance(10);
    EXPECT_NEAR(channel(0)[50], 20000.0 * 0xFE00 / 0xFFFF, 1.0);
    EXPECT_EQ(channel(1)[50], 0);
}

TEST_F(CdAudio, TheEndNoticeReachesTheWindowProcedureThroughTheMessagePump) {
    static std::vector<SysMessage> seen;
    seen.clear();
    sysRegisterClass("cdtest", [](uint32_t m, uint32_t w, uint32_t l) -> uint32_t {
        seen.push_back({m, w, l});
        return 0;
    });
    openCd();
    writeTrack("track01.wav", toneClip(100, 1, 5000), SoundFileType::Wav);
    ASSERT_EQ(play(1), 0u);
    advance(20);
    EXPECT_TRUE(seen.empty()); // posted, not acted on where it was mixed
    SysMessage m;
    while (sysPeekMessage(m))
        sysDispatchMessage(m);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, uint32_t(MM_MCINOTIFY));
    EXPECT_EQ(seen[0].lParam, device);
}

// The bytes of a mono 8-bit-container WAV whose header claims `bits` bits per sample.
std::vector<uint8_t> wavClaiming(uint16_t bits, uint32_t frames) {
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF"), u32(36 + frames), tag("WAVE");
    tag("fmt "), u32(16), u16(1), u16(1), u32(kTestRate), u32(kTestRate), u16(1), u16(bits);
    tag("data"), u32(frames);
    for (uint32_t i = 0; i < frames; ++i)
        w.push_back(uint8_t(i * 37));
    return w;
}

// A track that is there but cannot be played fails the play, and says which file and why on the log
// (once for each play). A FIFO is refused without waiting for a writer.
TEST_F(CdAudio, ATrackThatCannotBePlayedIsLoggedNamingTheFileAndWhy) {
    openCd();
    mciSetLogSink([](const char* line) { gCdLog.emplace_back(line); });
    const std::filesystem::path music = dir.path() / "Music";
    const struct {
        const char* file;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"track01.wav", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
        {"track02.flac", [](const std::string& p) { std::filesystem::create_directory(p); }, "a directory"},
        {"track03.ogg", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "a device"},
        {"track04.wav", [](const std::string& p) { writeFileBytes(p, wavClaiming(7, 400)); },
         "7 bits per sample cannot be played"},
    };
    uint32_t track = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (music / c.file).string();
        c.make(path);
        gCdLog.clear();
        EXPECT_EQ(play(track++), MCIERR_INVALID_FILE);
        EXPECT_EQ(mode(), MCI_MODE_STOP);
        ASSERT_EQ(gCdLog.size(), 1u);
        EXPECT_EQ(gCdLog[0], path + ": " + c.why + "; the music stops");
    }
    // The same header with whole bytes plays.
    writeFileBytes((music / "track05.wav").string(), wavClaiming(8, 400));
    gCdLog.clear();
    EXPECT_EQ(play(5), 0u);
    EXPECT_TRUE(gCdLog.empty());
    mciSetLogSink(nullptr);
}

// A missing track fails the play and names its file on the log, at its first play only: each level
// start and each resume asks for it again. Another missing track has its own line.
TEST_F(CdAudio, AMissingTrackIsLoggedOnceNamingItsFile) {
    openCd();
    mciSetLogSink([](const char* line) { gCdLog.emplace_back(line); });
    gCdLog.clear();
    const std::string music = (dir.path() / "Music").string();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(play(9), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    EXPECT_EQ(play(10), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(play(9), MCIERR_FILE_NOT_FOUND);
    ASSERT_EQ(gCdLog.size(), 2u);
    EXPECT_EQ(gCdLog[0], music + "/track09.wav: no such file (nor .flac, .ogg); music track 9 is not heard");
    EXPECT_EQ(gCdLog[1], music + "/track10.wav: no such file (nor .flac, .ogg); music track 10 is not heard");
    mciSetLogSink(nullptr);
}

// A feed that counts up: frame i holds i mod 20000 - 10000.
struct RampFeed : MixFeed {
    uint32_t next = 0;
    uint32_t total = 0;
    uint32_t pull(int16_t* out, uint32_t frames) override {
        const uint32_t n = std::min(frames, total - next);
        for (uint32_t i = 0; i < n; ++i)
            out[i] = int16_t(int32_t((next + i) % 20000) - 10000);
        next += n;
        return n;
    }
};

// A fed voice is decoded a render at a time: every frame is heard in order, the voice never holds more
// than one render's frames (and the one after, for the interpolation), and it ends with its last frame.
TEST(MixerFeed, AFedVoiceHoldsOneRenderAtATimeAndEndsWithItsLastFrame) {
    Mixer m;
    m.configure(10000, 1);
    RampFeed feed;
    feed.total = 1000000;
    MixVoice v;
    v.data = std::make_shared<SoundData>();
    v.data->format = soundPcmFormat(10000, 1, 16);
    v.frequency = 10000;
    v.feed = &feed;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.attach(&v);
        m.start(&v);
    }
    std::vector<int16_t> out(1000);
    size_t most = 0;
    uint32_t wrong = 0;
    for (uint32_t r = 0; r < 1000; ++r) {
        m.render(out.data(), 1000);
        most = std::max(most, v.data->bytes.size());
        for (uint32_t i = 0; i < 1000; ++i)
            wrong += out[i] != int16_t(int32_t((r * 1000 + i) % 20000) - 10000);
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_LE(most, size_t(1000 + 2) * 2);
    EXPECT_EQ(feed.next, feed.total);
    EXPECT_FALSE(v.playing);
    std::lock_guard<std::mutex> lock(m.mutex);
    m.detach(&v);
}

} // namespace
