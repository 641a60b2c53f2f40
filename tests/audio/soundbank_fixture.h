// A sample bank loaded from a small .tad written in the test, on the headless sound device in stereo,
// with a fake clock: tests play through the bank, the library or the wrappers and read back what each
// voice was given (volume, pan, frequency) and what was heard.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/audio/audio.h"
#include "game/audio/samplebank.h"
#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"
#include "platform/sound/soundfile.h"
#include "platform/sound/soundoutput.h"
#include "support/fakesys.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/tadwriter.h"

// The bank's sounds: a PCM tone at group 5, an ADPCM tone at group 69 (SoundId 0x0905), group 3
// named only at variant 3, and a quiet sample at group 0 (what unnamed group/variants play).
inline constexpr uint32_t kBankRate = 11025;
inline constexpr int32_t kToneGroup = 5;
inline constexpr int32_t kAdpcmGroup = 69;

inline std::vector<int16_t> bankTone(size_t n, double amplitude, double hz) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / kBankRate)));
    return s;
}

inline std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& s) {
    std::vector<uint8_t> out(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        out[2 * i] = uint8_t(uint16_t(s[i]));
        out[2 * i + 1] = uint8_t(uint16_t(s[i]) >> 8);
    }
    return out;
}

// The sound half of the fixture, for fixtures of their own (the hub's speakers): the headless sound
// device in stereo and the small bank written to a temporary directory; render() moves the output's
// clock and peak() reads what the mix captured.
class SoundBankRig {
  protected:
    HeadlessSoundOutput output;
    TempDir dir{"vuz_soundbank"};
    std::string bankPath;

    void soundUp() {
        soundReset();
        dsoundForget();
        bankReset();
        sndLibReset();
        soundSetOutputMode(SoundOutputMode::Stereo);
        soundSetOutput(&output);
        bankPath = (dir.path() / "bank.tad").string();
        TadWriter w;
        w.addPcm(0, 0, soundPcmFormat(kBankRate, 1, 16), pcmBytes(std::vector<int16_t>(64, 100)));
        w.addPcm(kToneGroup, 0, soundPcmFormat(kBankRate, 1, 16), pcmBytes(bankTone(2205, 8000, 441)));
        w.addAdpcm(kAdpcmGroup, 0, kBankRate, bankTone(2206, 8000, 882));
        w.addPcm(3, 3, soundPcmFormat(22050, 1, 16), pcmBytes(bankTone(441, 4000, 1000)));
        ASSERT_TRUE(writeFileBytes(bankPath, w.file()));
    }
    void soundDown() {
        bankReset();
        soundReset();
        dsoundForget();
    }
    // A CD track in the directory's music folder: 50 ms of a tone at a peak of 12000.
    void writeTrack(int track, double hz) {
        std::filesystem::create_directories(dir.path() / "music");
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
    // The CD device's mode and the track it plays, as the device reports them; mode 0 when it does not
    // answer (closed).
    static uint32_t cdMode() {
        MCI_STATUS_PARMS status{0, 0, MCI_STATUS_MODE, 0};
        if (mciSendCommandA(gGameState->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status) != 0)
            return 0;
        return status.dwReturn;
    }
    static uint32_t cdPlayingTrack() {
        MCI_STATUS_PARMS status{0, 0, MCI_STATUS_CURRENT_TRACK, 0};
        mciSendCommandA(gGameState->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status);
        return status.dwReturn;
    }
    // Renders ms of output (the headless clock runs from the moment the output opened).
    void render(uint32_t ms) {
        renderedMs_ += ms;
        soundOutputClock(renderedMs_);
    }
    // Peak of channel c of the captured output.
    int32_t peak(uint32_t c) const {
        int32_t m = 0;
        const auto& cap = output.captured();
        for (size_t i = c; i < cap.size(); i += output.channels())
            m = std::max(m, std::abs(int32_t(cap[i])));
        return m;
    }
    // The peak of an effect played with sfxPlay (volume 90: curve 114, 114 x 100 / 127 = 89 %) at this
    // effects volume, given the peak of the same sound at full level: the bank's master is the effects
    // volume x 100 / 127, the voice plays at 89 x master / 100 percent, that is percent x 30 - 3000
    // hundredths of a decibel, and 0 % is silence.
    static double effectPeak(int32_t full, int32_t effectsVolume) {
        const int32_t percent = 89 * (effectsVolume * 100 / 127) / 100;
        return percent <= 0 ? 0.0 : full * std::pow(10.0, (percent * 30 - 3000) / 2000.0);
    }

  private:
    uint32_t renderedMs_ = 0;
};

class SoundBankTest : public ::testing::Test, protected SoundBankRig {
  protected:
    FakeBackend backend;

    void SetUp() override {
        resetGameAndPlatform(&backend);
        soundUp();
        backend.now = 1000;
        gGameState->audio.soundAvailable = 0;
        gGameState->audio.sfxOn = 1;
        gGameState->audio.sfxVolume = 127; // the bank's master volume: 100 %
    }
    void TearDown() override {
        soundDown();
        sysSetBackend(nullptr);
    }

    // Loads the bank and marks sound available and effects on, as a level start does.
    void load() {
        ASSERT_EQ(bankLoad(bankPath.c_str()), 1);
        gGameState->audio.soundAvailable = 255;
        gGameState->audio.sfxOn = 1;
        output.startCapture();
    }

    // Moves the fake clock past the 10 ms guard.
    void later() { backend.now += 20; }

    DirectSoundBuffer* voiceBuffer(uint32_t handle) const {
        return handle >= 1 && handle <= 32 ? gSoundBank.voices[handle - 1].buffer : nullptr;
    }
    int32_t volumeOf(uint32_t handle) const {
        int32_t v = 1;
        EXPECT_EQ(voiceBuffer(handle)->GetVolume(&v), DS_OK);
        return v;
    }
    int32_t panOf(uint32_t handle) const {
        int32_t p = 1;
        EXPECT_EQ(voiceBuffer(handle)->GetPan(&p), DS_OK);
        return p;
    }
    uint32_t frequencyOf(uint32_t handle) const {
        uint32_t f = 1;
        EXPECT_EQ(voiceBuffer(handle)->GetFrequency(&f), DS_OK);
        return f;
    }
};
