#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound/mci.h"
#include "platform/sound/soundfile.h"
#include "soundfixture.h"
#include "support/fakesys.h"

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
    const std::vector<SysMessage> notices = queued();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, uint32_t(MM_MCINOTIFY));
    EXPECT_EQ(notices[0].wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notices[0].lParam, device);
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
    EXPECT_EQ(channel(0)[5010], 7000);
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

} // namespace
