// A headless sound device for the tests: the output renders as the test moves the clock and keeps
// every frame, so a test checks what would have been heard.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless/headlesssound.h"
#include "platform/sound/dsound.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/window.h"

// Output rate of the fixture: 10 frames per millisecond.
inline constexpr uint32_t kTestRate = 10000;

class SoundFixture : public ::testing::Test {
  protected:
    HeadlessSoundOutput output;
    DirectSound* ds = nullptr;
    DirectSoundBuffer* primary = nullptr;
    uint32_t now = 0;

    void SetUp() override {
        soundReset();
        sysWindowReset();
        soundSetOutputMode(SoundOutputMode::Stereo);
        soundSetOutput(&output);
    }
    void TearDown() override {
        if (ds != nullptr && ds == dsoundDevice()) {
            if (primary != nullptr) primary->Release();
            ds->Release();
        }
        soundReset();
        sysWindowReset();
    }

    // Opens the device with the output at kTestRate and starts capturing.
    void openDevice(uint32_t rate = kTestRate, uint16_t channels = 2) {
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
        const DSBUFFERDESC desc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
        ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary), DS_OK);
        const SoundFormat f = soundPcmFormat(rate, channels, 16);
        ASSERT_EQ(primary->SetFormat(&f), DS_OK);
        output.startCapture();
    }

    // A buffer with volume, pan and frequency control holding these 16-bit samples.
    DirectSoundBuffer* makeBuffer(const std::vector<int16_t>& samples, uint32_t rate = kTestRate,
                                  uint16_t channels = 1) {
        const SoundFormat f = soundPcmFormat(rate, channels, 16);
        const DSBUFFERDESC desc{20, 0xE8, uint32_t(samples.size() * 2), 0, &f};
        DirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b), DS_OK);
        if (b == nullptr) return nullptr;
        write(b, 0, samples);
        return b;
    }

    static void write(DirectSoundBuffer* b, uint32_t offset, const std::vector<int16_t>& samples) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        const uint32_t bytes = uint32_t(samples.size() * 2);
        ASSERT_EQ(b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, samples.data(), n1);
        if (p2 != nullptr) std::memcpy(p2, reinterpret_cast<const uint8_t*>(samples.data()) + n1, n2);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }

    // Moves the virtual clock on by ms.
    void advance(uint32_t ms) {
        now += ms;
        soundOutputClock(now);
    }

    // Channel c of every captured frame.
    std::vector<int16_t> channel(uint32_t c) const {
        std::vector<int16_t> out;
        const uint32_t n = output.channels();
        for (size_t i = c; i < output.captured().size(); i += n)
            out.push_back(output.captured()[i]);
        return out;
    }
};
