/*
 * Drives the front end's start object, the option speakers and the hub's fly-through, with short
 * checks of the box and the quit check. Each fixture writes placements and parameters, loads the
 * level and only then spawns, because the objects' init code runs inside the spawn and reads the
 * settings made before it. From there a test writes the raw pad, steps frames and reads the script
 * data, the game state and the recorded service calls. Two speaker fixtures replace recorded sound
 * with a real mixer and measure what is heard.
 */
#include "game/scripts/shell/hub.h"

#include "audio/soundbank_fixture.h"
#include "camera/view_spot.h"
#include "game/objects/keytrack.h"
#include "game/player/player.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/tvmenu.h"
#include "scripts/shell/hub_fixture.h"
#include "support/fatal_trap.h"

namespace {

using namespace scriptfix;
using namespace hubfix;

constexpr uint8_t kNoLevel = 0xFF; // the current level of the front end: outside the level table

// A camera spline record (a KeyTrack, then its cursor at byte 16) of `n` one-frame keys.
Addr32 splineRecord(int n) {
    const Addr32 keys = memPackAlloc(uint32_t(kVectorKeyBytes * n));
    std::memset(ptr32<uint8_t>(keys, uint32_t(kVectorKeyBytes * n)), 0, size_t(kVectorKeyBytes * n));
    for (int i = 0; i < n; ++i) {
        uint8_t* k = ptr32<uint8_t>(keys + uint32_t(kVectorKeyBytes * i), 8);
        // The first half-word is the key's length of one frame; the next holds 0, 100, 200 and so
        // on, so the keys differ from each other.
        wr16(k, 1);
        wr16(k + 2, uint16_t(100 * i));
    }
    // Sixteen bytes of track and four of cursor. The zeroed cursor starts on key 0, which the key
    // counts in the tests rely on.
    const Addr32 rec = memPackAlloc(20);
    uint8_t* r = ptr32<uint8_t>(rec, 20);
    std::memset(r, 0, 20);
    wr32(r, keys);
    wr16(r + 4, uint16_t(n));
    return rec;
}
int16_t splineKey(Addr32 rec) {
    return ptr32<KeyCursor>(rec + 16)->key();
}

class StartObject : public HubTest {
  protected:
    Object* start = nullptr;
    uint32_t frontSignal = 0, creditsSignal = 0;

    // The theme chooses which of the two signals runs: the default gives the front end, "credits_"
    // the credits. The signals count into logic variables 10 and 11, so a test can tell which one
    // ran and how often.
    void build(const char* theme = "map_____") {
        level().theme(theme);
        const uint32_t t = type("start___", "start___", {}, 0);
        frontSignal = countingSignal(10);
        creditsSignal = countingSignal(11);
        const uint32_t p = level().place(t, 0, 0, 0);
        level().params(p, ParamBlock().ptr(frontSignal).ptr(creditsSignal));
        loadOrFail();
        // Set before the spawn, because the init looks at the level number: with a level of the
        // table, such as 3, the object stays idle.
        gs->currentLevel = kNoLevel;
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        start = spawn(p);
    }
    StartData& d() { return scriptData<StartData>(start); }
};

TEST_F(StartObject, RunsTheFrontEndSignalAndHoldsTheHiddenHero) {
    build();
    EXPECT_EQ(logicVariables[10], 1);
    EXPECT_EQ(logicVariables[11], 0);
    EXPECT_TRUE(start->flags & OBJ_HIDDEN);
    EXPECT_TRUE(hero->flags & OBJ_HIDDEN);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_HELD);
    EXPECT_EQ(d().timer, kStartTimer);
    // Counts calls of the voice-disable service, which the fixture records instead of carrying
    // out.
    EXPECT_EQ(gHubRecord.disables, 1);
}

TEST_F(StartObject, RunsTheCreditsSignalOnTheCreditsLevel) {
    build("credits_");
    EXPECT_EQ(logicVariables[10], 0);
    EXPECT_EQ(logicVariables[11], 1);
}

TEST_F(StartObject, DoesNothingInALevelOfTheTable) {
    level().theme("map_____");
    const uint32_t t = type("start___", "start___", {}, 0);
    const uint32_t sig = countingSignal(10);
    const uint32_t p = level().place(t, 0, 0, 0);
    // The same signal fills both parameters, so running either one would show up in variable 10.
    level().params(p, ParamBlock().ptr(sig).ptr(sig));
    loadOrFail();
    gs->currentLevel = 3;
    Object* o = spawn(p);
    frames(2);
    EXPECT_EQ(logicVariables[10], 0);
    EXPECT_FALSE(o->flags & OBJ_HIDDEN);
    EXPECT_EQ(scriptData<StartData>(o).counter, 0);
}

TEST_F(StartObject, FirstVisitOfTheRunSetsTheAudioDefaultsAndLaterVisitsKeepThem) {
    // Written before the spawn and unlike the defaults, so the values read after it must come from
    // the init.
    gs->audio.sfxOn = 0;
    gs->audio.sfxVolume = 20;
    gs->audio.voiceVolume = 30;
    build();
    EXPECT_EQ(gs->audio.sfxOn, 1);
    EXPECT_EQ(gs->audio.musicOn, 1);
    EXPECT_EQ(gs->audio.voiceOn, 1);
    EXPECT_EQ(gs->audio.sfxVolume, 91);
    EXPECT_EQ(gs->audio.voiceVolume, 127);
    EXPECT_TRUE(frontEndVisited());

    gs->audio.sfxOn = 0;
    gs->audio.sfxVolume = 20;
    // Calls the init a second time on the same object. The run now counts as visited, so the
    // player's own settings must survive.
    startInit(start, gs);
    EXPECT_EQ(gs->audio.sfxOn, 0);
    EXPECT_EQ(gs->audio.sfxVolume, 20);
}

TEST_F(StartObject, NewGameClearsTheProgressWhileItsLogicIsSet) {
    build();
    // Each field gets a value that differs from its new-game value, so a field the reset missed
    // would fail its check below. Lives start at 0 for the same reason, as the reset gives the
    // default number and not zero.
    gs->goldMask = 0x1234;
    gs->silverMask = 0x55;
    gs->unlockWord = 0x1F;
    gs->redRemoteBits[3] = 7;
    gs->levelProgress[3][1] = 900;
    gs->lives = 0;
    gShellSave.saveResult = 1;
    std::strcpy(gShellSave.saveName, "VUZ250A.VUZ");
    frames(1);
    EXPECT_EQ(gs->goldMask, 0x1234u) << "no new game while logic variable 0 is clear";

    logicVariables[0] = 1;
    frames(1);
    EXPECT_EQ(gs->goldMask, 0u);
    EXPECT_EQ(gs->silverMask, 0u);
    EXPECT_EQ(gs->unlockWord, 0u);
    EXPECT_EQ(gs->redRemoteBits[3], 0);
    EXPECT_EQ(gs->levelProgress[3][1], 0);
    EXPECT_EQ(gs->lives, kPlayerDefaultLives);
    // The save result goes back to -1 and not to 0, unlike the progress fields.
    EXPECT_EQ(gShellSave.saveResult, -1);
    EXPECT_STREQ(gShellSave.saveName, "");
    EXPECT_EQ(cameraStyle, 12u);
}

TEST_F(StartObject, AQuitButtonQuitsOnTheNextFrame) {
    build();
    frames(1);
    setHubExitCode(kHubExitQuit);
    // The quit ends the program from inside the frame, so the call is wrapped to catch that end
    // and let the test go on to check the exit code and the CD.
    const FatalCaught caught = expectFatal([&] { frames(1); });
    EXPECT_EQ(caught.exitCode, 0) << "the program ends without a message";
    EXPECT_EQ(caught.message, "");
    EXPECT_EQ(gShellRecord.cdCloses, 1);
}

TEST_F(StartObject, HoldingJumpRunsTheFlyThroughAtOneKeyPerFrame) {
    build();
    gCamera.positionSpline = splineRecord(50);
    gCamera.lookAtSpline = splineRecord(50);
    frames(1); // the fade state starts
    // Taken after the first frame, so the difference below covers the three held frames alone.
    const int32_t counter = d().counter;
    raw(0, PAD_JUMP);
    frames(3);
    EXPECT_EQ(splineKey(gCamera.positionSpline), 3);
    EXPECT_EQ(splineKey(gCamera.lookAtSpline), 3);
    // Each held frame adds two, one for the frame and one for the key: 3 * 2 = 6.
    EXPECT_EQ(d().counter, counter + 6) << "a frame and a key per frame";
    raw(0, 0);
    frames(2);
    EXPECT_EQ(splineKey(gCamera.positionSpline), 3) << "the tracks stay put without the buttons";
}

struct SkipCase {
    const char* name;
    uint32_t held;
    // Goes into logic variable 2; the value 1 bars the skip.
    int32_t noSkipLogic;
    bool skips;
};
class StartSkip : public StartObject, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(StartSkip, PauseAloneSkipsToTheEnd) {
    const SkipCase& c = GetParam();
    build();
    gCamera.positionSpline = splineRecord(50);
    gCamera.lookAtSpline = splineRecord(50);
    frames(1);
    logicVariables[2] = c.noSkipLogic;
    // The buttons go into both the pressed and the held word, as on the frame in which they go
    // down.
    raw(c.held, c.held);
    frames(1);
    if (c.skips) {
        // The last of 50 keys has index 49, so both tracks jump to their end.
        EXPECT_EQ(splineKey(gCamera.positionSpline), 49);
        EXPECT_EQ(splineKey(gCamera.lookAtSpline), 49);
        // The counter jumps along with the tracks to the frame that shows the hero, which is why
        // the hero is visible at once and not after the usual wait.
        EXPECT_EQ(d().counter, kStartShowHero);
        EXPECT_FALSE(hero->flags & OBJ_HIDDEN);
    } else {
        // A bound and not an exact key, because in the case with JUMP held the fly-through may
        // still advance by its normal step.
        EXPECT_LT(splineKey(gCamera.positionSpline), 49);
        EXPECT_LT(d().counter, kStartShowHero);
        EXPECT_TRUE(hero->flags & OBJ_HIDDEN);
    }
}

// The look button does not get in the way of the skip, but JUMP does, and so does logic variable
// 2.
INSTANTIATE_TEST_SUITE_P(Held, StartSkip,
                         ::testing::Values(SkipCase{"Pause", PAD_PAUSE, 0, true},
                                           SkipCase{"PauseWithLook", PAD_PAUSE | PAD_LOOK, 0, true},
                                           SkipCase{"PauseWithJump", PAD_PAUSE | PAD_JUMP, 0, false},
                                           SkipCase{"PauseWhileSkipIsBarred", PAD_PAUSE, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartObject, ShowsTheHeroFromTheHundredthFrame) {
    build();
    // One frame short of the limit the hero is still hidden, and the next frame shows it, which
    // pins the exact frame.
    frames(kStartShowHero - 1);
    EXPECT_TRUE(hero->flags & OBJ_HIDDEN);
    frames(1);
    EXPECT_FALSE(hero->flags & OBJ_HIDDEN);
}

TEST_F(StartObject, TheCreditsFlyThroughLoops) {
    build("credits_");
    gCamera.positionSpline = splineRecord(4);
    gCamera.lookAtSpline = splineRecord(4);
    frames(1);
    raw(0, PAD_JUMP);
    // Three steps take a track of four keys from key 0 to its last, key 3, where the credits
    // rewind both the track and the counter to 0.
    frames(3);
    EXPECT_EQ(splineKey(gCamera.lookAtSpline), 0) << "rewound at the last key";
    EXPECT_EQ(d().counter, 0);
}

// Speakers -------------------------------------------------------------------------------------------

class Speaker : public HubTest {
  protected:
    Object* speaker = nullptr;
    Object* button = nullptr;
    // Channel 0 is effects, 1 music and 2 voice. The button's placement is the speaker's first
    // parameter, which links the two. Set the audio state before calling this, because the speaker
    // takes its volume and its on or off state from it at the spawn. The tests then write the
    // button's selected and canMove fields themselves, in the menu's place.
    void build(int16_t channel) {
        const uint32_t bt = type("tvbutn__", "", {}, 20);
        const uint32_t st = type("speaker_", "speaker_", {}, 20);
        const uint32_t bp = level().place(bt, 0, 0, 0);
        const uint32_t sp = level().place(st, 0, 200, 0);
        level().params(sp, ParamBlock().ptr(bp).i16(channel));
        loadOrFail();
        button = spawn(bp);
        speaker = spawn(sp);
    }
    SpeakerData& d() { return scriptData<SpeakerData>(speaker); }
    TvButtonData& b() { return scriptData<TvButtonData>(button); }
};

TEST_F(Speaker, StartsFromTheChannelsSettings) {
    gs->audio.cdVolume = 40;
    gs->audio.musicOn = 0;
    build(1);
    EXPECT_EQ(d().volume, 40);
    EXPECT_EQ(d().state, SPEAKER_OFF);
    // Channel 1 without selection shows model 2; the next test sees model 1 for channel 0 when
    // selected.
    EXPECT_EQ(speaker->model, 2);
}

TEST_F(Speaker, JumpSwitchesTheChannelOffAndOnAndTheSpeakerTurns) {
    gs->audio.sfxOn = 1;
    gs->audio.sfxVolume = 50;
    build(0);
    b().selected = 1;
    raw(PAD_JUMP);
    frames(1);
    EXPECT_EQ(d().state, SPEAKER_TURNING_OFF);
    EXPECT_EQ(gs->audio.sfxOn, 0);
    EXPECT_TRUE(gShellSave.runFlags & RUN_SOUND_CHANGED);
    // The pad keeps what was last written through later frames, so the press has to be cleared by
    // hand.
    raw(0);
    frames(30);
    EXPECT_EQ(d().state, SPEAKER_OFF);
    // Angles run to 4096 for a full turn, so 3072 is a quarter turn backwards from 0; 30 frames
    // are enough to complete it.
    EXPECT_EQ(speaker->rot.z, 3072);
    EXPECT_EQ(speaker->model, 1) << "channel 0, selected";

    raw(PAD_JUMP);
    frames(1);
    EXPECT_EQ(d().state, SPEAKER_TURNING_ON);
    EXPECT_EQ(gs->audio.sfxOn, 1);
    // The whole list is compared, so switching off and on again has made one sound in total.
    EXPECT_EQ(shellSoundIds(), std::vector<int32_t>{kSpeakerSound});
    raw(0);
    frames(30);
    EXPECT_EQ(d().state, SPEAKER_ON);
    EXPECT_EQ(speaker->rot.z, 0);
}

TEST_F(Speaker, VolumeStaysInRangeAndTicksEveryFifteenFrames) {
    gs->audio.sfxOn = 1;
    gs->audio.sfxVolume = 120;
    build(0);
    b().selected = 1;
    b().canMove = 1;
    // The stick's y is negative upwards. It stays at this value over the next frames, so each of
    // them is an adjusting frame.
    raw(0, 0, 0, -50); // stick up: louder
    frames(1);
    EXPECT_EQ(d().volume, 121);
    EXPECT_EQ(b().canMove, 0) << "the menu does not move while the volume is set";
    EXPECT_EQ(shellSoundIds().size(), 1u) << "the first adjusting frame ticks";
    frames(14);
    // The volume moves one step a frame, so 120 reaches 127 on the seventh frame and is held
    // there; without the limit it would be 135 by now.
    EXPECT_EQ(d().volume, 127);
    EXPECT_EQ(shellSoundIds().size(), 1u);
    frames(1);
    // This is the sixteenth adjusting frame, and the volume has stood at 127 since the seventh:
    // the tick follows the stick and not a change of volume.
    EXPECT_EQ(shellSoundIds().size(), 2u) << "and again 15 frames later";
    EXPECT_EQ(gs->audio.sfxVolume, 127);

    raw(0, 0, 0, 60); // down: quieter, to the floor
    // More frames than the 127 steps down to 0, so the lower limit is exercised as well.
    frames(200);
    EXPECT_EQ(d().volume, 0);
    EXPECT_EQ(gs->audio.sfxVolume, 0);
}

// The effects speaker on the real sound bank and mixer: it shows the start-up's 91, then the stick takes
// the volume it shows to 0, 64 and 127, and each time an effect is heard at the level shown (the rule
// in SoundBankRig::effectPeak), judged against the tone at full level.
class SpeakerHeard : public Speaker, protected SoundBankRig {
  protected:
    FakeBackend clock; // the bank's 10 ms guard reads it
    SysBackend* before = nullptr;
    void SetUp() override {
        Speaker::SetUp();
        before = &sysBackend();
        // The previous backend is kept and the clock installed before the sound starts. The
        // teardown goes the other way round, stopping the sound while the clock is still in place.
        sysSetBackend(&clock);
        clock.now = 1000;
        soundUp();
        ASSERT_EQ(bankLoad(bankPath.c_str()), 1);
        gs->audio.soundAvailable = 255;
        gs->audio.sfxOn = 1;
    }
    void TearDown() override {
        soundDown();
        sysSetBackend(before);
        Speaker::TearDown();
    }
    // The peak of the tone played now: at full level through the library, or as an effect.
    int32_t heard(bool effect) {
        // Silences earlier tones, so the captured peak belongs to the new one alone.
        sfxStopAll();
        // Steps past the 10 ms guard, which could otherwise hold back the same sound played again.
        clock.now += 20;
        output.startCapture();
        if (effect)
            sfxPlay(0x0805);
        else
            sndKeyOn(0x0805, 127, 64, 0);
        render(100);
        // The key-on uses pan 64, the middle, so both output channels must peak alike.
        EXPECT_EQ(peak(0), peak(1)) << "at the centre";
        return peak(0);
    }
    int32_t effectHeard() { return heard(true); }
};

TEST_F(SpeakerHeard, TheEffectsVolumeItShowsIsTheVolumeHeard) {
    gs->audio.sfxVolume = 127;
    // The reference is played straight through the library at volume 127, and the later effect
    // peaks are judged against it.
    const int32_t full = heard(false);
    // A reference too quiet would make the comparisons below meaningless, so the test stops here
    // in that case.
    ASSERT_GT(full, 7000);
    gs->audio.sfxVolume = 91; // as the start-up leaves it
    build(0);
    b().selected = 1;
    // The order moves the stick both ways: down from 91 to 0, then up to 64 and 127.
    for (int16_t target : {91, 0, 64, 127}) { // 91: the stick not moved yet
        // The volume moves one step a frame, so it lands on the target without passing it. The
        // limit of 200 frames exceeds the longest way, 127 steps.
        for (int i = 0; i < 200 && d().volume != target; ++i) {
            raw(0, 0, 0, d().volume > target ? 60 : -50);
            frames(1);
        }
        raw(0);
        frames(1);
        ASSERT_EQ(d().volume, target);
        EXPECT_EQ(gs->audio.sfxVolume, target) << "the value a save stores";
        const double want = effectPeak(full, target);
        // The margin is 3 percent plus 2, so that some room is left even where the expected peak
        // is near zero.
        EXPECT_NEAR(effectHeard(), want, want * 0.03 + 2) << "shown " << target;
    }
}

// The music speaker in the hub (level 30, whose track is 2) on the real CD stand-in and mixer. The hub
// was loaded with music off, so the level start closed the CD device, and the current track is still
// the title's (3). JUMP on the speaker's button switches music on and the hub's own track is heard at
// once; off again it is silent, on again heard.
class SpeakerMusic : public Speaker, protected SoundBankRig {
  protected:
    static constexpr uint8_t kHubLevel = 30;
    void SetUp() override {
        Speaker::SetUp();
        soundUp();
        // The two tracks get different tones, and the tests ask which track is playing as well as
        // whether there is sound.
        writeTrack(2, 300.0);
        writeTrack(3, 500.0);
        audioInit();
        mciSetDataDirectory(dir.str().c_str());
        // The shell's music calls reach the CD; its sounds are only recorded.
        ShellServices s = recordingShellServices();
        // Puts the real stop and resume calls into the recording set, so that a switch of the
        // speaker acts on the CD.
        s.cdStop = shellDefaultServices().cdStop;
        s.musicResume = shellDefaultServices().musicResume;
        forwardShell(s);
        // Must come before the audio start, which then leaves the CD closed; the assertion below
        // makes sure of that starting point.
        gs->audio.musicOn = 0;
        audioStart(bankPath.c_str());
        ASSERT_EQ(gs->audio.cdOpen, 0);
        // With track 3 as the current one, a resume that merely carried on with it would play the
        // wrong music, and the check for track 2 would fail.
        gs->audio.cdTrack = 3;
    }
    void TearDown() override {
        soundDown();
        Speaker::TearDown();
    }
    // JUMP on the selected button, then the speaker's turn.
    void pressJump() {
        raw(PAD_JUMP);
        frames(1);
        raw(0);
        frames(30);
    }
    int32_t heard() {
        output.startCapture();
        render(40);
        return peak(0);
    }
};

TEST_F(SpeakerMusic, MusicSwitchedOnInAHubLoadedWithMusicOffIsHeardAtOnce) {
    build(1);
    gs->currentLevel = kHubLevel;
    ASSERT_EQ(d().state, SPEAKER_OFF);
    b().selected = 1;
    EXPECT_EQ(heard(), 0);
    raw(PAD_JUMP);
    frames(1);
    raw(0);
    EXPECT_EQ(gs->audio.musicOn, 1);
    // Measured after a single frame, while the speaker is still turning: the sound does not wait
    // for the turn to finish.
    EXPECT_GT(heard(), 6000) << "the frame the speaker is switched on";
    EXPECT_EQ(cdPlayingTrack(), 2u) << "the hub's own track";
    frames(30);
    ASSERT_EQ(d().state, SPEAKER_ON);
    pressJump();
    ASSERT_EQ(d().state, SPEAKER_OFF);
    // Rendered outside the capture, so the fading tail is not counted in the peak measured next.
    render(20); // the stopped track fades out
    EXPECT_EQ(heard(), 0);
    pressJump();
    ASSERT_EQ(d().state, SPEAKER_ON);
    EXPECT_GT(heard(), 6000);
    EXPECT_EQ(cdPlayingTrack(), 2u);
}

TEST_F(Speaker, VoiceSpeakerSpeaksASampleLineWhenTurnedOn) {
    gs->audio.voiceOn = 0;
    build(2);
    b().selected = 1;
    raw(PAD_JUMP);
    frames(1);
    // The voice speaker answers with a spoken line through the forced-voice service, recorded here
    // as text with its number.
    EXPECT_EQ(gHubRecord.voices, std::vector<std::string>{"force 67"});
    EXPECT_EQ(gs->audio.voiceOn, 1);
    EXPECT_TRUE(gs->stateFlags & STATE_VOICE_LINE_PENDING);
}

TEST_F(Speaker, StandsStillWhileTheHubExitCodeIsSet) {
    gs->audio.sfxOn = 1;
    build(0);
    b().selected = 1;
    setHubExitCode(kHubExitQuit);
    raw(PAD_JUMP);
    frames(1);
    // The speaker was on at the spawn, and a JUMP that would normally turn it off changes nothing
    // while the code is set.
    EXPECT_EQ(d().state, SPEAKER_ON);
}

// The hub's fly-through and the box ---------------------------------------------------------------

class Intro : public HubTest {
  protected:
    Object* intro = nullptr;
    uint32_t camPlace = 0, lookPlace = 0;
    using Keys = std::vector<std::array<int16_t, 4>>;
    // A key is its length in frames followed by x, y and z. The default camera path moves from x 0
    // to 300 in steps of 100 while the look-at point stays put.
    void build(
        uint32_t flags,
        const Keys& camKeys = {{{1, 0, 0, 500}}, {{1, 100, 0, 500}}, {{1, 200, 0, 500}}, {{1, 300, 0, 500}}},
        const Keys& lookKeys = {{{1, 0, 900, 0}}, {{1, 0, 900, 0}}, {{1, 0, 900, 0}}, {{1, 0, 900, 0}}}) {
        const uint32_t it = type("intro___", "intro___", {}, 0);
        const uint32_t mt = type("path____", "", {}, 0);
        const uint32_t ip = level().place(it, 0, 0, 0);
        level().params(ip, ParamBlock().u32(flags));
        camPlace = level().place(mt, 0, 0, 0);
        lookPlace = level().place(mt, 0, 0, 0);
        level().keys(camPlace, camKeys);
        level().keys(lookPlace, lookKeys);
        // The group ties the paths to the object, in the order camera path, look-at path, object.
        level().group({camPlace, lookPlace, ip});
        loadOrFail();
        // The camera has to be ready before the spawn, because the init already places it on the
        // first key.
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        intro = spawn(ip);
    }
    IntroData& d() { return scriptData<IntroData>(intro); }
};

TEST_F(Intro, HoldsTheCameraAtThePathsStart) {
    build(0);
    EXPECT_EQ(gCamera.position.x, 0);
    EXPECT_EQ(gCamera.position.z, 500);
    EXPECT_EQ(gCamera.mode, 8);
    // Bit 0x1 is set for the length of the fly-through; the next test finds it clear at the end.
    EXPECT_TRUE(gs->gameFlags & 0x1);
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
}

TEST_F(Intro, FliesAlongThePathAndEnds) {
    build(0);
    // The underscore keeps this local from hiding the frames() method called in the loop.
    int frames_ = 0;
    while (!d().done && frames_ < 20) {
        frames(1);
        ++frames_;
    }
    EXPECT_TRUE(d().done);
    // Four keys need at least three steps from the first to the last.
    EXPECT_GE(frames_, 3) << "one key per frame";
    EXPECT_FALSE(gs->gameFlags & 0x1);
    EXPECT_EQ(gHubRecord.polls, 1);
    EXPECT_FALSE(intro->flags & OBJ_KILLED) << "kept without flag 0x1";
}

TEST_F(Intro, JumpSkipsToTheEndAndFlag1RemovesTheObject) {
    build(1);
    // A reference and not the bare pointer, because it yields null once the object is gone.
    ObjectRef ref;
    objectRefSet(&ref, intro);
    raw(0, PAD_JUMP);
    // Called directly and not through a frame, so that the object can still be read after the
    // skip. The frame stepped below then removes it.
    introProcess(intro, gs);
    EXPECT_TRUE(d().done);
    EXPECT_EQ(gCamera.position.x, 300);
    frames(1);
    EXPECT_EQ(objectRefGet(ref), nullptr) << "removed";
}

// Each frame of the fly-through shows its look-at key at the centre of the picture, with the camera
// path passing above, below and around the look-at path; so does the end a skip jumps to.
TEST_F(Intro, EachLookAtKeyLandsAtThePicturesCentre) {
    const Keys cam = {{{1, -1500, -900, 1400}}, {{1, 1300, -1100, 900}},  {{1, 1600, 1200, -300}},
                      {{1, -1200, 1500, -800}}, {{1, -300, -1600, 2200}}, {{1, 900, 700, 1500}}};
    const Keys look = {{{1, 100, 200, 0}},    {{1, 200, 100, 300}},  {{1, 0, 0, 200}},
                       {{1, -100, 100, 400}}, {{1, 150, -50, -100}}, {{1, -200, -300, 100}}};
    build(0, cam, look);
    const auto expectCentred = [](const std::array<int16_t, 4>& key, const char* when) {
        // Entry 0 is the key's length, so the position starts at entry 1.
        const ViewSpot s = viewSpot(&gCamera, SVector{key[1], key[2], key[3]});
        EXPECT_TRUE(atPictureCentre(s, 4)) << when << ": (" << s.x << ", " << s.y << ") depth " << s.depth;
    };
    expectCentred(look[0], "the start");
    // Stops at key 3 of 0 to 5, so the path is still running when the skip is tried.
    for (size_t i = 1; i < 4; ++i) {
        frames(1);
        ASSERT_FALSE(d().done);
        expectCentred(look[i], ("key " + std::to_string(i)).c_str());
    }
    raw(0, PAD_JUMP);
    introProcess(intro, gs);
    ASSERT_TRUE(d().done);
    expectCentred(look.back(), "the skip");
}

TEST_F(HubTest, BobboxMovesOnToTheHubOnPause) {
    const uint32_t t = type("bobbox__", "bobbox__", {}, 0);
    const uint32_t p = level().place(t, 0, 0, 0);
    loadOrFail();
    Object* box = spawn(p);
    EXPECT_TRUE(box->flags & OBJ_HIDDEN);
    // The hold is set up by hand, so the checks below prove that leaving for the hub releases the
    // hero.
    playerFlagsWord(hero) |= 0x1000;
    playerMovementMode(hero) = PLAYER_MODE_HELD;
    raw(PAD_PAUSE);
    frames(1);
    EXPECT_EQ(gShellRecord.levels, std::vector<std::string>{"map/map5"});
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_FALSE(playerFlagsWord(hero) & 0x1000);
}

TEST_F(HubTest, HubQuitCheckEnablesTheActiveMenuWhileNoCodeIsSet) {
    const uint32_t t = type("tvmenu__", "tvmenu__", {}, 0);
    const uint32_t p = level().place(t, 0, 0, 0);
    level().params(p, ParamBlock().ptr(0).ptr(0).ptr(0).ptr(0).i16(0).i16(0).i16(0).i16(0).i16(0));
    loadOrFail();
    Object* menu = spawn(p);
    // Cleared by hand, so the 1 read below must come from the quit check.
    scriptData<TvMenuData>(menu).active = 0;
    EXPECT_EQ(hubQuitCheck(gs), 0);
    EXPECT_EQ(scriptData<TvMenuData>(menu).active, 1);
}

} // namespace
