// The stream player on a headless sound device in the original's output format (mono, 11025 Hz): the
// output renders as the test moves the clock and keeps every frame, so a test checks what was heard.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/audio/audio.h"
#include "game/audio/stream.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/soundoutput.h"
#include "tools/lib/bytewriter.h"

inline constexpr uint32_t kStreamRate = 11025; // the primary format's rate: no resampling

// No stream, no device, and the output (null: none) in the original's mono format, or back to stereo.
inline void resetStreamAndSound(SoundOutput* output, SoundOutputMode mode) {
    streamReset();
    soundReset();
    dsoundForget();
    soundSetOutputMode(mode);
    soundSetOutput(output);
}

class StreamFixture : public ::testing::Test {
  protected:
    HeadlessSoundOutput output;
    uint32_t now = 0;
    std::string dir =
        (std::filesystem::temp_directory_path() / ("vuz_stream_" + std::to_string(::getpid()))).string();

    void SetUp() override {
        resetStreamAndSound(&output, SoundOutputMode::Original);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        resetStreamAndSound(nullptr, SoundOutputMode::Stereo);
        std::filesystem::remove_all(dir);
    }

    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }
    // Opens the device and captures from now on.
    void openDevice() {
        ASSERT_EQ(dsoundInit(nullptr), 0);
        output.startCapture();
    }
    void advance(uint32_t ms) {
        now += ms;
        soundOutputClock(now);
    }
    // Runs the stream service every `stepMs` until the stream stops (at most limitMs).
    void playOut(uint32_t stepMs = 10, uint32_t limitMs = 20000) {
        for (uint32_t t = 0; t < limitMs && streamIsPlaying(); t += stepMs) {
            advance(stepMs);
            streamRefill();
        }
    }
};
