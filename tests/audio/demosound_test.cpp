// The demo level's sound as the game plays it: boot on the demo data with the headless sound output,
// the level start loads the demo bank and opens the CD, the start signal starts the level's track, the
// chime object repeats its sound, and the whole run is captured as `vuz --headless --wav` captures it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/audio/audio.h"
#include "game/audio/samplebank.h"
#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"
#include "support/demoboot.h"
#include "tools/lib/demodata.h"

namespace {

constexpr int kFrames = 100;

struct Heard {
    bool bankLoaded = false;
    uint32_t cdMode = 0;
    uint32_t cdTrack = 0;
    int chimeStarts = 0;
    bool chimeWasPlaying = false;
    bool burstHeard = false; // the bomb's death sound
    // The chime's device pan, read each frame while the listener walks along +y past it.
    std::vector<std::pair<int16_t, int32_t>> pans; // listener y, pan
};
Heard gHeard;

Object* chimeObject(GameState* gs) {
    for (Object* o = gs->objectList != nullptr ? gs->objectList->activeHead : nullptr; o != nullptr;
         o = o->next)
        if (o->pos.x == kDemoChimePosition[0] && o->pos.y == kDemoChimePosition[1]) return o;
    return nullptr;
}

void observe(GameState* gs) {
    const uint32_t f = gs->frameCount;
    if (f == 2) {
        gHeard.bankLoaded = gSoundBank.loaded && gs->audio.soundAvailable == 255;
        MCI_STATUS_PARMS status{0, 0, MCI_STATUS_MODE, 0};
        mciSendCommandA(gs->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status);
        gHeard.cdMode = status.dwReturn;
        MCI_STATUS_PARMS track{0, 0, MCI_STATUS_CURRENT_TRACK, 0};
        mciSendCommandA(gs->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &track);
        gHeard.cdTrack = track.dwReturn;
    }
    const int32_t burstSample = gSoundBank.groups[kDemoBurstSound & 0xFF][0];
    for (int32_t h = 1; h <= kBankVoices; ++h)
        if (bankIsVoicePlaying(h) && gSoundBank.voices[h - 1].sample == burstSample) gHeard.burstHeard = true;
    Object* chime = chimeObject(gs);
    if (chime == nullptr) return;
    // The chime's voice plays the chime (a voice it left may be taken by another sound).
    const int32_t chimeSample = gSoundBank.groups[kDemoChimeSound & 0xFF][0];
    const bool playing = bankIsVoicePlaying(int32_t(chime->loopSound)) &&
                         gSoundBank.voices[chime->loopSound - 1].sample == chimeSample;
    if (playing && !gHeard.chimeWasPlaying) ++gHeard.chimeStarts;
    gHeard.chimeWasPlaying = playing;
    // The hero does not walk by itself yet: from frame 38 the listener is carried along +y toward the
    // chime, 200 units a frame at x 0, and stays beside it.
    if (f >= 38) {
        gs->player->pos.x = 0;
        gs->player->pos.y = int16_t(kDemoChimePosition[1] - 2000 + std::min(int32_t(f - 38) * 200, 2000));
        if (playing) {
            int32_t pan = 0;
            gSoundBank.voices[chime->loopSound - 1].buffer->GetPan(&pan);
            gHeard.pans.emplace_back(gs->player->pos.y, pan);
        }
    }
}

class DemoSound : public DemoSoundBoot {
  protected:
    void SetUp() override {
        outputMode = SoundOutputMode::Stereo;
        DemoSoundBoot::SetUp();
        output.startCapture();
    }
};

TEST_F(DemoSound, TheLevelPlaysItsMusicAndItsChimePansAsTheListenerPasses) {
    gHeard = Heard{};
    boot(kFrames, observe);
    EXPECT_TRUE(gHeard.bankLoaded);
    EXPECT_EQ(gHeard.cdMode, MCI_MODE_PLAY);
    EXPECT_EQ(gHeard.cdTrack, uint32_t(kDemoCorridorTrack))
        << "the corridor is level 1, whatever way it is entered";
    // The chime sounds once it is spawned and again after its repeat delay; the bomb bursts with a sound.
    EXPECT_GE(gHeard.chimeStarts, 2);
    EXPECT_TRUE(gHeard.burstHeard);
    // Something was heard on both sides.
    int32_t peak[2] = {0, 0};
    const std::vector<int16_t>& cap = output.captured();
    ASSERT_EQ(output.channels(), 2u);
    for (size_t i = 0; i < cap.size(); ++i)
        peak[i % 2] = std::max(peak[i % 2], std::abs(int32_t(cap[i])));
    EXPECT_GT(peak[0], 1000);
    EXPECT_GT(peak[1], 1000);
    // The chime stands to the right of the walk: it pans right, most when beside the listener (the pan is
    // pulled toward the centre near the listener and far ahead it lies closer to straight ahead).
    ASSERT_GE(gHeard.pans.size(), 6u);
    for (const auto& [y, pan] : gHeard.pans)
        EXPECT_GT(pan, 0) << "listener y " << y;
    EXPECT_EQ(gHeard.pans.back().first, kDemoChimePosition[1]);
    EXPECT_GT(gHeard.pans.back().second, gHeard.pans.front().second);
}

} // namespace
