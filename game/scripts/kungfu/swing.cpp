/*
 * Swings a platform about a pivot with integer arithmetic. The angle and speed are kept in 1/256
 * units; a frame adds the speed to the angle, then the deceleration pulls the speed back toward
 * the bottom. The angle turns the arm, the arm's end places the platform, and the hero is carried
 * last, after the platform has its new position.
 */
#include "game/scripts/kungfu/swing.h"

#include <cstdlib>

#include "game/audio/objsound.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

SwingData& data(Object* obj) {
    return scriptData<SwingData>(obj);
}

// The arm paired with this platform in the group list {platform, arm, platform, arm, ...}.
Object* findArm(const Object* obj) {
    const Placement* p = obj->placement;
    if (p == nullptr || p->group() == 0) return nullptr;
    const uint32_t n = ptr32<uint32_t>(p->group(), 4)[0];
    const uint32_t* list = ptr32<uint32_t>(p->group() + 4, 4 * n);
    for (uint32_t i = 0; i + 1 < n; i += 2) {
        if (list[i] != addr32(p) || list[i + 1] == 0) continue;
        // Zero while the arm has no live object; swingProcess then looks again on the next frame.
        const Addr32 live = ptr32<Placement>(list[i + 1])->liveObject();
        return live != 0 ? ptr32<Object>(live) : nullptr;
    }
    return nullptr;
}

} // namespace

void swingInit(Object* obj, GameState*) {
    SwingData& s = data(obj);
    s.voice = 0;
    s.pitch = int16_t((crt::rand() & 31) - 15);
    const SwingTypeData t = obj->typeData != 0 ? *ptr32<SwingTypeData>(obj->typeData) : kSwingDefaults;
    s.topSpeed = t.topSpeed;
    s.deceleration = int16_t(std::abs(t.deceleration));
    s.armLength = t.armLength;
    s.angle = 0;
    s.speed = s.deceleration != 0 ? s.topSpeed : int16_t(0);
    // The distance covered while braking from top speed to rest, v / a * v / 2, in whole units.
    // With the defaults 11264 / 384 gives 29, 29 * 11264 / 2 is 163328, and >> 8 leaves 638.
    s.amplitude = s.deceleration != 0
                      ? int16_t(std::abs(((s.topSpeed / s.deceleration) * int32_t(s.topSpeed) / 2) >> 8))
                      : int16_t(0);
}

void swingProcess(Object* obj, GameState* gs) {
    SwingData& s = data(obj);
    if (s.arm.object == 0) objectRefSet(&s.arm, findArm(obj));
    bool crossing = false;
    if (s.deceleration != 0) {
        const int32_t old = s.angle, limit = s.amplitude * 256;
        int32_t speed = s.speed;
        s.angle += speed;
        // Clamping and stopping here lets the deceleration below start the way back, as the sign
        // of the angle picks its direction.
        if (s.angle > limit || s.angle < -limit) {
            s.angle = s.angle > 0 ? limit : -limit;
            speed = 0;
        }
        if (s.angle < 0 || (s.angle == 0 && speed < 1))
            speed += s.deceleration;
        else
            speed -= s.deceleration;
        // Passing the bottom sets the speed to the exact top value again, so rounding cannot make
        // the swing grow or die away over time.
        if (old < 0 && s.angle >= 0) {
            speed = s.topSpeed;
            crossing = true;
        } else if (old > 0 && s.angle <= 0) {
            speed = -s.topSpeed;
            crossing = true;
        }
        s.speed = int16_t(speed);
    }
    if (Object* arm = objectRefGet(s.arm)) {
        arm->rot.y = int16_t(s.angle >> 8);
        aimSegments(arm, 0, 0, -s.armLength, &obj->pos);
    }
    if (s.voice == 0) {
        if (crossing) s.voice = gScriptServices.soundPlayAt(obj, kSwingSound, s.pitch, 90, 4000);
    } else if (scriptSoundFinished(s.voice)) {
        s.voice = 0;
    } else if (soundUpdateAt(obj, s.voice, s.pitch, 90, 3500) == 0) {
        scriptSoundRelease(&s.voice);
    }
    objectCarryPlayer(obj, gs);
}

const ObjectScript kSwingRows[] = {
    {"swing___", "kungfu__", swingInit, swingProcess, objectTouchPlayer},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
