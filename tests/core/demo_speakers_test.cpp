// The demo hub's sound options, played as a player plays them: through the main loop, with the headless
// input script's key messages. From where the hero arrives he walks back along the right-hand wall (S
// and D held); beside each speaker its television button comes on and the menu holds him. JUMP switches
// the speaker's channel off and on again, the stick up and down sets its volume, and PAUSE leaves for
// the next speaker: effects (heard or not in the mixer's voices), music (the hub's CD track stopped and
// played again, its volume at the CD mixer), voice (muted, then a line spoken).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/samplebank.h"
#include "game/audio/voice.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/gamemode.h"
#include "platform/headless/headless.h"
#include "platform/sound/mci.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"

namespace {

// Hub frames (the script's `level map5` line counts from its first). The walk back reaches the effects
// speaker's trigger at about kEffectsOpen, the music speaker's about kMusicOpen and the voice speaker's
// about kVoiceOpen, where the walk's keys are let go.
constexpr uint32_t kWalk = 100, kEffectsOpen = 280;
constexpr uint32_t kEffectsOff = 300, kEffectsOn = 330, kUpFrom = 360, kUpTo = 380, kDownFrom = 400,
                   kDownTo = 440, kEffectsOffAgain = 460, kEffectsLeave = 480;
constexpr uint32_t kWalkToMusic = 500, kMusicOpen = 519;
constexpr uint32_t kMusicOff = 540, kMusicOn = 570, kMusicUpFrom = 590, kMusicUpTo = 600, kMusicLeave = 610;
constexpr uint32_t kWalkToVoice = 630, kVoiceOpen = 649;
constexpr uint32_t kVoiceOff = 670, kVoiceOn = 720, kVoiceLeave = 760, kEnd = 800;
constexpr uint32_t kTitleFrames = kDemoGameNewGameFrame + kDemoNewGameDelay + 10;

struct SpeakerSeen {
    bool made = false;
    int32_t state = -1, volume = -1, yaw = 0, z = 0;
    bool selected = false;
};
struct Frame {
    SpeakerSeen speakers[3];
    AudioSettings audio{};
    bool voiceEnabled = false;
    int32_t voiceLine = 0; // voiceState
    uint32_t cdMode = 0, cdTrack = 0, cdMixer = 0;
    bool burstStarted = false, anyStarted = false; // a bank voice began this frame
    bool paused = false;
    int16_t heroX = 0, heroY = 0;
};
std::vector<Frame> gFrames;
bool gInHub = false;
bool gWasPlaying[kBankVoices] = {};

void observe(GameState* gs) {
    if (gs->currentLevel != kHubLevel) return;
    if (!gInHub) gFrames.clear();
    gInHub = true;
    Frame f;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
        if ((o->flags & OBJ_KILLED) || !objectIsNamed(o, "speaker_") || o->params == 0) continue;
        const SpeakerParams* p = ptr32<SpeakerParams>(o->params);
        if (p->channel < 0 || p->channel > 2) continue;
        SpeakerSeen& s = f.speakers[p->channel];
        const SpeakerData& d = scriptData<SpeakerData>(o);
        s = SpeakerSeen{true, d.state, d.volume, o->rot.z, o->pos.z, false};
        const Addr32 button = ptr32<Placement>(p->button)->liveObject();
        if (button != 0) {
            const TvButtonData& b = scriptData<TvButtonData>(ptr32<Object>(button));
            s.selected = b.selected && b.state == TVBUTN_SHOWN;
        }
    }
    f.audio = gs->audio;
    f.voiceEnabled = voiceIsEnabled();
    f.voiceLine = voiceState;
    MCI_STATUS_PARMS mode{0, 0, MCI_STATUS_MODE, 0};
    if (gs->audio.cdOpen != 0 && mciSendCommandA(gs->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &mode) == 0)
        f.cdMode = mode.dwReturn;
    MCI_STATUS_PARMS track{0, 0, MCI_STATUS_CURRENT_TRACK, 0};
    if (gs->audio.cdOpen != 0 && mciSendCommandA(gs->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &track) == 0)
        f.cdTrack = track.dwReturn;
    auxGetVolume(gs->audio.cdMixerDevice, &f.cdMixer);
    const int32_t burst = gSoundBank.groups[kSpeakerSound & 0xFF][0];
    for (int32_t h = 1; h <= kBankVoices; ++h) {
        const bool playing = bankIsVoicePlaying(h) != 0;
        if (playing && !gWasPlaying[h - 1]) {
            f.anyStarted = true;
            if (gSoundBank.voices[h - 1].sample == burst) f.burstStarted = true;
        }
        gWasPlaying[h - 1] = playing;
    }
    f.paused = gs->gameMode == GAME_MODE_PAUSE;
    f.heroX = gs->player->pos.x;
    f.heroY = gs->player->pos.y;
    gFrames.push_back(f);
}

// The hub's key events, put in frame order when the script is written.
using Events = std::vector<std::pair<uint32_t, std::string>>;
void press(Events& e, uint32_t frame, const char* key) {
    e.push_back({frame, std::string("keydown ") + key});
    e.push_back({frame + 3, std::string("keyup ") + key});
}
void hold(Events& e, uint32_t from, uint32_t to, const char* key) {
    e.push_back({from, std::string("keydown ") + key});
    e.push_back({to, std::string("keyup ") + key});
}

bool anyFrame(uint32_t from, uint32_t to, bool (*f)(const Frame&)) {
    for (uint32_t i = from; i < to && i < gFrames.size(); ++i)
        if (f(gFrames[i])) return true;
    return false;
}

class DemoSpeakers : public DemoSoundBoot {
  protected:
    void play() {
        bootLevel.clear();
        Events e;
        hold(e, kWalk, kEffectsOpen, "S");
        hold(e, kWalk, kEffectsOpen, "D");
        press(e, kEffectsOff, "J");
        press(e, kEffectsOn, "J");
        hold(e, kUpFrom, kUpTo, "W");
        hold(e, kDownFrom, kDownTo, "S");
        press(e, kEffectsOffAgain, "J");
        press(e, kEffectsLeave, "27");
        hold(e, kWalkToMusic, kMusicOpen, "S");
        hold(e, kWalkToMusic, kMusicOpen, "D");
        press(e, kMusicOff, "J");
        press(e, kMusicOn, "J");
        hold(e, kMusicUpFrom, kMusicUpTo, "W");
        press(e, kMusicLeave, "27");
        hold(e, kWalkToVoice, kVoiceOpen, "S");
        hold(e, kWalkToVoice, kVoiceOpen, "D");
        press(e, kVoiceOff, "J");
        press(e, kVoiceOn, "J");
        press(e, kVoiceLeave, "27");
        std::stable_sort(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string script = std::to_string(kDemoGameNewGameFrame) + " keydown J\n" +
                             std::to_string(kDemoGameNewGameFrame + 3) + " keyup J\nlevel map5\n";
        for (const auto& [frame, event] : e)
            script += std::to_string(frame) + " " + event + "\n";
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        gFrames.clear();
        gInHub = false;
        for (bool& w : gWasPlaying)
            w = false;
        boot(int(kTitleFrames + kEnd), observe);
        ASSERT_GE(gFrames.size(), size_t(kEnd - 5)) << "the run reaches the hub";
    }
    const Frame& at(uint32_t hubFrame) const { return gFrames.at(hubFrame); }
};

TEST_F(DemoSpeakers, EachSpeakerSwitchesItsChannelAndSetsItsVolume) {
    play();
    if (HasFatalFailure()) return;
    for (uint32_t i = 0; i < gFrames.size(); ++i)
        ASSERT_FALSE(gFrames[i].paused) << "no pause menu: PAUSE leaves a speaker's menu (hub frame " << i << ")";

    // Effects: the speaker stands where the hero arrives, on, at the effects volume, its button
    // selected once the walk has brought him beside it.
    const Frame& arrived = at(kWalk - 1);
    ASSERT_TRUE(arrived.speakers[0].made) << "the effects speaker is there when the hero arrives";
    EXPECT_EQ(arrived.speakers[0].state, SPEAKER_ON);
    EXPECT_EQ(arrived.speakers[0].volume, arrived.audio.sfxVolume);
    EXPECT_FALSE(arrived.speakers[0].selected);
    const Frame& beside = at(kEffectsOff - 1);
    EXPECT_TRUE(beside.speakers[0].selected) << "the walk back brings up the effects speaker's button";
    EXPECT_FALSE(beside.speakers[1].selected);
    EXPECT_FALSE(beside.speakers[2].selected);
    EXPECT_EQ(beside.heroX, kDemoHubSpeakerTriggerX) << "held beside the speaker";
    EXPECT_EQ(beside.heroY, kDemoHubSpeakerFirstY - kDemoHubSpeakerHeld);

    // JUMP: off, the speaker turned away (a quarter turn); JUMP again: on, facing back, with its sound.
    const Frame& off = at(kEffectsOn - 1);
    EXPECT_EQ(off.audio.sfxOn, 0);
    EXPECT_EQ(off.speakers[0].state, SPEAKER_OFF);
    EXPECT_EQ(off.speakers[0].yaw, 3072);
    EXPECT_TRUE(anyFrame(kEffectsOn, kEffectsOn + 10, [](const Frame& f) { return f.burstStarted; }))
        << "switched on, the speaker's sound is heard";
    const Frame& on = at(kUpFrom - 1);
    EXPECT_EQ(on.audio.sfxOn, 1);
    EXPECT_EQ(on.speakers[0].state, SPEAKER_ON);
    EXPECT_EQ(on.speakers[0].yaw, 0);

    // The stick up raises the volume one step a frame, down lowers it; the speaker rises and sinks with
    // it, and the first adjusting frame sounds.
    const int32_t before = on.audio.sfxVolume;
    const Frame& up = at(kDownFrom - 1);
    EXPECT_EQ(up.audio.sfxVolume, before + int32_t(kUpTo - kUpFrom));
    EXPECT_EQ(up.speakers[0].volume, up.audio.sfxVolume);
    EXPECT_GT(up.speakers[0].z, on.speakers[0].z) << "the speaker rises with its volume";
    EXPECT_TRUE(anyFrame(kUpFrom, kUpFrom + 3, [](const Frame& f) { return f.burstStarted; }));
    const Frame& down = at(kEffectsOffAgain - 1);
    EXPECT_EQ(down.audio.sfxVolume, up.audio.sfxVolume - int32_t(kDownTo - kDownFrom));
    EXPECT_LT(down.speakers[0].z, up.speakers[0].z) << "and sinks with it";

    // Off again: leaving the menu plays nothing (its closing sound is an effect).
    EXPECT_EQ(at(kEffectsLeave - 1).audio.sfxOn, 0);
    EXPECT_FALSE(anyFrame(kEffectsOffAgain + 5, kWalkToMusic, [](const Frame& f) { return f.anyStarted; }))
        << "no effect is heard with the effects off";

    // Music: playing the hub's track; JUMP stops it, JUMP plays it again; the stick sets the CD volume.
    const Frame& music = at(kMusicOff - 1);
    EXPECT_TRUE(music.speakers[1].selected) << "walking on back brings up the music speaker's button";
    EXPECT_FALSE(music.speakers[0].selected) << "the effects button, left, selects nothing";
    EXPECT_EQ(music.cdMode, MCI_MODE_PLAY);
    EXPECT_EQ(music.cdTrack, uint32_t(kDemoHubTrack));
    const Frame& musicOff = at(kMusicOn - 1);
    EXPECT_EQ(musicOff.audio.musicOn, 0);
    EXPECT_EQ(musicOff.cdMode, MCI_MODE_STOP) << "the track stopped";
    EXPECT_EQ(musicOff.speakers[1].state, SPEAKER_OFF);
    const Frame& musicOn = at(kMusicUpFrom - 1);
    EXPECT_EQ(musicOn.audio.musicOn, 1);
    EXPECT_EQ(musicOn.cdMode, MCI_MODE_PLAY) << "the track plays again";
    EXPECT_EQ(musicOn.cdTrack, uint32_t(kDemoHubTrack));
    const Frame& musicUp = at(kMusicLeave - 1);
    EXPECT_EQ(musicUp.audio.cdVolume, musicOn.audio.cdVolume + int32_t(kMusicUpTo - kMusicUpFrom));
    const uint32_t side = uint32_t(musicUp.audio.cdVolume) << 9;
    EXPECT_EQ(musicUp.cdMixer, side | side << 16) << "the CD mixer at the new volume";
    EXPECT_EQ(musicUp.audio.sfxOn, 0) << "the music speaker's JUMPs leave the effects as they were";

    // Voice: JUMP mutes it (no line may start), JUMP switches it on with a line spoken.
    const Frame& voice = at(kVoiceOff - 1);
    EXPECT_TRUE(voice.speakers[2].selected) << "and then the voice speaker's";
    EXPECT_TRUE(voice.voiceEnabled);
    const Frame& muted = at(kVoiceOn - 1);
    EXPECT_EQ(muted.audio.voiceOn, 0);
    EXPECT_FALSE(muted.voiceEnabled) << "voice-overs muted";
    EXPECT_EQ(muted.speakers[2].state, SPEAKER_OFF);
    const Frame& spoken = at(kVoiceLeave - 1);
    EXPECT_EQ(spoken.audio.voiceOn, 1);
    EXPECT_TRUE(spoken.voiceEnabled);
    EXPECT_TRUE(anyFrame(kVoiceOn, kVoiceLeave, [](const Frame& f) { return f.voiceLine == 3; }))
        << "switched on, the voice speaks a line";
    EXPECT_EQ(at(kEnd - 1).audio.musicOn, 1);
    EXPECT_EQ(at(kEnd - 1).audio.sfxOn, 0);
}

} // namespace
