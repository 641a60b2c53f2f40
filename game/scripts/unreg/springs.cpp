/*
 * Throws the hero upward from two kinds of surface. A contact callback marks him as standing
 * there, and the next process uses up the mark. The board goes through a dip, a damped return and
 * a throw that its process steers until he lands, with the strength picked by how far from the
 * centre he came down. The trampoline launches him straight from the callback and leaves only its
 * animation to the process.
 */
#include "game/scripts/unreg/springs.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"

namespace {

// The rows are ordered by distance and land takes the first whose bound exceeds the landing's, so
// a new row must keep that order.
struct Band {
    int64_t below; // squared distance from the board's centre
    int32_t speed;
    int32_t timer; // the linked object's timer, set only when it is 0
    int32_t divisor;
    int32_t linkedWord;
};
// The bounds are the squares of 102.4, 204.8, 307.2, 409.6 and about 1619 units.
constexpr Band kBands[kSpringboardBands] = {
    {10486, -96, 450, 38, 500},     {41943, -80, 350, 35, -1500},  {94372, -64, 300, 32, -2000},
    {167772, -48, 250, 29, -2500}, {2621440, -32, 200, 26, -3000},
};

int64_t squaredXY(const SVector& a, const SVector& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

int32_t& scriptWord(Object* obj, int i) {
    return reinterpret_cast<int32_t&>(obj->script[i]);
}

// The band of a dip speed (-96 is band 0, -32 band 4).
int32_t bandOf(int32_t bandSpeed) {
    // Relies on the table's speeds rising in steps of 16: -64 gives (-64 + 96) / 16 = 2.
    return (bandSpeed - kBands[0].speed) / 16;
}

// Sets up the dip and the throw for one landing. Without a target the aim is the hero's own
// position, so distance and throw speed come to 0 and he gets no sideways push.
void land(Object* obj, SpringboardData& d, Object* hero) {
    Object* target = unreg::memberObject(obj, 1);
    Object* linked = unreg::memberObject(obj, 3);
    const SVector aim = target != nullptr ? target->pos : hero->pos;
    const int64_t d2 = squaredXY(obj->pos, hero->pos), t2 = squaredXY(hero->pos, aim);
    d.throwHeading = ratan2(aim.y - hero->pos.y, aim.x - hero->pos.x);
    for (int32_t b = 0; b < kSpringboardBands; ++b) {
        const Band& band = kBands[b];
        if (d2 >= band.below) continue;
        d.speed = d.bandSpeed = band.speed;
        if (target != nullptr) scriptWord(target, kBandWord) = b;
        if (linked != nullptr) {
            if (scriptWord(linked, kLinkedTimerWord) == 0) scriptWord(linked, kLinkedTimerWord) = band.timer;
            scriptWord(linked, kLinkedWord) = band.linkedWord;
        }
        // The divisor acts as a number of frames: a landing in band 0 with the target 1900 units
        // away gives 1900 / 38 = 50 units a frame. The clamp keeps a larger squared distance from
        // wrapping in the 32-bit cast.
        d.throwSpeed = int32_t(isqrt(uint32_t(std::min<int64_t>(t2, UINT32_MAX)))) / band.divisor;
        d.engine.state = SPRING_DIP;
        d.height = obj->pos.z * 4096;
        return;
    }
    // Beyond the last band the board dips as it did for the last landing; before any landing in a band
    // there is no dip to repeat.
    if (d.bandSpeed == 0) return;
    d.speed = d.bandSpeed;
    d.engine.state = SPRING_DIP;
    d.height = obj->pos.z * 4096;
}

} // namespace

void springboardCollide(Object* obj, GameState* gs) {
    if (!unreg::heroStoodOn(obj, gs)) return;
    scriptData<SpringboardData>(obj).rider = 1;
    gs->player->flags |= kObjRiderOn;
}

void springboardProcess(Object* obj, GameState* gs) {
    Object* hero = gs->player;
    if (obj->placement == nullptr || hero == nullptr) return;
    SpringboardData& d = scriptData<SpringboardData>(obj);
    const int32_t rest = obj->placement->z();
    const int16_t before = obj->pos.z;
    obj->refPos.z = before;
    // A hero already rising at 10 or more is not landing. A dip under way is not restarted, but a
    // returning board can be landed on again.
    if (d.rider == 1 && playerVelocity(hero)[2] < 10 && d.engine.state != SPRING_DIP) land(obj, d, hero);
    if (d.engine.state == SPRING_DIP) {
        obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
        d.speed += kSpringDipReturn;
        // An exact match, so kSpringDipReturn must divide twice each band's speed (192, 160, 128,
        // 96 and 64), or the dip would step past its end.
        if (d.speed == -d.bandSpeed) {
            // Until here speed was in whole units; the return phase counts it in 1/4096 units,
            // like height.
            d.speed = -d.bandSpeed * 4096;
            d.engine.state = SPRING_BACK;
            playerVelocity(hero)[2] = kSpringHeroSpeed - kSpringBandSpeedStep * bandOf(d.bandSpeed);
            d.throwFlag = THROW_RUNNING;
            hero->flags |= kPlayerHoldFlag;
            hero->rot.z = fx::trunc16(d.throwHeading + 1024);
        }
        if (d.rider == 1) hero->pos.z = fx::trunc16(hero->pos.z + (obj->pos.z - before) - kSpringRiderSink);
    } else if (d.engine.state == SPRING_BACK) {
        // A damped spring: a quarter of the speed is taken off, and the offset from rest pulls
        // back at 512 per unit. At a standstill 8 units below rest this gives 4096, one unit a
        // frame upward.
        const int32_t accel = -(d.speed >> 2) - ((obj->pos.z - rest) << 9);
        d.speed += accel;
        d.height += d.speed;
        obj->pos.z = fx::trunc16(d.height >> 12);
        // The shift rounds down, so speeds from 0 to 4095 pass as still, while even -1 counts as
        // moving.
        if ((d.speed >> 12) == 0 && obj->pos.z == rest) d.engine.state = SPRING_IDLE;
    }
    d.rider = 0;
    hero->flags &= ~kObjRiderOn;
    // No other object ends a throw, and a throw that never ended would keep the hero off his pad for
    // good: it ends when the hero, once in the air, stands on the ground again.
    if (d.throwFlag == THROW_RUNNING && !objectIsGrounded(hero)) {
        d.throwFlag = THROW_FLYING;
    } else if (d.throwFlag == THROW_FLYING && objectIsGrounded(hero)) {
        d.throwFlag = THROW_END;
    }
    if (springboardThrowing(d)) {
        hero->rot.z = fx::trunc16(d.throwHeading + 1024);
        hero->pos.x = fx::trunc16(hero->pos.x + unreg::cosMul(d.throwHeading, d.throwSpeed));
        hero->pos.y = fx::trunc16(hero->pos.y + unreg::sinMul(d.throwHeading, d.throwSpeed));
    } else if (d.throwFlag == THROW_END) {
        d.throwSpeed = 0;
        d.throwFlag = THROW_NONE;
        // Undoes what the landing and the launch set: the target's band word here, then the hold
        // flag on the hero.
        if (Object* target = unreg::memberObject(obj, 1)) scriptWord(target, kBandWord) = kSpringboardNoBand;
        hero->flags &= ~kPlayerHoldFlag;
    }
}

void trampolineInit(Object* obj, GameState*) {
    TrampolineData& d = scriptData<TrampolineData>(obj);
    d.mode = obj->params != 0 ? unreg::word(obj->params, 0) : 0;
    obj->anim = 0;
    obj->frame = 0;
}

void trampolineCollide(Object* obj, GameState* gs) {
    if (!unreg::heroStoodOn(obj, gs)) return;
    TrampolineData& d = scriptData<TrampolineData>(obj);
    Object* hero = gs->player;
    d.rider = 1;
    PlayerState* ps = playerState(gs);
    if (d.mode == 1 && ps != nullptr) ps->setI16(pst::kFallHeight, 0);
    // The hero's state has to be read before playerEnterLaunch below puts him into the launch.
    const int32_t speed = playerStateWord(hero) == PS_BOUNCE ? kTrampolineDiveSpeed : kTrampolineSpeed;
    playerVelocity(hero)[2] = speed;
    hero->pos.z = fx::trunc16(hero->pos.z + speed);
    playerEnterLaunch(gs);
    if (ps != nullptr)
        for (uint32_t k = 0; k < 3; ++k) {
            ps->setI16(pst::kImpulse + 2 * k, 0);
            ps->setI16(pst::kImpulseDamping + 2 * k, 0);
        }
}

// Plays the animation once per bounce: a contact while it runs does not rewind the frame. On the
// last frame it returns to frame 0 and waits for a new contact.
void trampolineProcess(Object* obj, GameState*) {
    TrampolineData& d = scriptData<TrampolineData>(obj);
    if (d.rider != 0) d.engine.state = 1;
    if (d.engine.state == 1) {
        objectAnimate(obj, -1);
        if (obj->frame == animLastFrame(obj)) {
            d.engine.state = 0;
            obj->frame = 0;
        }
    }
    d.rider = 0;
}

const ObjectScript kSpringRows[] = {
    {"springbd", nullptr, nullptr, springboardProcess, springboardCollide},
    {"trampln_", nullptr, trampolineInit, trampolineProcess, trampolineCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
