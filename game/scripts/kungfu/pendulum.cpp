/*
 * Swings a blade by adding an integer speed to rot.y, with a fixed amount taken off on the way up
 * and added on the way down. pendInit derives the amplitude and the starting point from the
 * speeds; pendProcess moves the blade, then looks after its single sound voice and, near the
 * bottom, spawns the dust. A deceleration of 0 makes both return early, so nothing divides by it.
 */
#include "game/scripts/kungfu/pendulum.h"

#include <cstdlib>

#include "game/audio/objsound.h"
#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/events/shards.h"
#include "game/objects/object.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

PendData& data(Object* obj) {
    return scriptData<PendData>(obj);
}

// The dust comes from the first polygon of the type's model 0, or of model 1 when it has two or more.
const Model* dustModel(const Object* obj) {
    const ObjectDef* def = obj->def;
    if (def == nullptr || def->modelTable() == 0) return nullptr;
    const uint32_t slot = rd16(def->raw + 8) >= 2 ? 1 : 0;
    const Addr32 m = rd32(ptr32<uint8_t>(def->modelTable() + 4 * slot, 4));
    return m != 0 ? ptr32<const Model>(m) : nullptr;
}

void dust(Object* obj, const PendData& p) {
    const Model* model = dustModel(obj);
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    // Sideways offset of the blade tip, later turned into x and y by the placement's yaw. With
    // depth 2630 and angle 128 it is about -513. The height uses the full depth, so the dust comes
    // out at the level of the lowest point.
    const int32_t o = -(int32_t(p.dustDepth) * rsin(obj->rot.y)) >> 12;
    const SVector at{int16_t(obj->pos.x + ((o * rcos(yaw)) >> 12)),
                     int16_t(obj->pos.y + ((o * rsin(yaw)) >> 12)), int16_t(obj->pos.z - p.dustDepth)};
    const SVector acceleration{0, -1, -5};
    for (int i = 0; i < 2; ++i) {
        const int32_t r = crt::rand() & 4095;
        const int32_t speed = crt::rand() % 10 + 60;
        const int32_t up = crt::rand() % 20 + 25;
        const SVector velocity{int16_t((speed * rcos(r)) >> 12), int16_t((speed * rsin(r)) >> 12),
                               int16_t(up)};
        FxParticle* shard = fxSpawnShardWith(model, modelPolygon(model, 0), &at, &velocity, &acceleration,
                                             gFxSystem, shardInit, shardStep, nullptr, kPendDustLife);
        if (shard == nullptr) return;
        for (auto& v : shard->vertices)
            for (int k = 0; k < 3; ++k)
                v[k] = int16_t((v[k] * kPendDustScale) >> 12);
    }
}

} // namespace

void pendInit(Object* obj, GameState*) {
    PendData& p = data(obj);
    const PendTypeData t = obj->typeData != 0 ? *ptr32<PendTypeData>(obj->typeData) : kPendDefaults;
    p.topSpeed = t.topSpeed;
    p.deceleration = int16_t(std::abs(t.deceleration));
    p.dustDepth = t.dustDepth;
    if (p.deceleration == 0) return;
    // Distance covered while slowing from top speed to rest: 64 / 2 * 64 / 2 = 1024, a quarter
    // turn.
    p.amplitude = std::abs(((p.topSpeed / p.deceleration) * p.topSpeed) / 2);
    const PendParams b = obj->params != 0 ? *ptr32<PendParams>(obj->params) : PendParams{0, 0};
    p.noDust = b.noDust;
    const int32_t s = b.startSpeed;
    if (s < p.topSpeed) {
        // Starts at the angle where a rising blade would have speed s left: with the defaults and
        // s = 32, 1024 - 256 = 768.
        obj->rot.y = int16_t(p.amplitude - ((s / p.deceleration) * s) / 2);
        p.speed = s;
    } else {
        obj->rot.y = 0;
        p.speed = s == 128 ? -p.topSpeed : p.topSpeed;
    }
}

void pendProcess(Object* obj, GameState*) {
    PendData& p = data(obj);
    if (p.deceleration == 0) return;
    const int32_t old = obj->rot.y;
    int32_t angle = old + p.speed;
    // The summed steps can overshoot the amplitude: from 1014 a step of 12 would reach 1026, so
    // the angle is held at 1024 and the speed starts again from 0.
    if (angle > p.amplitude || angle < -p.amplitude) {
        angle = angle > 0 ? p.amplitude : -p.amplitude;
        p.speed = 0;
    }
    if (angle < 0 || (angle == 0 && p.speed < 1))
        p.speed += p.deceleration;
    else
        p.speed -= p.deceleration;
    // Passing the bottom sets the speed back to its full value, so rounding errors don't build up
    // from swing to swing.
    if (old < 0 && angle >= 0) p.speed = p.topSpeed;
    if (old > 0 && angle <= 0) p.speed = -p.topSpeed;
    obj->rot.y = int16_t(angle);

    if (p.voice != 0) {
        if (scriptSoundFinished(p.voice))
            p.voice = 0;
        else if (soundUpdateAt(obj, p.voice, 0, 100, 7500) == 0)
            scriptSoundRelease(&p.voice);
    }
    if (angle <= -kPendDustBand || angle >= kPendDustBand) return;
    // A voice still held from this or the last pass blocks a new one, while the dust is spawned on
    // every frame inside the band.
    if (p.voice == 0) p.voice = gScriptServices.soundPlayAt(obj, kPendSwishSound, 0, 100, 7500);
    if (p.noDust == 0) dust(obj, p);
}

const ObjectScript kPendulumRows[] = {
    {"pend____", "kungfu__", pendInit, pendProcess, objectDefaultCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
