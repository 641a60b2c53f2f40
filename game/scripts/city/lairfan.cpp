// The lair fan cycles between off and on by its timers; while on it spins up, blows particles and, at
// full speed, flings a hero who stands in its air stream. The leaping bull stands until the level
// signals it, then leaps along its placement's facing and falls; an attack knocks it away.
#include "game/scripts/city/lairfan.h"

#include <algorithm>

#include "game/audio/objsound.h"
#include "game/camera/cameramode.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

// ---- Fan -----------------------------------------------------------------------------------------

// FanParams (12 bytes, i16 words): start delay; off time; on time; reach of the stream (0 unlimited);
// upper and lower bound of the stream in the fan's local z (0: 280 and -280).
namespace fanp {
// Byte offsets of the 16-bit words, to be passed to fanWord.
constexpr uint32_t kDelay = 0, kOff = 2, kOn = 4, kReach = 6, kUpper = 8, kLower = 10, kBytes = 12;
} // namespace fanp
constexpr int16_t kDefaultUpper = 280, kDefaultLower = -280;

struct FanData {
    ScriptWords engine; // state
    // Frames spent in the current state. While the fan is on it also sets how far the air stream
    // has grown.
    int32_t counter;
    int32_t speed; // 0..272
    uint32_t loopSound;
    int16_t pitch;
    int16_t volume;
    uint32_t cueSound; // the start-up or wind-down sound
    // Gates the loop sound and the air stream, and makes particles come every frame.
    int16_t fullSpeed;
    // Holds one pending cue; fanSounds clears it when it starts the sound.
    int16_t request; // 1 start-up, 2 wind-down
    int16_t upper, lower;
};

// A fan without parameters reads 0 for every word, which means no delay, no reach limit and the
// default bounds.
int32_t fanWord(const Object* obj, uint32_t at) {
    return obj->params != 0 ? rdI16(ptr32<uint8_t>(obj->params, fanp::kBytes) + at) : 0;
}

// The shared every-other-frame toggle: true on the frames a voice is refreshed.
bool refreshTurn(Object* obj) {
    // Each call flips the bit, so asking is not free of effect: two calls in a row give different
    // answers.
    if (obj->flags2 & kQorfanRefreshBit) {
        obj->flags2 &= ~kQorfanRefreshBit;
        return true;
    }
    obj->flags2 |= kQorfanRefreshBit;
    return false;
}

void stopSound(uint32_t* handle) {
    // The handle is zeroed after the release because 0 stands for no voice in the checks of
    // fanSounds.
    scriptSoundRelease(handle);
    *handle = 0;
}

uint32_t playFanSound(Object* obj, const FanData& f, int32_t id) {
    return gScriptServices.soundPlayAt(obj, id, f.pitch, f.volume, kQorfanSoundRange);
}

void fanSounds(Object* obj, FanData& f) {
    // The loop starts only at full speed and is started again whenever its voice has run out. A
    // playing voice is updated every other turn and dropped if the update returns 0 or the fan has
    // slowed.
    if (f.loopSound == 0) {
        if (f.fullSpeed) f.loopSound = playFanSound(obj, f, kQorfanLoopSound);
    } else if (!gScriptServices.soundBusy(f.loopSound) && f.fullSpeed) {
        f.loopSound = playFanSound(obj, f, kQorfanLoopSound);
    } else if (refreshTurn(obj) && gScriptServices.soundBusy(f.loopSound)) {
        if (soundUpdateAt(obj, f.loopSound, f.pitch, f.volume, kQorfanSoundRange) == 0 || !f.fullSpeed)
            stopSound(&f.loopSound);
    }
    if (f.cueSound == 0) {
        // A request made while the previous cue is still playing stays pending until that voice
        // ends, so start-up and wind-down don't overlap.
        if (f.request != 0) {
            f.cueSound = playFanSound(obj, f, f.request == 1 ? kQorfanStartSound : kQorfanStopSound);
            f.request = 0;
        }
    } else if (!gScriptServices.soundBusy(f.cueSound)) {
        f.cueSound = 0;
    } else if (refreshTurn(obj) && soundUpdateAt(obj, f.cueSound, f.pitch, f.volume, kQorfanSoundRange) == 0) {
        stopSound(&f.cueSound);
    }
}

void blowParticle(Object* obj, const FanData& f, int32_t a) {
    const Model* model = objectModel(obj);
    // The particle is made from the model's first polygon, so a model without polygons can't blow
    // any.
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    const int32_t ox = crt::rand() % 640 - 320;
    const int32_t oz = crt::rand() % 640 - 320;
    SVector origin{};
    aimSegments(obj, ox, 0, oz, &origin);
    // Scales with the fan's speed: 50 to 69 at the top speed of 272, 25 to 34 at half of it.
    const int32_t k = (50 + crt::rand() % 20) * f.speed / kQorfanTopSpeed;
    const SVector velocity{fx::trunc16(fx::mul12(k, rcos(a))), fx::trunc16(fx::mul12(k, rsin(a))), 0};
    fxSpawnShardFromObject(obj, modelPolygon(model, 0), &origin, &velocity, nullptr, gFxSystem, fxInitShard,
                           fxUpdateParticle, int16_t(f.speed * 30 / kQorfanTopSpeed));
}

void airStream(Object* obj, const FanData& f, GameState* gs, int32_t a) {
    Object* hero = gs->player;
    if (hero == nullptr) return;
    SVector local{};
    // Puts a point 128 above the hero's position into the fan's own frame, where y runs along the
    // stream, x across it and z is tested against the two bounds.
    objectLookAt(obj, SVector{hero->pos.x, hero->pos.y, fx::trunc16(hero->pos.z + 128)}, &local);
    const int32_t reach = fanWord(obj, fanp::kReach);
    // The stream's front moves out by kQorfanReachStep for each frame the fan has been on, so a
    // distant hero is caught later than a near one. A reach of 0 leaves only this growing limit.
    if (local.y < 1 || local.y >= f.counter * kQorfanReachStep || (reach != 0 && local.y >= reach)) return;
    if (local.x <= -kQorfanHalfWidth || local.x >= kQorfanHalfWidth || local.z <= f.lower || local.z >= f.upper)
        return;
    // On a wall the hero is only flagged as being in the stream; he gets no impulse and isn't
    // launched.
    if (playerMovementMode(hero) == PLAYER_MODE_WALL) {
        playerFlagsWord(hero) |= kPlayerFlagInStream;
        return;
    }
    if (PlayerState* ps = playerStateOf(hero)) {
        const int16_t ix = fx::trunc16(fx::mul12(rcos(a), kQorfanPush));
        const int16_t iy = fx::trunc16(fx::mul12(rsin(a), kQorfanPush));
        ps->setI16(pst::kImpulse, ix);
        ps->setI16(pst::kImpulse + 2, iy);
        ps->setI16(pst::kImpulse + 4, 0);
        // A fifteenth of the impulse with its sign turned: an impulse of 160 gives -10. The
        // division drops the remainder.
        ps->setI16(pst::kImpulseDamping, -(ix / 15));
        ps->setI16(pst::kImpulseDamping + 2, -(iy / 15));
        ps->setI16(pst::kImpulseDamping + 4, 0);
    }
    if (playerMovementMode(hero) == PLAYER_MODE_WARP && gs->camera != nullptr) cameraLookRelease(gs->camera);
    playerEnterLaunch(gs);
}

void fanOn(Object* obj, FanData& f, GameState* gs) {
    const int32_t t = fanWord(obj, fanp::kOn);
    // The on time is split into thirds. With 90 frames the fan speeds up on counts 0 to 29, holds
    // on 30 to 60 and slows down on 61 to 89.
    if (f.counter < t / 3) {
        f.speed = std::min(f.speed + kQorfanRamp, kQorfanTopSpeed);
        if (f.speed == kQorfanTopSpeed) f.fullSpeed = 1;
    } else if (f.counter > 2 * t / 3) {
        if (f.speed - kQorfanRamp > 0) {
            f.speed -= kQorfanRamp;
            // Cleared on the first slowing step, so the stream stops at once while the blades
            // still turn.
            f.fullSpeed = 0;
            // The wind-down cue is asked for only while a loop voice exists. Stopping that voice
            // zeroes its handle, so later slowing steps don't ask again.
            if (f.loopSound != 0) {
                stopSound(&f.loopSound);
                f.request = 2;
            }
        } else {
            f.speed = 0;
        }
    }
    obj->rot.y = fx::trunc16(obj->rot.y + f.speed);
    if (++f.counter >= t) {
        f.engine.state = QORFAN_OFF;
        f.counter = 0;
    }
    // The stream blows a quarter turn from the placement's yaw; particles and push share this
    // angle.
    const int32_t a = (obj->placement != nullptr ? obj->placement->yaw() : 0) + 1024;
    // At full speed a particle comes every frame, otherwise in about one frame of five.
    if (f.fullSpeed || crt::rand() % 5 == 0) blowParticle(obj, f, a);
    if (f.fullSpeed) airStream(obj, f, gs, a);
}

// ---- Bull ----------------------------------------------------------------------------------------

struct BullData {
    ScriptWords engine; // state
    int32_t verticalSpeed;
    int32_t gravity;
    int32_t knockAngle;
    int32_t knockSpeed;
    int32_t speed;
};

} // namespace

void qorfanInit(Object* obj, GameState*) {
    FanData& f = scriptData<FanData>(obj);
    // Init is also entered for an object in cleanup. It must return before the set-up below, which
    // would zero the loop's handle without stopping the voice.
    if (obj->flags & OBJ_IN_CLEANUP) {
        // Removed: its running loop stops at once.
        if (f.loopSound != 0) stopSound(&f.loopSound);
        return;
    }
    f.engine.state = QORFAN_OFF;
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    if (fanWord(obj, fanp::kDelay) != 0) {
        f.engine.state = QORFAN_DELAY;
        f.counter = 0;
    } else {
        // Starting at the full off time makes the first process step switch the fan on. The end of
        // a start delay does the same.
        f.counter = fanWord(obj, fanp::kOff);
    }
    f.speed = 0;
    const int16_t upper = int16_t(fanWord(obj, fanp::kUpper)), lower = int16_t(fanWord(obj, fanp::kLower));
    f.upper = upper != 0 ? upper : kDefaultUpper;
    f.lower = lower != 0 ? lower : kDefaultLower;
    obj->flags |= OBJ_CLEANUP_INIT;
    f.loopSound = f.cueSound = 0;
    f.fullSpeed = 0;
    f.request = 0;
    f.volume = 100;
    // A random pitch from -32 to 31, drawn once for each fan and used for all its sounds.
    f.pitch = int16_t((crt::rand() & 63) - 32);
}

void qorfanProcess(Object* obj, GameState* gs) {
    FanData& f = scriptData<FanData>(obj);
    switch (f.engine.state) {
    case QORFAN_DELAY:
        if (++f.counter >= fanWord(obj, fanp::kDelay)) {
            f.counter = fanWord(obj, fanp::kOff);
            f.engine.state = QORFAN_OFF;
        }
        break;
    case QORFAN_OFF:
        if (++f.counter >= fanWord(obj, fanp::kOff)) {
            f.engine.state = QORFAN_ON;
            f.counter = 0;
            f.request = 1;
        }
        break;
    case QORFAN_ON: fanOn(obj, f, gs); break;
    default: break;
    }
    // Runs after the state step, so a cue requested in this frame can start in the same frame.
    fanSounds(obj, f);
}

void qorbullInit(Object* obj, GameState*) {
    BullData& b = scriptData<BullData>(obj);
    b.engine.state = QORBULL_WAITING;
    b.gravity = -15;
    b.verticalSpeed = 60;
    b.speed = 60;
}

void qorbullProcess(Object* obj, GameState*) {
    BullData& b = scriptData<BullData>(obj);
    // Direction of the leap, a quarter turn back from the placement's yaw.
    const int32_t y = (obj->placement != nullptr ? obj->placement->yaw() : 0) - 1024;
    switch (b.engine.state) {
    case QORBULL_WAITING:
        objectAnimate(obj, -1);
        if (deathSignalTakeIfRun(obj)) {
            b.engine.state = QORBULL_WINDUP;
            setAnimation(obj, kQorbullLeapAnim, 0);
        }
        break;
    case QORBULL_WINDUP:
        objectAnimate(obj, -1);
        if (obj->frame == kQorbullLeapFrame) b.engine.state = QORBULL_LEAP;
        break;
    case QORBULL_LEAP:
        if (obj->frame < kQorbullHoldFrame) objectAnimate(obj, -1);
        // Gravity is added before the move: from 60 the bull rises 45, 30 and 15, 90 units in all,
        // and then falls, no faster than kQorbullFallMax.
        b.verticalSpeed = b.verticalSpeed + b.gravity < 1 - kQorbullFallMax ? -kQorbullFallMax : b.verticalSpeed + b.gravity;
        // The forward speed also drops before the move, giving 59, 58 and so on to 0, about 1770
        // units if the leap runs that long.
        if (b.speed > 0) --b.speed;
        obj->pos.x = fx::trunc16(obj->pos.x + fx::mul12(b.speed, rcos(y)));
        obj->pos.y = fx::trunc16(obj->pos.y + fx::mul12(b.speed, rsin(y)));
        obj->pos.z = fx::trunc16(obj->pos.z + b.verticalSpeed);
        break;
    case QORBULL_SINKING: obj->pos.z = fx::trunc16(obj->pos.z - kQorbullSink); break;
    case QORBULL_KNOCKED:
        // Once the knock's speed is used up the bull sinks straight down; until then it sinks at
        // the same rate while sliding away.
        if (b.knockSpeed < 1) {
            b.engine.state = QORBULL_SINKING;
            break;
        }
        --b.knockSpeed;
        obj->pos.x = fx::trunc16(obj->pos.x + fx::mul12(b.knockSpeed, rcos(b.knockAngle)));
        obj->pos.y = fx::trunc16(obj->pos.y + fx::mul12(b.knockSpeed, rsin(b.knockAngle)));
        obj->pos.z = fx::trunc16(obj->pos.z - kQorbullSink);
        break;
    case QORBULL_SINKING_FAST: obj->pos.z = fx::trunc16(obj->pos.z - kQorbullSinkFast); break;
    default: break;
    }
}

void qorbullCollide(Object* obj, GameState* gs) {
    BullData& b = scriptData<BullData>(obj);
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    if (contactHeroHitByClass(c, gs, 6) && b.engine.state != QORBULL_SINKING_FAST) {
        // Angle from the hero to the bull, so it slides away from him. A further hit aims the
        // knock anew and restores its full speed.
        b.knockAngle = ratan2(obj->pos.y - gs->player->pos.y, obj->pos.x - gs->player->pos.x);
        b.knockSpeed = kQorbullKnockSpeed;
        b.engine.state = QORBULL_KNOCKED;
        return;
    }
    // otherPrim is tested first, since the flag word is read 6 bytes into it. Only terrain faces
    // carrying the kQorbullKillFace bit destroy the bull.
    if (c->otherKind == CONTACT_TERRAIN && c->otherPrim != 0 &&
        (rd16(ptr32<uint8_t>(c->otherPrim + 6, 2)) & kQorbullKillFace)) {
        // Raised before the effect is spawned, because the effect is made from the object as it
        // then stands.
        obj->pos.z = fx::trunc16(obj->pos.z + 1280);
        fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
        objectKillUnlessDead(obj);
    }
}

const ObjectScript kLairFanRows[] = {
    {"qorfan__", "qorop___", qorfanInit, qorfanProcess, objectNullHandler},
    {"qorbull_", "qorop___", qorbullInit, qorbullProcess, qorbullCollide},
    {},
};
