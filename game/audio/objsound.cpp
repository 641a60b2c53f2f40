/*
 * Turns the event records of an object's definition, and the frames of its animation, into
 * positioned sounds. soundRunAnimEvents walks the records and picks a handler by the low four bits
 * of the first byte; the handlers keep their state between passes in the object itself (flag bits,
 * counters, script words, voice handles), and their delays count passes, not time. Starts go
 * through soundPlayAt and moves through soundUpdateAt; both get volume and pan from
 * soundPlacementAt and return 0 for a source out of earshot. soundPlayFrameSounds starts its
 * sounds directly, without handlers or cooldown, and soundRunCommand forwards two music commands.
 */
#include "game/audio/objsound.h"

#include <algorithm>

#include "game/audio/cdmusic.h"
#include "game/audio/sound.h"
#include "game/camera/camera.h"
#include "game/camera/cameramath.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/object.h"
#include "platform/sys/crt.h"

namespace {

// Bits of an object's second flag word that the sound events read and write.
enum SoundFlags2 : uint32_t {
    SND_TRIGGER_A = 0x200,
    SND_TRIGGER_B = 0x400,
    SND_TRIGGER_C = 0x800,
    SND_LOOP_MAY_START = 0x1000,
    SND_AMBIENT_PLAYING = 0x2000,
    SND_AMBIENT_ALLOWED = 0x4000,
    SND_UPDATE_PHASE = 0x8000,
    SND_LOOP_PLAYING = 0x10000,
    // Set once the start delay has been loaded, so that it is loaded once per start and not again
    // on each pass.
    SND_LOOP_ARMED = 0x20000,
    SND_SET_SELECTOR = 0x40000,
    SND_TRIGGER_D = 0x100000,
    SND_TRIGGER_E = 0x400000,
};

constexpr int16_t kOneShotCooldown = 4;
constexpr uint32_t kSoundEventSlots = 4;
constexpr int32_t kFadeStep = 2;
constexpr int32_t kBusyChannel = 16;

// Script words of the loop types (3, 6): the loop's handle (the word the removal stops) and its start
// delay; of type 9: the fade volume and the fade flag.
uint32_t& loopHandle(Object* o) {
    return o->script[0];
}
uint32_t& loopDelay(Object* o) {
    return o->script[1];
}
int32_t& fadeVolume(Object* o) {
    // The same 32-bit word accessed as signed, which C++ allows for the signed and unsigned forms
    // of one type.
    return reinterpret_cast<int32_t&>(o->script[2]);
}
int32_t& fadeFlag(Object* o) {
    return reinterpret_cast<int32_t&>(o->script[3]);
}

// x - v + 1 .. x + v; v = 0 is no variation.
int32_t vary(int32_t x, int32_t v) {
    // The test for 0 also keeps the modulo from dividing by 0. With x = 100 and v = 10 the result
    // is 91..110.
    return v == 0 ? x : x + v - crt::rand() % (2 * v);
}

// True on every other call per object: the update phase bit toggles.
bool updatePhase(Object* o) {
    if (o->flags2 & SND_UPDATE_PHASE) {
        o->flags2 &= ~SND_UPDATE_PHASE;
        return true;
    }
    o->flags2 |= SND_UPDATE_PHASE;
    return false;
}

// The fields of a record, at byte offsets that depend on its type.
struct EventValues {
    uint16_t id, range;
    int32_t volume, volumeVar;
    int32_t pitch, pitchVar;
    int32_t repeat, repeatVar;
    uint8_t startDelay; // the loop types' only
};

EventValues plainRecord(const uint8_t* r) {
    return {rd16(r + 2),  rd16(r + 4),  r[6],         r[7], int16_t(rd16(r + 8)),
            rd16(r + 10), rd16(r + 12), rd16(r + 14), 0};
}

// Type 3, and type 6's set s.
EventValues loopRecord(const uint8_t* r, uint32_t type, uint32_t s) {
    if (type == 3) return {rd16(r + 2), rd16(r + 4), r[6], 0, int16_t(rd16(r + 8)), 0, 0, 0, r[7]};
    // Type 6 interleaves its two sets field by field: ids at 2 and 4, ranges at 6 and 8, volumes
    // at 10 and 11, start delays at 12 and 13, pitches at 14 and 16, 18 bytes in all.
    return {rd16(r + 2 + 2 * s),
            rd16(r + 6 + 2 * s),
            r[10 + s],
            0,
            int16_t(rd16(r + 14 + 2 * s)),
            0,
            0,
            0,
            r[12 + s]};
}

// The trigger is consumed before playing, so a source out of earshot loses its sound instead of
// playing it late. The cooldown set here does not stop the records still to come in this pass; it
// holds back the following ones.
void oneShot(Object* o, const uint8_t* r, uint32_t bit) {
    if (!(o->flags2 & bit)) return;
    o->flags2 &= ~bit;
    o->soundCooldown = kOneShotCooldown;
    const EventValues e = plainRecord(r);
    const int32_t volume = vary(e.volume, e.volumeVar);
    const int32_t pitch = vary(e.pitch, e.pitchVar);
    soundPlayAt(o, e.id, pitch, volume, e.range);
}

void soundEvOneShotA(Object* o, const uint8_t* r) {
    oneShot(o, r, SND_TRIGGER_A);
}
void soundEvOneShotB(Object* o, const uint8_t* r) {
    oneShot(o, r, SND_TRIGGER_B);
}
void soundEvOneShotC(Object* o, const uint8_t* r) {
    oneShot(o, r, SND_TRIGGER_E);
}
void soundEvOneShotD(Object* o, const uint8_t* r) {
    oneShot(o, r, SND_TRIGGER_D);
}

void loopEvent(Object* o, const uint8_t* r, uint32_t type) {
    const uint32_t set = (type == 6 && (o->flags2 & SND_SET_SELECTOR)) ? 1 : 0;
    if (o->flags2 & SND_LOOP_PLAYING) {
        if (!sfxVoicePlayingAlt(loopHandle(o))) {
            // Clearing the armed bit as well makes the next pass load the start delay afresh
            // before another start.
            o->flags2 &= ~(SND_LOOP_PLAYING | SND_LOOP_ARMED);
        } else if (updatePhase(o)) {
            const EventValues e = loopRecord(r, type, set);
            if (!soundUpdateAt(o, loopHandle(o), e.pitch, e.volume, e.range)) {
                sfxStopVoice(loopHandle(o));
                o->flags2 &= ~(SND_LOOP_PLAYING | SND_LOOP_ARMED);
            }
        }
        return;
    }
    if (!(o->flags2 & SND_LOOP_ARMED)) {
        o->flags2 |= SND_LOOP_ARMED;
        loopDelay(o) = loopRecord(r, type, set).startDelay;
    }
    if (!(o->flags2 & SND_LOOP_MAY_START)) return;
    // The delay runs down only while the loop may start. A delay of 3 lets three such passes go by
    // and the fourth starts the voice.
    if (loopDelay(o) != 0) {
        --loopDelay(o);
        return;
    }
    const EventValues e = loopRecord(r, type, set);
    loopHandle(o) = soundPlayAt(o, e.id, e.pitch, e.volume, e.range);
    // A failed start changes no flags, so the next pass tries again at once with the same set.
    // Success uses up the permission to start, and for type 6 flips the selector so that the next
    // start takes the other set.
    if (loopHandle(o) != 0) {
        o->flags2 = (o->flags2 | SND_LOOP_PLAYING) & ~SND_LOOP_MAY_START;
        if (type == 6) o->flags2 ^= SND_SET_SELECTOR;
    }
}

void soundEvLoop(Object* o, const uint8_t* r) {
    loopEvent(o, r, 3);
}
void soundEvLoopAlt(Object* o, const uint8_t* r) {
    loopEvent(o, r, 6);
}

// Types 4 and 7 let one delay pass before their first sound, while type 5 plays on its first pass.
// The delay is loaded as a sound starts and runs down while it plays; if it reaches 0 first, the
// next start waits for the voice to end.
void ambientEvent(Object* o, const uint8_t* r, uint32_t type) {
    EventValues e = plainRecord(r);
    if (type == 7) {
        // The type 7 record has seven ids at bytes 2..15 and its other values from byte 18 on. The
        // id is left 0 here because one of the seven is drawn at each start.
        e = {0, rd16(r + 18), r[20], r[21], int16_t(rd16(r + 22)), rd16(r + 24), rd16(r + 26), rd16(r + 28),
             0};
    }
    if (o->flags2 & SND_AMBIENT_PLAYING) {
        if (!sfxVoicePlayingAlt(o->loopSound)) {
            o->flags2 &= ~SND_AMBIENT_PLAYING;
        } else if (updatePhase(o) &&
                   !soundUpdateAt(o, o->loopSound, o->soundPitch, o->soundVolume, e.range)) {
            o->flags2 &= ~SND_AMBIENT_PLAYING;
            sfxStopVoice(o->loopSound);
            o->loopSound = 0;
        }
    }
    if (o->soundDelay != 0) {
        --o->soundDelay;
        return;
    }
    if (sfxVoicePlayingAlt(o->loopSound)) return;
    if (type == 5 || (o->flags2 & SND_AMBIENT_ALLOWED)) {
        o->soundVolume = int16_t(vary(e.volume, e.volumeVar));
        o->soundPitch = int16_t(vary(e.pitch, e.pitchVar));
        const uint16_t id = type == 7 ? rd16(r + 2 + 2 * (crt::rand() % 7)) : e.id;
        o->loopSound = soundPlayAt(o, id, o->soundPitch, o->soundVolume, e.range);
        // Out of earshot the delay stays 0, so each pass tries again with newly drawn values until
        // the source is heard.
        if (o->loopSound == 0) return;
        o->flags2 |= SND_AMBIENT_PLAYING;
    } else {
        o->flags2 |= SND_AMBIENT_ALLOWED;
    }
    o->soundDelay = uint16_t(vary(e.repeat, e.repeatVar));
}

void soundEvAmbientA(Object* o, const uint8_t* r) {
    ambientEvent(o, r, 4);
}
void soundEvAmbientB(Object* o, const uint8_t* r) {
    ambientEvent(o, r, 5);
}
void soundEvAmbientC(Object* o, const uint8_t* r) {
    ambientEvent(o, r, 7);
}

void stopFaded(Object* o) {
    o->flags2 &= ~SND_AMBIENT_PLAYING;
    fadeVolume(o) = 1;
    fadeFlag(o) = 1;
    sfxStopVoice(o->loopSound);
    o->loopSound = 0;
}

void soundEvAmbientD(Object* o, const uint8_t* r) {
    const EventValues e = plainRecord(r);
    if (!(o->flags2 & SND_AMBIENT_ALLOWED)) {
        o->flags2 |= SND_AMBIENT_ALLOWED;
        // The fade begins at 1, not 0, because soundPlacementAt takes a volume of 0 as unheard and
        // no voice would start.
        fadeVolume(o) = 1;
        fadeFlag(o) = 1;
        const int32_t delay = vary(e.repeat, e.repeatVar);
        o->soundDelay = uint16_t(delay);
        o->soundCooldown = int16_t(delay);
        o->soundVolume = int16_t(vary(e.volume, e.volumeVar));
        o->soundPitch = int16_t(vary(e.pitch, e.pitchVar));
        return;
    }
    if (o->flags2 & SND_AMBIENT_PLAYING) {
        if (fadeFlag(o) == 1) {
            fadeVolume(o) += kFadeStep;
            if (fadeVolume(o) >= o->soundVolume) {
                fadeVolume(o) = o->soundVolume;
                fadeFlag(o) = 0;
            }
        }
        if (soundChannelBusy(kBusyChannel) == 0) {
            stopFaded(o);
        } else if (updatePhase(o) && !soundUpdateAt(o, o->loopSound, o->soundPitch, fadeVolume(o), e.range)) {
            stopFaded(o);
        }
        return;
    }
    if (soundChannelBusy(kBusyChannel) == 0) return;
    o->soundCooldown = int16_t(o->soundCooldown - 1);
    if (o->soundCooldown != 0) return;
    o->loopSound = soundPlayAt(o, e.id, o->soundPitch, fadeVolume(o), e.range);
    if (o->loopSound != 0)
        o->flags2 |= SND_AMBIENT_PLAYING;
    else
        o->soundCooldown = int16_t(o->soundDelay);
}

void soundEvNone(Object*, const uint8_t*) {}

using SoundEventHandler = void (*)(Object* o, const uint8_t* record);
// Sixteen entries, one for each value of the masked type, so that no record can index past the
// table; types 10 to 15 do nothing.
constexpr SoundEventHandler SoundEventHandlerTable[16] = {
    soundEvOneShotA, soundEvOneShotB, soundEvOneShotC, soundEvLoop,     soundEvAmbientA, soundEvAmbientB,
    soundEvLoopAlt,  soundEvAmbientC, soundEvOneShotD, soundEvAmbientD, soundEvNone,     soundEvNone,
    soundEvNone,     soundEvNone,     soundEvNone,     soundEvNone,
};

bool levelSoundsMuted() {
    return gGameState == nullptr || (gGameState->gameFlags & GAME_MUTE_LEVEL_SOUNDS);
}

} // namespace

// Each size ends just after the last field read: 14 + 2 for the plain record, 16 + 2 for the
// second pitch of type 6, 28 + 2 for type 7. A field added to a record must be counted here too,
// as the record is fetched with this size.
uint32_t soundEventRecordBytes(uint8_t typeByte) {
    switch (typeByte & 15) {
    case 6:
        return 18;
    case 7:
        return 30;
    default:
        return 16;
    }
}

uint32_t frameSoundBlockBytes(uint8_t count) {
    return 4 + 6u * count;
}

SoundPlacement soundPlacementAt(const Object* obj, int32_t volume, int32_t range) {
    const GameState* gs = gGameState;
    if (volume == 0 || obj == nullptr || gs == nullptr || gs->camera == nullptr) return {};
    const CameraState* camera = gs->camera;
    SVector listener{};
    int32_t r = range;
    if (camera->mode == CAMERA_MODE_CINEMATIC && (gs->gameFlags & GAME_SCRIPTED_INPUT)) {
        listener = camera->position;
        r = 2 * range;
    } else if (gs->player != nullptr) {
        listener = gs->player->pos;
    } else {
        return {};
    }
    const int32_t dx = obj->pos.x - listener.x, dy = obj->pos.y - listener.y, dz = obj->pos.z - listener.z;
    // Summed in 64 bits: squared distances across the whole 16-bit world do not overflow.
    const auto d = int32_t(isqrt64(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy + int64_t(dz) * dz)));
    if (d > r) return {};
    // The bearing in the camera's frame, where its heading is measured: on a wall or a ceiling the orbit
    // is tilted by the up matrix (unless the wall view is on), so the level's directions are turned
    // into it first. A source the picture shows on the right is then heard on the right.
    int16_t bearing[3];
    anglesToPointUp(camera, bearing, listener, obj->pos);
    // Angles are 4096 to a turn. The 8192 is two whole turns, which the mask removes again; it
    // only keeps the difference from going negative.
    const int32_t rel = (camera->rotation[2] - bearing[2] + 8192) & 4095;
    // A range shorter than the volume would divide by 0: the divisor is at least 1.
    const int32_t v = std::min((r - d) / std::max(r / volume, 1), 127);

    const int32_t q = rel >> 10, f = rel & 1023;
    struct Quadrant {
        int32_t panBase, panSign, changeBase, changeSign;
    };
    // pan = base + sign x (f >> 4); change = base + sign x (f >> 6).
    static constexpr Quadrant kQuadrants[4] = {
        {63, -1, -15, 1}, {0, 1, 0, 1}, {64, 1, 15, -1}, {127, -1, 0, -1}};
    // For rel = 1536, q is 1 and f is 512, so the pan is 0 + 32 and the pitch change 0 + 8. The
    // quadrants join without a jump in pitch change, and with a step of at most 1 in pan.
    const Quadrant& k = kQuadrants[q];
    int32_t p = k.panBase + k.panSign * (f >> 4);
    const int32_t change = k.changeBase + k.changeSign * (f >> 6);

    // Near the listener the pan is pulled toward the centre.
    const int32_t t = r > 0 ? d * 256 / r : 0;
    p = p < 64 ? 63 - (((63 - p) * t) >> 8) : 64 + (((p - 64) * t) >> 8);
    return {true, v, p, change};
}

uint32_t soundPlayAt(Object* obj, int32_t id, int32_t pitch, int32_t volume, int32_t range) {
    const SoundPlacement s = soundPlacementAt(obj, volume, range);
    if (!s.heard) return 0;
    return sfxPlayEx(id, s.volume, s.pan, int16_t(pitch + s.pitchChange));
}

// Only volume and pan follow the source; the pitch stays as it was when the voice started. The
// handlers take a 0 as the sign to stop the voice.
int32_t soundUpdateAt(Object* obj, uint32_t handle, int32_t, int32_t volume, int32_t range) {
    const SoundPlacement s = soundPlacementAt(obj, volume, range);
    if (!s.heard) return 0;
    return sfxSetVoice(handle, s.volume, s.pan);
}

void soundRunAnimEvents(Object* obj) {
    if (obj == nullptr || levelSoundsMuted()) return;
    const Addr32 list = obj->def != nullptr ? obj->def->soundEvents() : 0;
    // Handlers run only at cooldown 0. After a one-shot sets it to 4, the next four calls just
    // count down and the fifth runs the records again; playing loops are not moved meanwhile.
    if (obj->soundCooldown == 0 && list != 0) {
        for (uint32_t i = 0; i < kSoundEventSlots; ++i) {
            const Addr32 record = ptr32<uint32_t>(list + 4 * i)[0];
            if (record == 0) break;
            const uint8_t* r = ptr32<uint8_t>(record, soundEventRecordBytes(ptr32<uint8_t>(record)[0]));
            SoundEventHandlerTable[r[0] & 15](obj, r);
        }
        return;
    }
    obj->soundCooldown = int16_t(obj->soundCooldown - 1);
    // Triggers A, B and C raised during the cooldown are dropped. D and E are not cleared, so they
    // wait and fire after it.
    obj->flags2 &= ~(SND_TRIGGER_A | SND_TRIGGER_B | SND_TRIGGER_C);
}

void soundPlayFrameSounds(Object* obj) {
    if (obj == nullptr || obj->def == nullptr || levelSoundsMuted()) return;
    const Addr32 table = obj->def->frameSounds();
    if (table == 0 || obj->anim >= obj->def->animCount()) return;
    const Addr32 block = ptr32<uint32_t>(table + 4u * obj->anim)[0];
    if (block == 0) return;
    // The four header bytes are fetched first, because the size of the whole block depends on the
    // count in them: 3 entries make 4 + 18 = 22 bytes.
    const uint8_t count = ptr32<uint8_t>(block, 4)[1];
    const uint8_t* b = ptr32<uint8_t>(block, frameSoundBlockBytes(count));
    const uint16_t range = rd16(b + 2);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = b + 4 + 6 * i;
        // An entry is frame, volume, id and signed pitch. Each entry for the current frame plays,
        // and nothing records that it did, so a second call on the same frame starts the sounds
        // again.
        if (e[0] == obj->frame) soundPlayAt(obj, rd16(e + 2), int16_t(rd16(e + 4)), e[1], range);
    }
}

// Returns the position just past the record: four words for the two commands handled here, three
// for the others.
const uint32_t* soundRunCommand(Object*, const uint32_t* record) {
    switch (record[1]) {
    case 25:
        cdCheckMusic(int(record[2]), int(record[3]));
        return record + 4;
    case 86:
        musicSetVariable(int16_t(record[2]), int16_t(record[3]));
        return record + 4;
    default:
        return record + 3;
    }
}

int32_t soundChannelBusy(int32_t) {
    return 0;
}
