// The launch pad: raises the hero straight up by a set height in slowing steps, for any hero, a charged
// hero only, or a hero that bounces or jumps on it.
#include <algorithm>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/unreg/unreg.h"

namespace {

constexpr char kLaunchName[] = "launch__";
constexpr int32_t kHoldValueWord = 8; // the type data's i16 that a bounce pad holds the hero with
constexpr int32_t kBodyParts = 8;     // the hero's body primitives are numbered below this

LaunchData& pad(Object* obj) {
    return scriptData<LaunchData>(obj);
}

// The test on risen covers LAUNCH_RISEN too: a pad counts as busy until launchProcess sees the
// hero land and clears it.
bool busy(Object* obj) {
    return obj->state() == LAUNCH_RISE || obj->state() == LAUNCH_HOLD || pad(obj).risen > 0;
}

// One throw at a time for the whole group, since two pads raising the hero together would both add
// to its height. Group members that are not launch pads are skipped before their script data is
// read as LaunchData.
bool launchAnyBusy(Object* obj) {
    bool any = busy(obj);
    forEachLiveGroupMember(obj, [&](Object* m) {
        if (m->process == launchProcess && objectIsNamed(m, kLaunchName) && busy(m)) any = true;
    });
    return any;
}

// Shows the pad and starts the squash countdown. Without LAUNCH_STAY the pad also jumps under the
// hero in x and y; launchProcess puts it back home when the countdown ends.
void launchSquash(Object* obj, GameState* gs) {
    LaunchData& d = pad(obj);
    obj->flags &= ~OBJ_HIDDEN;
    d.squash = kLaunchSquashPeriod;
    if (!(d.flags & LAUNCH_STAY) && gs->player != nullptr) {
        obj->pos.x = gs->player->pos.x;
        obj->pos.y = gs->player->pos.y;
    }
}

// Starts the fixed-height throw. Both callers have already checked that the hero exists and that
// no pad of the group is busy.
void launchRise(Object* obj, GameState* gs) {
    LaunchData& d = pad(obj);
    Object* hero = gs->player;
    obj->flags |= kLaunchBusyFlag;
    launchSquash(obj, gs);
    // The hero's two ground heights: the one its landing is measured from, and its fall start.
    hero->groundZ = fx::trunc16(hero->pos.z - 1);
    PlayerState* ps = playerStateOf(hero);
    if (ps != nullptr) ps->setI16(pst::kFallStartZ, fx::trunc16(hero->pos.z - 1));
    obj->state() = LAUNCH_RISE;
    d.step = d.firstStep;
    d.risen = 0;
    hero->flags |= kHeroRisingFlag;
    // launchProcess moves the hero by writing its z directly, so vertical velocity and gravity
    // start at zero, and the impulses below are cleared with their damping; left-over motion would
    // add to the set height.
    hero->script[kPlayerVelocityWord + 2] = 0;
    hero->script[kPlayerGravityWord] = 0;
    playerEnterLaunch(gs);
    if (ps != nullptr)
        for (uint32_t k = 0; k < 3; ++k) {
            ps->setI16(pst::kImpulse + 2 * k, 0);
            ps->setI16(pst::kImpulseDamping + 2 * k, 0);
        }
    objectPlaySound(obj, kLaunchSound, 0);
}

// Starts the other kind of launch: the hero is not moved by the pad but flies under its own launch
// gravity, or zero gravity without a state record. risen stays untouched, so only the state marks
// this pad as busy.
void launchHold(Object* obj, GameState* gs) {
    Object* hero = gs->player;
    obj->flags |= kLaunchBusyFlag;
    launchSquash(obj, gs);
    obj->state() = LAUNCH_HOLD;
    pad(obj).holdFrames = 0;
    const PlayerState* ps = playerStateOf(hero);
    hero->script[kPlayerGravityWord] = uint32_t(int32_t(ps != nullptr ? ps->i16(pst::kGravityLaunch) : 0));
    playerFlagsWord(hero) |= kHeroLaunchGravity;
    objectPlaySound(obj, kLaunchSound, 0);
}

// A bounce pad holds a hero whose state record has its hold-launch switch set, and raises any other.
bool heroHoldsLaunch(Object* hero) {
    const PlayerState* ps = playerStateOf(hero);
    return ps != nullptr && ps->i16(pst::kHoldLaunch) != 0;
}

// Each frame of a hold: the hero flies with the pad's hold value as its speed factor, and its
// animation stays one frame short of its end, so that the pose neither ends nor wraps while held.
void launchHoldStep(Object* obj, Object* hero) {
    LaunchData& d = pad(obj);
    playerFlagsWord(hero) |= kHeroLaunchHeld;
    if (PlayerState* ps = playerStateOf(hero); ps != nullptr) ps->setI16(pst::kSpeedFactor, d.holdValue);
    const int32_t last = animLastFrame(hero);
    // The test for last > 0 keeps a one-frame animation from being set to frame -1.
    if (last > 0 && hero->frame >= last) hero->frame = int16_t(last - 1);
    d.holdFrames = int16_t(d.holdFrames + 1);
}

void returnHome(Object* obj) {
    const LaunchData& d = pad(obj);
    obj->pos = SVector{d.home[0], d.home[1], d.home[2]};
}

} // namespace

// The block in params wins over the type data and gives only a height; step and flags then keep
// their defaults, which makes a pad for charged heroes. Type data holds 16-bit values: height,
// first step, flags and, for bounce pads, the hold value at byte 16.
void launchInit(Object* obj, GameState*) {
    LaunchData& d = pad(obj);
    d.home[0] = obj->pos.x, d.home[1] = obj->pos.y, d.home[2] = obj->pos.z;
    obj->flags |= OBJ_HIDDEN;
    d.height = kLaunchHeight;
    d.firstStep = kLaunchStep;
    d.flags = 0;
    const Addr32 data = obj->typeData;
    if (obj->params != 0) {
        d.height = fx::trunc16(unreg::word(obj->params, 0));
    } else if (data != 0) {
        d.height = rdI16(ptr32<uint8_t>(data, 2));
        d.firstStep = rdI16(ptr32<uint8_t>(data + 2, 2));
        d.flags = rdI16(ptr32<uint8_t>(data + 4, 2));
    }
    d.amplitude = (d.flags & LAUNCH_SQUASH) ? kLaunchSquashAmplitude : 0;
    d.holdValue = kLaunchHoldValue;
    if ((d.flags & LAUNCH_ON_BOUNCE) && data != 0) d.holdValue = rdI16(ptr32<uint8_t>(data + 2 * kHoldValueWord, 2));
    d.step = d.firstStep;
}

// A plain pad throws from here at once. A bounce pad only notes the contact, and launchProcess
// decides, because it needs the jump button and the hero's state.
void launchCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || gs == nullptr || gs->player == nullptr || r->other != gs->player) return;
    // Only a body part of the hero counts, and not the part that carries what the hero holds.
    if (r->otherKind != CONTACT_BOX || contactClass(r) >= kBodyParts ||
        playerPartIsHeld(gs->player, r->otherPrim))
        return;
    LaunchData& d = pad(obj);
    if (obj->state() != LAUNCH_IDLE || d.risen > 0) return;
    if (d.flags & LAUNCH_ON_BOUNCE) {
        playerFlagsWord(gs->player) |= kHeroLaunchAsked;
        d.flags = int16_t(d.flags | LAUNCH_HERO_ON);
        return;
    }
    // The charge counts only for a pad with no flags at all; a pad with other flags needs
    // LAUNCH_NO_CHARGE to throw from here.
    const bool throws = (d.flags & LAUNCH_NO_CHARGE) != 0 || (d.flags == 0 && circuitHeroCharged(gs));
    if (throws && !launchAnyBusy(obj)) launchRise(obj, gs);
}

// Runs the launch from start to landing. A launch begun at the top already gets its first squash
// and its first hold or rise step in the same call.
void launchProcess(Object* obj, GameState* gs) {
    LaunchData& d = pad(obj);
    Object* hero = gs != nullptr ? gs->player : nullptr;
    if (hero == nullptr) return;
    const uint32_t heroState = hero->script[kPlayerStateWord];
    if (obj->state() == LAUNCH_IDLE && (d.flags & LAUNCH_ON_BOUNCE) && (d.flags & LAUNCH_HERO_ON)) {
        const bool asked = (gs->pads[0].pressed & PAD_JUMP) != 0 || heroState == PS_BOUNCE || heroState == PS_REBOUND;
        if (asked && !launchAnyBusy(obj)) {
            if (heroHoldsLaunch(hero))
                launchHold(obj, gs);
            else
                launchRise(obj, gs);
        }
    }
    if (d.squash > 0) {
        d.squash = int16_t(std::max(0, d.squash - kLaunchSquashStep));
        // From 20 the countdown runs 16, 12, 8, 4, 0. With an amplitude of 512 the first scale is
        // 4096 + 16 * 512 / 20 = 4505, and the last is exactly 4096; an amplitude of 0 leaves the
        // size alone.
        const int32_t s = 4096 + d.squash * d.amplitude / kLaunchSquashPeriod;
        obj->scale.x = obj->scale.y = obj->scale.z = fx::trunc16(s);
        if (d.squash == 0) {
            // A pad with LAUNCH_SQUASH stays visible after its first launch; the others show only
            // during the countdown.
            if (!(d.flags & LAUNCH_SQUASH)) obj->flags |= OBJ_HIDDEN;
            returnHome(obj);
        }
    }
    if (obj->state() == LAUNCH_HOLD) launchHoldStep(obj, hero);
    if (obj->state() == LAUNCH_RISE) {
        // Height 1280 and first step 128 give n = 10 and a slowing point of 128 * (10 - 4) = 768.
        // The hero rises 128 a frame up to 896, then 96, 64 and 32 a frame. The zero test guards
        // the division.
        const int32_t n = d.firstStep > 0 ? d.height / d.firstStep : 0;
        const int32_t rest = d.height - d.risen;
        // The last step is cut to what is left, so the hero rises by exactly the set height
        // whatever the steps add up to.
        if (rest <= d.step) {
            hero->pos.z = fx::trunc16(hero->pos.z + rest);
            d.risen = d.height;
            obj->state() = LAUNCH_RISEN;
            hero->flags &= ~kHeroRisingFlag;
        } else {
            hero->pos.z = fx::trunc16(hero->pos.z + d.step);
            d.risen += d.step;
            if (d.risen > d.firstStep * (n - d.firstStep / 32) && d.step > 32) d.step -= 32;
        }
    }
    // A hold must last five steps before landing can end it; otherwise a hero still grounded when
    // the hold starts would end it at once.
    const bool leaving = obj->state() == LAUNCH_RISEN || (obj->state() == LAUNCH_HOLD && d.holdFrames > kLaunchHoldLeaveFrames);
    if (leaving && (objectIsGrounded(hero) || heroState == PS_LEDGE_CLIMB)) {
        obj->flags &= ~kLaunchBusyFlag;
        playerFlagsWord(hero) &= ~(kHeroLaunchHeld | kHeroLaunchGravity);
        obj->state() = LAUNCH_IDLE;
        // Clearing risen along with the state frees the group, so that launchAnyBusy lets the next
        // pad throw.
        d.risen = 0;
        d.step = d.firstStep;
    }
    if (obj->state() == LAUNCH_RISE || obj->state() == LAUNCH_HOLD) {
        const ObjectDef* def = SpawnTable[kLaunchShardRow].def;
        const Model* m = def != nullptr ? defModel(def, 0) : nullptr;
        if (m != nullptr && gFxSystem != nullptr) fxShatterModel(&hero->pos, m, gFxSystem, kLaunchShards);
    }
    // The contact mark lasts one frame: launchCollide must set it again, or a jump made after
    // leaving the pad would still launch. It is cleared last because the test at the top reads it.
    d.flags = int16_t(d.flags & ~LAUNCH_HERO_ON);
}

const ObjectScript kLaunchRows[] = {
    {"launch__", "circuit_", launchInit, launchProcess, launchCollide},
    {"launch__", "kungfu__", launchInit, launchProcess, launchCollide},
    {"launch__", "spy_____", launchInit, launchProcess, launchCollide},
    {},
};
