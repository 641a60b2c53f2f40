/*
 * Drives the title and credits scenes, the audio speakers, the hub fly-through and the step on to
 * the next map. The start object hides and holds the hero, speeds up, loops or skips the camera
 * splines, and shows him once its counter is high enough; the box object ends that hold when the
 * position spline runs out or pause is pressed. Speakers turn button presses and stick movement
 * into changes of the audio settings and flag them in gShellSave. The fly-through keeps two
 * cursors of its own and holds camera and hero while they run.
 */
#include <algorithm>
#include <cstring>

#include "game/audio/cdmusic.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/core/pad.h"
#include "game/core/input.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerstates.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/hubservices.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/gamemode.h"
#include "game/shell/hubexit.h"
#include "game/shell/savefile.h"
#include "platform/sys/crt.h"

namespace {

constexpr uint32_t kPlayerNoWallTests = 0x1000;
constexpr uint16_t kPosingContactFlags = 145;
constexpr uint32_t kGameFlagIntro = 0x1;
constexpr uint32_t kLevelFlagIntro = 0x1;
constexpr uint32_t kStateVoiceLine = STATE_VOICE_LINE_PENDING;
constexpr int32_t kSpeakerClosedYaw = 3072;
constexpr uint8_t kLogicNewGame = 0, kLogicTitleDone = 1, kLogicNoSkip = 2;

// Lets startInit apply the audio defaults only once, until frontEndReset clears it.
bool gFrontEndVisited = false;

bool themeIs(const GameState* gs, const char* name) {
    if (gs->levelHeader == nullptr) return false;
    const Addr32 theme = rd32(reinterpret_cast<const uint8_t*>(gs->levelHeader) + lvh::kTheme);
    // Compares exactly eight bytes with no terminator, so name must supply eight characters, as
    // "credits_" does.
    return theme != 0 && std::memcmp(ptr32<char>(theme, 8), name, 8) == 0;
}

// Gives null when the object has no block or when sizeof(T) bytes fail the image check, so callers
// need a fallback.
template <class T> const T* paramsOf(const Object* obj) {
    if (obj->params == 0 || !signalInImage(obj->params, sizeof(T))) return nullptr;
    return ptr32<T>(obj->params);
}

// The camera's spline record: a KeyTrack, then its cursor.
KeyTrack* splineTrack(Addr32 spline) {
    return spline != 0 ? ptr32<KeyTrack>(spline) : nullptr;
}
// The cursor lies 16 bytes into the record. Unlike splineTrack this has no test for 0, so callers
// check the spline first.
KeyCursor* splineCursor(Addr32 spline) {
    return ptr32<KeyCursor>(spline + 16);
}

// Channel 0 is effects, 1 music and 2 voice, the order used by all the speaker code. The index is
// not checked here and must be 0 to 2.
void setAudioSwitch(GameState* gs, int32_t channel, uint8_t on) {
    uint8_t* a[3] = {&gs->audio.sfxOn, &gs->audio.musicOn, &gs->audio.voiceOn};
    *a[channel] = on;
}

} // namespace

void frontEndReset() {
    gFrontEndVisited = false;
}
bool frontEndVisited() {
    return gFrontEndVisited;
}

// Start object ----------------------------------------------------------------------------------------

void startInit(Object* obj, GameState* gs) {
    // A call with OBJ_IN_CLEANUP set, or with a level running, leaves the hero, the audio and the
    // counter alone.
    if (gs->currentLevel != kNoLevel || (obj->flags & OBJ_IN_CLEANUP)) return;
    StartData& d = scriptData<StartData>(obj);
    if (const StartParams* p = paramsOf<StartParams>(obj))
        scriptSignalFlagged(gs->player, themeIs(gs, "credits_") ? p->credits : p->frontEnd);
    // Later visits skip these defaults, so settings changed at the speakers are not overwritten
    // when the title comes back.
    if (!gFrontEndVisited) {
        gFrontEndVisited = true;
        setAudioSwitch(gs, 0, 1);
        setAudioSwitch(gs, 1, 1);
        setAudioSwitch(gs, 2, 1);
        gs->audio.sfxVolume = 91;
        gs->audio.voiceVolume = 127;
        gs->saveBuffer.bytes[13] = 0;
    }
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_HIDDEN | OBJ_KEEP_ALIVE;
    // The hero stays hidden until startProcess reaches kStartShowHero. The held movement mode and
    // the missing wall tests last until bobboxProcess undoes them.
    if (Object* player = gs->player) {
        player->flags |= OBJ_HIDDEN | OBJ_KEEP_ALIVE;
        if (PlayerState* ps = playerStateOf(player)) {
            ps->setI16(pst::kInvulnerable, 0);
            ps->setI16(pst::kPowerTimer, 0);
        }
        playerFlagsWord(player) |= kPlayerNoWallTests;
        player->anim = 0;
        playerStateWord(player) = PS_IDLE;
        playerMovementMode(player) = PLAYER_MODE_HELD;
    }
    gHubServices.voiceDisable();
    d.timer = kStartTimer;
    d.counter = 0;
}

// The hero poses on the title: its idle handler runs once per loop of the animation.
static void startPose(StartData& d, Object* player, GameState* gs) {
    playerMovementMode(player) = PLAYER_MODE_HELD;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    // An unchanged frame since the last call means animAdvance did not move on, which marks the
    // end of a loop. The idle handler then runs, and frame -1 lets the advance below start over.
    if (player->frame == d.lastFrame) {
        ps->setI16(pst::kContactFlags, kPosingContactFlags);
        PadState* pad = (player->flags & kPlayerHoldFlag) ? &gs->scriptPads[0] : &gs->pads[0];
        playerStateIdle(player, gs, ps, pad);
        player->frame = -1;
    }
    playerUpdateBlink(player, gs, ps);
    // Must be noted before the advance; taken afterwards, it would equal the frame on every
    // following call and run the idle handler each time.
    d.lastFrame = uint8_t(player->frame);
    animAdvance(player, 1);
}

// Resets progress, lives, hit points, the save name and the camera style, but leaves the audio
// settings as they are.
static void startNewGame(GameState* gs) {
    gs->goldMask = 0;
    gs->silverMask = 0;
    gs->unlockWord = 0;
    gs->tallyMode = 0;
    std::memset(gs->redRemoteBits, 0, sizeof gs->redRemoteBits);
    std::memset(gs->levelProgress, 0, sizeof gs->levelProgress);
    gs->lives = kPlayerDefaultLives;
    gs->hitPoints = playerDefaultHitPoints(gs);
    gShellSave.saveResult = -1;
    gShellSave.saveName[0] = 0;
    cameraStyle = CAMERA_MODE_SEMI_AUTO;
}

void startProcess(Object* obj, GameState* gs) {
    if (gs->currentLevel != kNoLevel) return;
    StartData& d = scriptData<StartData>(obj);
    const bool credits = themeIs(gs, "credits_");
    // The credits skip the quit check. Elsewhere a non-zero result ends the call before the
    // counter, the pose or the camera is touched.
    if (!credits && hubQuitCheck(gs) != 0) return;
    d.counter += 1;
    Object* player = gs->player;
    if (logicVariables[kLogicTitleDone] == 0 && player != nullptr) startPose(d, player, gs);
    // The variable is not cleared here, so the reset repeats on each call for as long as it is
    // non-zero.
    if (logicVariables[kLogicNewGame] != 0) startNewGame(gs);
    CameraState* cam = gs->camera;
    if (cam != nullptr && cam->positionSpline != 0 && cam->lookAtSpline != 0) {
        // State 1 is the normal running state, entered from 0 and acted on in the same call. From
        // 2 upwards the music fade runs first, and button handling waits until it is over.
        if (d.fadeState == 0) {
            d.fadeState = 1;
        } else if (d.fadeState >= 2) {
            if (gs->audio.cdVolume > 0) {
                cdSetVolume(gs->audio.cdVolume - 1);
            } else {
                // The music volume of the save record last written or read.
                const int32_t saved = std::min<int32_t>(gs->saveBuffer.bytes[kSaveMusicVolumeByte], 127);
                // The music is paused before its volume goes back up, so the jump to the saved
                // level is not heard. The saved byte can hold up to 255 and is therefore capped at
                // 127.
                musicPause();
                cdSetVolume(saved);
                d.fadeState = 1;
            }
        }
        if (d.fadeState == 1) {
            const uint32_t held = gs->rawPads[0].held;
            // While a skip button is held both splines get an extra step and the counter rises by
            // 2 a call instead of 1, which keeps the hero's appearance in step with the faster
            // camera.
            if (held & kStartSkipButtons) {
                cameraSplineStep(cam->positionSpline, nullptr);
                cameraSplineStep(cam->lookAtSpline, nullptr);
                d.counter += 1;
            }
            KeyTrack* look = splineTrack(cam->lookAtSpline);
            if (credits) {
                // The credits loop: when the look-at track ends, both tracks rewind together so
                // that they stay paired.
                if (keyCursorAtEnd(look, splineCursor(cam->lookAtSpline)) == 1) {
                    keyTrackRewindA(splineTrack(cam->positionSpline), splineCursor(cam->positionSpline));
                    keyTrackRewindA(look, splineCursor(cam->lookAtSpline));
                    d.counter = 0;
                }
            } else if ((held & ~uint32_t(PAD_LOOK)) == PAD_PAUSE && logicVariables[kLogicNoSkip] == 0) {
                // Needs pause as the only button held, apart from the PAD_LOOK bits, and
                // kLogicNoSkip at zero. Both tracks jump to their last key.
                keyTrackToLast(splineTrack(cam->positionSpline), splineCursor(cam->positionSpline));
                keyTrackToLast(look, splineCursor(cam->lookAtSpline));
                // Reaches the threshold at once, so the test at the end of this same call already
                // shows the hero.
                d.counter = kStartShowHero;
            }
        }
    }
    if (d.counter >= kStartShowHero && player != nullptr) player->flags &= ~OBJ_HIDDEN;
}

// Speakers --------------------------------------------------------------------------------------------

namespace {

int16_t channelVolume(const GameState* gs, int32_t channel) {
    const int32_t v[3] = {gs->audio.sfxVolume, gs->audio.cdVolume, gs->audio.voiceVolume};
    return int16_t(v[channel]);
}
uint8_t channelOn(const GameState* gs, int32_t channel) {
    const uint8_t v[3] = {gs->audio.sfxOn, gs->audio.musicOn, gs->audio.voiceOn};
    return v[channel];
}

// A missing block or a channel outside 0 to 2 falls back to 0, the effects channel; a value of 3,
// for example, gives 0.
int32_t speakerChannel(const Object* obj) {
    const SpeakerParams* p = paramsOf<SpeakerParams>(obj);
    return p != nullptr && p->channel >= 0 && p->channel <= 2 ? p->channel : 0;
}

// The speaker's button while it is present: live and not closing. A button whose menu a signal closed
// lingers, still selected, until it leaves the view; it no longer selects its speaker, so that a JUMP
// meant for another speaker's button does not switch this one's channel too.
Object* speakerButton(const Object* obj) {
    const SpeakerParams* p = paramsOf<SpeakerParams>(obj);
    if (p == nullptr || p->button == 0 || !signalInImage(p->button, sizeof(Placement))) return nullptr;
    const Addr32 live = ptr32<Placement>(p->button)->liveObject();
    if (live == 0) return nullptr;
    Object* button = ptr32<Object>(live);
    return scriptData<TvButtonData>(button).state == TVBUTN_CLOSING ? nullptr : button;
}

// The speaker's key animation shows its volume.
void speakerShowVolume(Object* obj, const SpeakerData& d) {
    // d is const, so the cursors, which seeking changes, are fetched again from the object;
    // callers pass this same object's data as d.
    KeyCursor* k = scriptData<SpeakerData>(obj).keys;
    // Maps volume 0 to 127 onto key time 0 to 256: 0 gives 0, 64 gives 129 and 127 gives 256.
    objectSeekKeys(obj, d.volume * 256 / 127, &k[0], &k[1], &k[2]);
    objectEvalKeys(obj, &k[0], &k[1], &k[2], 0);
}

} // namespace

void speakerInit(Object* obj, GameState* gs) {
    if (obj->flags & OBJ_IN_CLEANUP) return;
    SpeakerData& d = scriptData<SpeakerData>(obj);
    const int32_t channel = speakerChannel(obj);
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_NOT_KEY_DRIVEN;
    // Each channel owns two models, the odd one for a selected button: channel 1 uses 2 and 3.
    // Init starts with the unselected one.
    obj->model = int16_t(channel * 2);
    // The cursors must be reset before speakerShowVolume seeks with them at the end of init.
    keyCursorsReset(obj, &d.keys[0], &d.keys[1], &d.keys[2]);
    d.volume = int16_t(std::clamp<int32_t>(channelVolume(gs, channel), 0, 127));
    d.state = channelOn(gs, channel) ? SPEAKER_ON : SPEAKER_OFF;
    if (channel == 2 && d.state == SPEAKER_ON) gHubServices.voiceEnable();
    speakerShowVolume(obj, d);
}

// Acts only in the two settled states, so a press while the speaker is still turning is ignored.
static void speakerSwitch(SpeakerData& d, int32_t channel, GameState* gs) {
    if (d.state == SPEAKER_OFF) {
        d.state = SPEAKER_TURNING_ON;
        setAudioSwitch(gs, channel, 1);
        if (channel == 0) {
            shellServices().playSound(kSpeakerSound, 127, 64, 0);
        } else if (channel == 1) {
            shellServices().musicResume();
        } else {
            gs->stateFlags |= kStateVoiceLine;
            gHubServices.voiceEnable();
            if (shellServices().voiceState() != 3) gHubServices.voiceForce(kSpeakerVoiceCategory);
        }
    } else if (d.state == SPEAKER_ON) {
        d.state = SPEAKER_TURNING_OFF;
        if (channel == 0) {
            sfxStopAll();
            setAudioSwitch(gs, 0, 0);
        } else if (channel == 1) {
            musicPause();
            setAudioSwitch(gs, 1, 0);
        } else {
            // The voice switch is not cleared here, unlike the other two channels. speakerProcess
            // does it once the speaker is off and voiceState is no longer 3.
            gHubServices.voiceDisable();
        }
    }
}

// Moves the volume one step per call while the stick is off centre, and returns whether it was.
static bool speakerAdjust(Object* obj, SpeakerData& d, int32_t channel, Object* button, GameState* gs) {
    const int32_t y = gs->rawPads[0].y;
    if (y == 0) {
        if (channel == 0) d.tickCount = 0;
        return false;
    }
    // A positive y lowers the volume: at 64, y of 30 gives 63. The size of y does not matter, only
    // its sign.
    d.volume = int16_t(d.volume + (y >= 1 ? -1 : 1));
    // Stops the button from moving while the same stick sets the volume.
    scriptData<TvButtonData>(button).canMove = 0;
    const bool first = d.tickCount == 0;
    d.tickCount = int16_t(d.tickCount + 1);
    // At either end the value stays put, so speakerProcess sees no volume change and does not set
    // the changed flag.
    d.volume = int16_t(std::clamp<int32_t>(d.volume, 0, 127));
    if (channel == 0) {
        sndSetMasterVolume(uint32_t(d.volume)); // the effects volume setting, which the bank plays at
        if (first) shellServices().playSound(kSpeakerSound, 127, 64, 0);
        // Restarting at 0 makes the next call count as the first again, so a held stick repeats
        // the sound every kSpeakerTickFrames calls. Centring the stick also resets the count, so a
        // new push sounds at once.
        if (d.tickCount >= kSpeakerTickFrames) d.tickCount = 0;
    } else if (channel == 1) {
        cdSetVolume(d.volume);
        gs->audio.cdVolume = d.volume;
    } else {
        gs->audio.voiceVolume = d.volume;
        if (shellServices().voiceState() != 3) gHubServices.voiceForce(kSpeakerVoiceCategory);
    }
    speakerShowVolume(obj, d);
    return true;
}

void speakerProcess(Object* obj, GameState* gs) {
    if (getHubExitCode() != 0) return;
    SpeakerData& d = scriptData<SpeakerData>(obj);
    const int32_t channel = speakerChannel(obj);
    // State and volume are kept from before the update, so that the end of the call can tell
    // whether the settings changed.
    const int32_t before = d.state;
    const int16_t volumeBefore = d.volume;
    int32_t yaw = obj->rot.z;
    switch (d.state) {
    case SPEAKER_OFF: yaw = kSpeakerClosedYaw; break;
    case SPEAKER_ON: yaw = 0; break;
    case SPEAKER_TURNING_OFF:
        yaw -= kSpeakerTurn;
        if (yaw <= kSpeakerClosedYaw) {
            yaw = kSpeakerClosedYaw;
            d.state = SPEAKER_OFF;
        }
        break;
    default:
        yaw += kSpeakerTurn;
        // Opening climbs from the closed yaw 3072 to 4096, a full turn, which is stored as 0.
        if (yaw >= 4096) {
            yaw = 0;
            d.state = SPEAKER_ON;
        }
        break;
    }
    obj->rot.z = int16_t(yaw);
    // Input comes after the turn step, so a press now starts to turn the speaker on the next call.
    // With no button present the model stays as it was and input is ignored.
    if (Object* button = speakerButton(obj)) {
        const TvButtonData& b = scriptData<TvButtonData>(button);
        obj->model = int16_t(channel * 2 + b.selected);
        if (b.selected) {
            if (gs->rawPads[0].pressed & PAD_JUMP) {
                speakerSwitch(d, channel, gs);
            } else if (d.state == SPEAKER_ON) {
                speakerAdjust(obj, d, channel, button, gs);
            }
        }
    }
    // Finishes what speakerSwitch left open for the voice channel, and is tested again on each
    // call until voiceState leaves 3.
    if (channel == 2 && d.state == SPEAKER_OFF && shellServices().voiceState() != 3) {
        gs->stateFlags &= ~kStateVoiceLine;
        setAudioSwitch(gs, 2, 0);
    }
    // Reaching the end of a turn is not a new change, because the press that began it has already
    // set the flag.
    const bool settled = (before == SPEAKER_TURNING_OFF && d.state == SPEAKER_OFF) ||
                         (before == SPEAKER_TURNING_ON && d.state == SPEAKER_ON);
    if ((d.state != before && !settled) || d.volume != volumeBefore) gShellSave.runFlags |= RUN_SOUND_CHANGED;
}

// Hub fly-through -------------------------------------------------------------------------------------

namespace {

// The position track of a group member's key set (member 0 the camera path, 1 the look-at path).
const KeyTrack* introPath(const Object* obj, uint32_t member) {
    const Placement* p = obj->placement;
    // The group is a 32-bit count followed by that many 32-bit placement addresses, so member 1 is
    // read at offset 8.
    if (p == nullptr || p->group() == 0 || !signalInImage(p->group(), 4)) return nullptr;
    const uint32_t n = rd32(ptr32<uint8_t>(p->group(), 4));
    // Both paths are needed, hence at least two members. The whole table must pass the image
    // check, 12 bytes for a count of 2.
    if (n < 2 || !signalInImage(p->group(), 4 + 4 * n)) return nullptr;
    const Addr32 m = rd32(ptr32<uint8_t>(p->group() + 4 + 4 * member, 4));
    if (m == 0) return nullptr;
    const Addr32 ks = ptr32<Placement>(m)->keySet();
    if (ks == 0) return nullptr;
    const KeyTrack* t = ptr32<KeySet>(ks)->track(kKeySetPosition);
    // A track without keys counts as missing, so callers can read a first point from whatever they
    // get.
    return t != nullptr && t->count() > 0 ? t : nullptr;
}

SVector keyPoint(const int16_t* v) {
    return SVector{v[0], v[1], v[2]};
}

} // namespace

void introInit(Object* obj, GameState* gs) {
    const KeyTrack* camPath = introPath(obj, 0);
    const KeyTrack* lookPath = introPath(obj, 1);
    // With either path missing nothing is set up, and introProcess returns at the same test, so
    // the hero is not held.
    if (camPath == nullptr || lookPath == nullptr) return;
    IntroData& d = scriptData<IntroData>(obj);
    obj->flags |= OBJ_HIDDEN | OBJ_KEEP_ALIVE;
    if (gs->player != nullptr) gs->player->flags |= OBJ_KEEP_ALIVE | kPlayerHoldFlag;
    // Both cursors start at the first key and the camera is placed there at once, ahead of the
    // first introProcess call.
    const int16_t* c = keyTrackRewindA(camPath, &d.camera);
    const int16_t* l = keyTrackRewindA(lookPath, &d.lookAt);
    if (CameraState* cam = gs->camera) {
        cam->position = keyPoint(c);
        cameraLookAtPoint(cam, keyPoint(l));
        cameraSetMode(cam, CAMERA_MODE_HELD);
    }
    gs->gameFlags |= kGameFlagIntro;
}

void introProcess(Object* obj, GameState* gs) {
    const KeyTrack* camPath = introPath(obj, 0);
    const KeyTrack* lookPath = introPath(obj, 1);
    if (camPath == nullptr || lookPath == nullptr) return;
    IntroData& d = scriptData<IntroData>(obj);
    if (Object* player = gs->player) {
        // Repeated before the done test, so the hero stays held and turned for as long as this
        // object runs, even after the flight. The yaw is an eighth of a 4096 turn, backwards.
        player->rot.z = -512;
        player->flags |= kPlayerHoldFlag;
    }
    if (d.done) return;
    // The joysticks are read here, before the held buttons are looked at.
    gHubServices.readJoysticks(gs);
    const uint32_t held = gs->rawPads[0].held;
    const bool skipped = (held & (PAD_JUMP | PAD_MENU)) != 0;
    // A skip and a finished track both give null and so share the ending below.
    const int16_t* c = skipped ? nullptr : keyTrackForward(camPath, &d.camera);
    CameraState* cam = gs->camera;
    if (c != nullptr) {
        const SVector at = keyPoint(c);
        const int16_t* l = keyTrackForward(lookPath, &d.lookAt);
        gs->gameFlags |= kGameFlagIntro;
        if (cam != nullptr) {
            cam->position = at;
            if (l != nullptr) cameraLookAtPoint(cam, keyPoint(l));
            cameraSetMode(cam, CAMERA_MODE_HELD);
        }
        return;
    }
    // Only a skip has to jump to the last keys; a path that ran out leaves the camera where its
    // last step put it.
    if (skipped && cam != nullptr) {
        cam->position = keyPoint(keyTrackToLast(camPath, &d.camera));
        cameraLookAtPoint(cam, keyPoint(keyTrackToLast(lookPath, &d.lookAt)));
    }
    d.done = 1;
    if (gs->levelHeader != nullptr) {
        uint8_t* header = reinterpret_cast<uint8_t*>(gs->levelHeader);
        // Clears the bit in the loaded level header itself, not in a copy.
        wr32(header + lvh::kLevelFlags, rd32(header + lvh::kLevelFlags) & ~kLevelFlagIntro);
    }
    gs->gameFlags &= ~kGameFlagIntro;
    const IntroParams* p = paramsOf<IntroParams>(obj);
    if (p != nullptr && (p->flags & 0x1)) {
        // With parameter bit 0 set the object removes itself. Otherwise it stays, and only the
        // hold at the top of this function goes on.
        obj->flags &= ~OBJ_KEEP_ALIVE;
        objectKillUnlessDead(obj);
    }
    // Draws one or two random numbers, depending on the first one's lowest bit, purely to move the
    // generator on.
    if ((crt::rand() & 1) == 0) crt::rand();
    gHubServices.inputPoll(gs);
}

// The box that moves on to the hub --------------------------------------------------------------------

void bobboxInit(Object* obj, GameState*) {
    obj->flags |= OBJ_HIDDEN | OBJ_KEEP_ALIVE;
}

void bobboxProcess(Object*, GameState* gs) {
    const CameraState* cam = gs->camera;
    const bool skip = (gs->rawPads[0].pressed & PAD_PAUSE) != 0;
    // Waits only while a cinematic camera is following a position spline. In another mode, or
    // without a spline, the move to the next map comes at once.
    if (!skip && cam != nullptr && cam->mode == CAMERA_MODE_CINEMATIC && cam->positionSpline != 0) {
        const KeyTrack* t = splineTrack(cam->positionSpline);
        if (keyCursorAtEnd(t, ptr32<KeyCursor>(cam->positionSpline + 16)) != 1) return;
    }
    // Gives back the movement and wall tests that startInit took away, before the level changes.
    if (Object* player = gs->player) {
        playerMovementMode(player) = PLAYER_MODE_NORMAL;
        playerFlagsWord(player) &= ~kPlayerNoWallTests;
    }
    shellServices().setNextLevel("map", "map5", gs);
}

// The start handlers are listed under both themes and tell them apart with themeIs.
const ObjectScript kFrontEndRows[] = {
    {"start___", "map_____", startInit, startProcess, nullptr},
    {"start___", "credits_", startInit, startProcess, nullptr},
    {"speaker_", "map_____", speakerInit, speakerProcess, nullptr},
    {"intro___", "map_____", introInit, introProcess, objectNullHandler},
    {"bobbox__", "map_____", bobboxInit, bobboxProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
