/*
 * Sprays shards off random points of an object's own model and keeps an optional sound running
 * beside them. Init resolves the effect type and the sound settings into the script data, which
 * the per-frame code then reads. The process step turns the emission rate into a number of shards
 * for the frame, the emitter builds them one at a time, and a wobbling shard carries its phase,
 * rate and amplitude in its own particle record. Init also serves as the cleanup call, where it
 * just releases the sound.
 */
#include "game/scripts/cartoon/fxgen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/audio/objsound.h"
#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

FxgenData& data(Object* obj) {
    return scriptData<FxgenData>(obj);
}

int32_t lengthOf(const int32_t v[3]) {
    return distanceEstimate(v[0], v[1], v[2]);
}

} // namespace

// An object without parameters gets the struct's built-in defaults, whose flags are 0, so it
// sprays in silence.
FxgenBlock fxgenBlock(const Object* obj) {
    FxgenBlock b;
    if (obj->params == 0) return b;
    const uint8_t* p = ptr32<const uint8_t>(obj->params, fxgenp::kBytes);
    b.mode = p[fxgenp::kMode];
    b.flags = p[fxgenp::kFlags];
    b.speed = rdI16(p + fxgenp::kSpeed);
    b.wobbleRate = rdI16(p + fxgenp::kWobbleRate);
    b.rate = rdI16(p + fxgenp::kRate);
    b.life = rdI16(p + fxgenp::kLife);
    b.amplitude = rdI16(p + fxgenp::kAmplitude);
    std::memcpy(b.effect, p + fxgenp::kEffect, sizeof b.effect);
    return b;
}

void fxgenInit(Object* obj, GameState*) {
    FxgenData& s = data(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        scriptSoundRelease(&s.sound);
        return;
    }
    const FxgenBlock b = fxgenBlock(obj);
    // The block's name fills all eight bytes with no terminator; the ninth byte here supplies it
    // for the lookup.
    char name[9] = {};
    std::memcpy(name, b.effect, 8);
    const ObjectDef* effect = objectDefFind(name);
    // The whole record is cleared first, so the effect address and sound settings must be stored
    // after this line.
    s = FxgenData{};
    s.effect = effect != nullptr ? addr32(effect) : 0;
    if ((b.flags & kFxgenSoundLoop) && !(b.flags & kFxgenSoundOff) && obj->params != 0) {
        s.soundId = kFxgenSound;
        s.volume = kFxgenVolume;
        s.range = kFxgenRange;
        s.pitch = (crt::rand() & 127) - 350;
        s.restartDelay = s.delayCount = crt::rand() & 7;
        // Written into the parameter block itself: the process step rereads the block each frame
        // and plays sound only when it finds this bit.
        ptr32<uint8_t>(obj->params, fxgenp::kBytes)[fxgenp::kFlags] |= kFxgenSoundSet;
    }
    obj->flags |= OBJ_CLEANUP_INIT;
}

void fxgenEmit(Object* obj, const FxgenBlock& b) {
    FxgenData& s = data(obj);
    const Model* model = objectModel(obj);
    const Model* shard = s.effect != 0 ? defModel(ptr32<const ObjectDef>(s.effect), 0) : nullptr;
    if (model == nullptr || model->polygonCount() == 0 || shard == nullptr || shard->polygonCount() == 0 ||
        gFxSystem == nullptr)
        return;
    const ModelPolygon* poly = modelPolygon(model, uint32_t(crt::rand()) % model->polygonCount());
    int32_t u = crt::rand() & 0xFFF, v = crt::rand() & 0xFFF;
    // Folds a point outside the triangle back inside: u 3000 and v 2000 sum to 5000 and become
    // 1096 and 2096.
    if (u + v > 4096) {
        u = 4096 - u;
        v = 4096 - v;
    }
    const ModelVertex* a = modelVertex(model, poly->vertex(0));
    const ModelVertex* b1 = modelVertex(model, poly->vertex(1));
    const ModelVertex* b2 = modelVertex(model, poly->vertex(2));
    const int32_t e1[3] = {b1->x() - a->x(), b1->y() - a->y(), b1->z() - a->z()};
    const int32_t e2[3] = {b2->x() - a->x(), b2->y() - a->y(), b2->z() - a->z()};
    SVector at{};
    aimSegments(obj, a->x() + ((e1[0] * u + e2[0] * v) >> 12), a->y() + ((e1[1] * u + e2[1] * v) >> 12),
                a->z() + ((e1[2] * u + e2[2] * v) >> 12), &at);
    const int32_t n[3] = {(e1[1] * e2[2] - e1[2] * e2[1]) >> 12, (e1[2] * e2[0] - e1[0] * e2[2]) >> 12,
                          (e1[0] * e2[1] - e1[1] * e2[0]) >> 12};
    const int32_t len = lengthOf(n);
    int32_t local[3] = {0, 0, 0};
    // The shift above can reduce a tiny polygon's normal to zero; its shard then starts with no
    // velocity instead of dividing by zero.
    if (len != 0)
        for (int k = 0; k < 3; ++k)
            local[k] = n[k] * b.speed / len;
    int16_t r[3][3];
    objectRotation(obj, r);
    int32_t world[3];
    matrixApply12(r, local, world);
    const SVector velocity{clamp16(world[0]), clamp16(world[1]), clamp16(world[2])};
    FxParticle* p = fxSpawnShard(shard, modelPolygon(shard, 0), &at, &velocity, nullptr, gFxSystem,
                                 fxInitFromTriangle, b.mode != 0 ? fxgenParticleUpdate : fxUpdateParticle, b.life);
    if (p == nullptr) return;
    if (b.mode != 0) {
        p->modeArea[0] = 0;
        p->modeArea[1] = b.wobbleRate;
        p->modeArea[2] = b.amplitude;
    }
    fxAnimateFromModel(p, shard);
}

// The cosine is added to the height each frame, so it acts as a vertical speed. At the default
// rate of 512 the phase makes a full turn in eight frames; the first step has phase 512 and adds
// 2896 * 30 >> 12 = 21.
void fxgenParticleUpdate(FxParticle* p, FxSystem* fx) {
    p->modeArea[0] = int16_t((p->modeArea[0] + p->modeArea[1]) & 4095);
    p->position.z = clamp16(p->position.z + ((rcos(p->modeArea[0]) * p->modeArea[2]) >> 12));
    fxUpdateParticle(p, fx);
}

namespace {

// A sound that has run out is started again at once, which makes the loop. After a failed start
// the next try comes restartDelay frames later, because the count already drops in the frame that
// sets it.
void fxgenSound(Object* obj, FxgenData& s) {
    if (s.sound != 0) {
        if (!gScriptServices.soundBusy(s.sound)) {
            s.sound = gScriptServices.soundPlayAt(obj, s.soundId, s.pitch, s.volume, s.range);
        } else if (soundUpdateAt(obj, s.sound, s.pitch, s.volume, s.range) == 0) {
            scriptSoundRelease(&s.sound);
        }
    } else if (s.delayCount == 0 && (obj->placement == nullptr || !(obj->placement->flags() & PLACE_REMOVE_AT_ONCE))) {
        s.sound = gScriptServices.soundPlayAt(obj, s.soundId, s.pitch, s.volume, s.range);
        if (s.sound == 0) s.delayCount = s.restartDelay;
    }
    if (s.delayCount != 0) s.delayCount -= 1;
}

} // namespace

void fxgenProcess(Object* obj, GameState*) {
    FxgenData& s = data(obj);
    const FxgenBlock b = fxgenBlock(obj);
    // Returns before the sound step too, so such a generator is silent as well as idle until the
    // signal is set.
    if (b.mode >= 2 && deathSignalWord(obj) == 0) return;
    // Shards per frame in 4.12. Rate 45 gives 6144, so frames emit one and two shards in turn;
    // rate 5 gives 682, used as a chance of 682 in 4096 each frame.
    const int32_t step = b.rate * 4096 / kFxgenRateUnit;
    if (b.rate >= kFxgenRateUnit) {
        s.previous = s.accumulator;
        s.accumulator += step;
        for (int32_t n = (s.accumulator >> 12) - (s.previous >> 12); n > 0; --n)
            fxgenEmit(obj, b);
        s.accumulator &= 0xFFF; // only the fraction carries over
    } else if ((crt::rand() & 0xFFF) < step) {
        fxgenEmit(obj, b);
    }
    if (b.flags & kFxgenSoundSet) fxgenSound(obj, s);
}

void fxgenCollide(Object*, GameState*) {}

const ObjectScript kFxgenRows[] = {
    {"fxgen___", "looney__", fxgenInit, fxgenProcess, fxgenCollide},
    {"fxgen___", "circuit_", fxgenInit, fxgenProcess, fxgenCollide},
    {},
};
