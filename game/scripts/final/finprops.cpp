// The final level's props: poppers, the dropping television, the timetabled television, the electric
// prop, the probe, the expanding rings and the taunting platform.
#include "game/scripts/final/finprops.h"

#include <algorithm>

#include "game/audio/objsound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/final/qorzull.h"
#include "game/scripts/shell/hubservices.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kPopperRiseSound = 2309, kPopperSinkSound = 2308, kTvSound = 2326;
constexpr int32_t kLectroBurstSound = 2313, kLectroHumSound = 2314;
constexpr int16_t kLightMaxScale = 16384;
constexpr int32_t kTauntVoice = 76;

// Sounds that play "unless already playing", one per type.
struct PropSounds {
    // The handles are shared by all objects of a type, so several poppers rising together make one
    // sound, not one each.
    uint32_t rise, sink, lectroBurst;
};
PropSounds gPropSounds;

// The handle is passed by reference so that the new sound replaces the finished one for the next
// caller's test.
void playUnlessPlaying(uint32_t& h, Object* obj, int32_t id, int32_t volume, int32_t range) {
    if (h != 0 && gScriptServices.soundBusy(h)) return;
    h = gScriptServices.soundPlayAt(obj, id, 0, volume, range);
}

// Keeps z in step with the vertical scale: height 4096 stands at the placement's z, 2048 half of
// kPopperDepth lower, and 0 the full depth lower.
int16_t standZ(const Object* obj, int32_t height) {
    const int32_t base = obj->placement != nullptr ? obj->placement->z() : obj->homePos.z;
    return int16_t(base - (4096 - height) * kPopperDepth / 4096);
}

void popperSparks(Object* obj, const PopperData& d) {
    if (d.fxType == 0 || gFxSystem == nullptr) return;
    const ObjectDef* def = ptr32<ObjectDef>(d.fxType);
    const uint32_t slot = uint32_t(4 + crt::rand() % 3);
    if (slot >= rd16(def->raw + 8)) return;
    const Model* model = defModel(def, slot);
    if (model == nullptr || model->polygonCount() == 0) return;
    const SVector at{int16_t(obj->pos.x + crt::rand() % 300 - 150), int16_t(obj->pos.y + crt::rand() % 300 - 150),
                     obj->pos.z};
    const SVector v{0, 0, 5};
    fxSpawnShard(model, modelPolygon(model, 0), &at, &v, nullptr, gFxSystem, fxInitFromTriangle, fxUpdateParticle,
                 30);
}

OldpoptvData& tvData(Object* obj) {
    return scriptData<OldpoptvData>(obj);
}

OldpoptvParams oldpoptvParams(const OldpoptvData& d) {
    if (d.params == 0) return OldpoptvParams{0, kOldpoptvDefaultPeriod};
    const uint8_t* p = ptr32<uint8_t>(d.params, 8);
    return OldpoptvParams{rd32(p), rd32(p + 4)};
}

// Takes word 0 only, so the engine's words from 1 on stay free for their own use.
struct LectroData {
    uint32_t hum;
};

// The platform runs the default operations, which own the front of the script area: its taunt timer
// takes the word before the shadow words.
int32_t& tauntTimer(Object* obj) {
    return reinterpret_cast<int32_t&>(obj->script[kScriptWords - 2]);
}

} // namespace

// Forgets the handles without stopping the sounds. With 0 stored, the next playUnlessPlaying
// starts its sound without asking soundBusy.
void finpropsLevelReset() {
    gPropSounds = PropSounds{};
}

PopperData& popperData(Object* popper) {
    return scriptData<PopperData>(popper);
}

// With withEntry the next popperProcess runs the state's entry step, which loads counters and
// plays sounds. Without it the state continues with the counters as they stand, and an entry
// already pending stays pending.
void popperSetState(Object* popper, int16_t state, bool withEntry) {
    PopperData& d = popperData(popper);
    d.state = state;
    if (withEntry) d.entry = 1;
}

// Starts in POPPER_SINK without the entry flag, so no sinking sound plays at spawn; the first pass
// finds the height below 1 and moves on to POPPER_WAIT.
void popperInit(Object* obj, GameState*) {
    PopperData& d = popperData(obj);
    d = PopperData{};
    obj->scale.z = 0;
    obj->pos.z = int16_t(obj->pos.z - kPopperDepth);
    d.state = POPPER_SINK;
    obj->flags |= OBJ_KEEP_ALIVE;
    d.fxType = finalTypeAddr("qorfx___");
    d.tvType = finalTypeAddr("finltv__");
}

void popperProcess(Object* obj, GameState*) {
    PopperData& d = popperData(obj);
    // The flag is consumed before the switch, so a state chosen during this pass gets its entry
    // step on the next one.
    const bool entering = d.entry != 0;
    d.entry = 0;
    int32_t height = obj->scale.z;
    switch (d.state) {
    case POPPER_RISE: {
        if (entering) {
            if (ObjectDef* lite = objectDefFind("poplite_")) objectRefSet(&d.light, objectSpawnChild(obj, lite));
            d.holdFrames = kPopperHold;
            d.lightFrames = kPopperLight;
            playUnlessPlaying(gPropSounds.rise, obj, kPopperRiseSound, 120, 10000);
        }
        popperSparks(obj, d);
        height += 128;
        // The light grows by 1024 a frame, and lightFrames counts only once it would pass the
        // maximum. From 0 it reaches 16384 in 16 frames, and the 17th is the first to count. The
        // clamp also keeps the scale within int16_t.
        if (Object* light = objectRefGet(d.light)) {
            int32_t s = light->scale.z + 1024;
            if (s > kLightMaxScale) {
                s = kLightMaxScale;
                d.lightFrames -= 1;
            }
            light->scale.z = int16_t(s);
            if (d.lightFrames < 0) {
                objectKillEx(light, 0, 0);
                // The reference is cleared with the kill, so later passes skip the light.
                objectRefSet(&d.light, nullptr);
            } else {
                light->pos.z = standZ(obj, std::min(height, 4096));
            }
        }
        // From height 1, the 32nd pass reaches 4097, is clamped and takes the first hold frame.
        // The state does not end itself: holdFrames goes on below zero, and leaving takes a change
        // from outside this method.
        if (height > 4096) {
            height = 4096;
            d.holdFrames -= 1;
        }
        obj->scale.z = int16_t(height);
        obj->pos.z = standZ(obj, height);
        break;
    }
    case POPPER_SINK:
        if (entering) playUnlessPlaying(gPropSounds.sink, obj, kPopperSinkSound, 120, 10000);
        height -= 128;
        // The height stops at 1, not 0. POPPER_WAIT has no case below, so the popper then rests
        // until its state is set.
        if (height < 1) {
            height = 1;
            d.state = POPPER_WAIT;
            d.entry = 1;
        }
        obj->scale.z = int16_t(height);
        obj->pos.z = standZ(obj, height);
        break;
    case POPPER_DOWN:
        if (entering) d.holdFrames = kPopperDownFrames;
        obj->scale.z = 1;
        obj->pos.z = standZ(obj, 0);
        d.holdFrames -= 1;
        // The height is already 1, so the sink that follows lasts a single pass, and it is silent
        // because no entry is flagged.
        if (d.holdFrames < 0) d.state = POPPER_SINK;
        break;
    default:
        break;
    }
}

void popperCollide(Object* obj, GameState*) {
    const CollisionRecord* c = obj->collision;
    // No entry is flagged, so holdFrames is not reloaded and the popper stays down for what was
    // left of it: a count of 10 takes 11 passes to fall below zero. Each further contact sets the
    // state again.
    if (c != nullptr && objectIsNamed(c->other, "fqor____")) popperSetState(obj, POPPER_DOWN, false);
}

// The fixed position replaces the one the object was spawned with.
void finaltvInit(Object* obj, GameState*) {
    obj->pos = SVector{11520, 9850, kFinaltvStartZ};
    FinaltvData& d = scriptData<FinaltvData>(obj);
    d = FinaltvData{0, -10, 100, kFinaltvDelay};
}

// The delay first counts down to 0 with the television still, then runs on below zero as a clock
// of the fall, being -1 in the first falling frame. It takes each value once, so the equality test
// plays the sound at most once.
void finaltvProcess(Object* obj, GameState*) {
    FinaltvData& d = scriptData<FinaltvData>(obj);
    if (d.delay >= 1) {
        d.delay -= 1;
        return;
    }
    d.delay -= 1;
    if (d.delay == kFinaltvSoundAt) gScriptServices.soundPlayAt(obj, kTvSound, 0, 127, 20000);
    // The speed goes -10, -20 and so on, and stays at -100 from the tenth falling frame.
    d.speed = std::clamp(d.speed + d.gravity, -d.limit, d.limit);
    obj->pos.z = int16_t(obj->pos.z + d.speed);
}

void finaltvCollide(Object* obj, GameState*) {
    const CollisionRecord* c = obj->collision;
    if (c != nullptr && objectIsNamed(c->other, "fqor____")) objectKillMode5(obj);
}

void oldpoptvInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
    OldpoptvData& d = tvData(obj);
    d = OldpoptvData{};
    // Makes the first pass hide the television and lift it to its waiting height.
    d.entry = 1;
    d.params = obj->params;
}

// Runs a repeating cycle: wait hidden above the floor, grow, fall, rest, burst, and wait again.
// The floor is taken from the placement where there is one, because pos.z itself moves during the
// cycle.
void oldpoptvProcess(Object* obj, GameState* gs) {
    OldpoptvData& d = tvData(obj);
    const bool entering = d.entry != 0;
    d.entry = 0;
    const int16_t floor = obj->placement != nullptr ? obj->placement->z() : obj->homePos.z;
    auto go = [&](uint32_t s) {
        d.state = s;
        d.entry = 1;
    };
    switch (d.state) {
    case 0: {
        if (entering) {
            obj->flags |= OBJ_HIDDEN;
            obj->pos.z = int16_t(floor + 2048);
        }
        // The timetable follows the game's frame count, not the end of the last cycle: period 300
        // with phase 100 starts at frames 100, 400 and 700. A start that comes up during a cycle
        // is missed, and a phase not below the period never matches.
        const OldpoptvParams p = oldpoptvParams(d);
        // A period of 0 has no timetable: the television stays hidden.
        if (p.period != 0 && gs->frameCount % p.period == p.phase) go(1);
        break;
    }
    case 1:
        if (entering) {
            obj->flags &= ~uint32_t(OBJ_HIDDEN);
            obj->scale = SVector{0, 0, 0};
        }
        // At 64 a frame, full size takes 4096 / 64 = 64 frames.
        obj->scale.x = int16_t(obj->scale.x + 64);
        obj->scale.y = int16_t(obj->scale.y + 64);
        obj->scale.z = int16_t(obj->scale.z + 64);
        if (obj->scale.x >= 4096) {
            obj->scale = SVector{4096, 4096, 4096};
            go(2);
        }
        break;
    case 2:
        if (entering) d.fallSpeed = 0;
        // The speed grows by 5 a frame, so the drop of 2048 units is covered in the 29th frame (5
        // * 29 * 30 / 2 = 2175), and the overshoot is cut back to the floor.
        d.fallSpeed = int16_t(d.fallSpeed - 5);
        obj->pos.z = int16_t(obj->pos.z + d.fallSpeed);
        if (obj->pos.z <= floor) {
            obj->pos.z = floor;
            go(3);
        }
        break;
    case 3:
        go(4);
        break;
    case 4:
        if (entering) d.wait = 60;
        d.wait -= 1;
        if (int32_t(d.wait) < 1) go(5);
        break;
    case 5:
        // The burst uses the television's model and position, so it comes before state 0 hides and
        // lifts the object on the next pass.
        if (gFxSystem != nullptr)
            fxSpawnFromObjectModelDefault(obj, &obj->pos, nullptr, nullptr, gFxSystem, fxInitFromTriangle, nullptr);
        go(0);
        break;
    default:
        break;
    }
}

// Serves setup and cleanup alike. The cleanup branch must return before the lines below, which
// would zero the hum's handle.
void lectroInit(Object* obj, GameState*) {
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | OBJ_CLEANUP_INIT;
    LectroData& d = scriptData<LectroData>(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        scriptSoundRelease(&d.hum);
        return;
    }
    obj->texFrame = 0;
    d.hum = 0;
}

// A death signal is handled first, so the burst sound and the kill happen in the same pass, with
// no more humming. The burst handle lives in gPropSounds, not in this object's record.
void lectroProcess(Object* obj, GameState*) {
    LectroData& d = scriptData<LectroData>(obj);
    if (deathSignalWord(obj) != 0) {
        playUnlessPlaying(gPropSounds.lectroBurst, obj, kLectroBurstSound, 90, 10000);
        obj->state() = 2;
    }
    if (obj->state() == 0) {
        if (d.hum == 0 || !gScriptServices.soundBusy(d.hum)) {
            // Covers both the first start and a hum that has ended; a hum still playing is updated
            // for the object's position instead.
            d.hum = gScriptServices.soundPlayAt(obj, kLectroHumSound, 0, 70, 10000);
        } else if (soundUpdateAt(obj, d.hum, 0, 70, 10000) == 0) {
            scriptSoundRelease(&d.hum);
        }
        obj->texFrame = int16_t((obj->texFrame + 1) % 6);
    } else if (obj->state() == 2) {
        objectKill(obj);
    }
}

void probeInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
}

// The signal is latched in the state, so the probe keeps rising 32 units a frame even if the word
// is cleared later, and is removed above 8192.
void probeProcess(Object* obj, GameState*) {
    if (deathSignalWord(obj) != 0) obj->state() = 1;
    if (obj->state() != 1) return;
    obj->pos.z = int16_t(obj->pos.z + 32);
    if (obj->pos.z > 8192) objectKill(obj);
}

void qortvexInit(Object* obj, GameState*) {
    obj->rot = SVector{0, 0, 0};
    obj->scale = SVector{256, 256, 256};
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = 0;
}

// From 256, x and y pass 4096 on the 17th frame (256 + 17 * 236 = 4268), when z is only 2925, so
// the ring flattens as it widens.
void qortvexProcess(Object* obj, GameState*) {
    obj->texFrame = int16_t(obj->texFrame + 1);
    obj->scale.x = int16_t(obj->scale.x + 236);
    obj->scale.y = int16_t(obj->scale.y + 236);
    obj->scale.z = int16_t(obj->scale.z + 157);
    if (obj->scale.x >= 4096) objectKill(obj);
}

// Also runs at removal, when only the default init is wanted: the projection and the timer are
// left alone. The timer is stored after objectDefaultInit, so nothing that call writes to the
// script area can replace it.
void finplatInit(Object* obj, GameState* gs) {
    const bool removal = (obj->flags & OBJ_IN_CLEANUP) != 0;
    if (!removal && gs->camera != nullptr) cameraSetProjection(gs->camera, 213);
    const int32_t taunt = removal ? 0 : 120 + crt::rand() % 120;
    objectDefaultInit(obj, gs);
    if (!removal) tauntTimer(obj) = taunt;
}

// Taunts come 120 to 239 frames apart. The timer is drawn again even when voices are off, so
// enabling them does not release a taunt at once.
void finplatProcess(Object* obj, GameState* gs) {
    int32_t& taunt = tauntTimer(obj);
    taunt -= 1;
    if (taunt < 1) {
        if (voiceIsEnabled()) gHubServices.voiceQuiet(kTauntVoice);
        taunt = 120 + crt::rand() % 120;
    }
    objectDefaultProcess(obj, gs);
}

const ObjectScript kFinalPropRows[] = {
    {"popper__", "final___", popperInit, popperProcess, popperCollide},
    {"finaltv_", "final___", finaltvInit, finaltvProcess, finaltvCollide},
    {"oldpoptv", "final___", oldpoptvInit, oldpoptvProcess, objectNullHandler},
    {"lectro__", "final___", lectroInit, lectroProcess, objectNullHandler},
    {"probe___", "final___", probeInit, probeProcess, objectNullHandler},
    {"qortvex_", "final___", qortvexInit, qortvexProcess, objectNullHandler},
    {"finplat_", "final___", finplatInit, finplatProcess, objectDefaultCollide},
    {},
};
