/*
 * Runs three unrelated scripts: a pair of columns that answer each other's height, a flower that
 * throws the hero upward, and a bone that breaks when hit. The column and flower collision
 * callbacks leave state behind for the process callback: a column sets its own and its partner's
 * push, the flower notes the touch and a pending launch. The bone acts entirely in its collision
 * callback.
 */
#include "game/scripts/prehst/columns.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/pad.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerride.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/prehst/prehst.h"

namespace {

// ---- Seesaw column ----------------------------------------------------------------------------------

TtplatData& column(Object* obj) {
    return scriptData<TtplatData>(obj);
}

// The other column of the pair: entry 1 of the group when entry 2 is this one, else entry 2. Only a
// live seesaw column counts.
Object* partner(const Object* obj) {
    const Placement* p = obj->placement;
    Object* second = groupEntryObject(p, 2);
    Object* other = second == obj ? groupEntryObject(p, 1) : second;
    // The process pointer is compared because callers go on to treat the partner's script data as
    // TtplatData.
    return other != nullptr && other != obj && other->process == ttplatProcess ? other : nullptr;
}

void blockPartner(const Object* obj) {
    // One column at its limit stops the other, so the pair does not go on moving one-sided. The
    // block ends when the blocked column is stood on or begins its return.
    if (Object* o = partner(obj)) column(o).engine.subState = 1;
}

void changeHeight(Object* obj, int32_t by) {
    obj->scale.z = int16_t(std::clamp<int32_t>(obj->scale.z + by, kColumnLowest, kColumnHighest));
}

void sink(Object* obj, TtplatData& t) {
    if (obj->scale.z <= kColumnLowest)
        blockPartner(obj);
    else if (t.engine.subState == 0)
        changeHeight(obj, t.heightSpeed);
}

void rise(Object* obj, TtplatData& t) {
    if (obj->scale.z < kColumnHighest) {
        if (t.engine.subState == 0) changeHeight(obj, t.heightSpeed);
    } else {
        blockPartner(obj);
    }
}

} // namespace

void ttplatInit(Object* obj, GameState*) {
    TtplatData& t = column(obj);
    if (obj->params == 0) return;
    t.restHeight = rdI32(ptr32<uint8_t>(obj->params, 4));
    obj->scale.z = int16_t(std::clamp<int32_t>(t.restHeight, kColumnLowest, kColumnHighest));
    // With speed 0 the first processed frame finds nothing to coast and moves on to returning.
    t.engine.state = COLUMN_COASTING;
    t.heightSpeed = 0;
    t.heightAccel = 2;
}

// A column without its block has no rest height: it stays as placed.
void ttplatCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (obj->params == 0 || c == nullptr || c->otherKind != kContactStoodOn || c->other != gs->player) return;
    TtplatData& t = column(obj);
    if (t.engine.state != COLUMN_PUSHED_DOWN) {
        t.engine.state = COLUMN_PUSHED_DOWN;
        // Taking the minimum keeps a faster descent and overrides any rise; the partner gets the
        // mirror image with the maximum.
        t.heightSpeed = std::min(t.heightSpeed, -kColumnPush);
        t.heightAccel = -1;
        if (Object* o = partner(obj); o != nullptr && o->params != 0) {
            TtplatData& p = column(o);
            p.engine.state = COLUMN_PUSHED_UP;
            p.heightAccel = 1;
            p.heightSpeed = std::max(p.heightSpeed, kColumnPush);
        }
    }
    t.engine.subState = 0;
}

void ttplatProcess(Object* obj, GameState*) {
    if (obj->params == 0) return;
    TtplatData& t = column(obj);
    switch (t.engine.state) {
    case COLUMN_PUSHED_DOWN:
        if (t.heightSpeed > -kColumnTopSpeed) t.heightSpeed += t.heightAccel;
        sink(obj, t);
        // A push lasts one frame: standing contact has to renew it. Otherwise the reversed
        // acceleration brakes the column, for example from -6 through -4 and -2 to 0, and then the
        // return begins.
        t.engine.state = COLUMN_COASTING;
        t.heightAccel = 2;
        break;
    case COLUMN_PUSHED_UP:
        if (t.heightSpeed < kColumnTopSpeed) t.heightSpeed += t.heightAccel;
        rise(obj, t);
        t.engine.state = COLUMN_COASTING;
        t.heightAccel = -2;
        break;
    case COLUMN_COASTING:
        if (t.heightSpeed > 0 && t.heightAccel < 0) {
            t.heightSpeed += t.heightAccel;
            rise(obj, t);
        } else if (t.heightSpeed < 0 && t.heightAccel > 0) {
            t.heightSpeed += t.heightAccel;
            sink(obj, t);
        } else {
            t.engine.state = COLUMN_RETURNING;
            t.engine.subState = 0;
        }
        break;
    case COLUMN_RETURNING: {
        // Stopping once the gap is smaller than one step keeps the column from stepping back and
        // forth across its rest height.
        const int32_t gap = t.restHeight - obj->scale.z;
        if (std::abs(gap) < kColumnReturn)
            t.engine.state = COLUMN_AT_REST;
        else
            changeHeight(obj, gap > 0 ? kColumnReturn : -kColumnReturn);
        break;
    }
    default: break;
    }
}

// ---- Launcher flower --------------------------------------------------------------------------------

namespace {

constexpr uint32_t kStandStates = PS_IDLE | PS_WALK | PS_RUN | PS_JUMP | PS_TAIL_WHIP | PS_BOUNCE | PS_FALL |
                                  PS_REBOUND | PS_STOP | PS_LAND | PS_DUCK | PS_DUCK_WHIP | PS_EDGE;
constexpr uint32_t kBounceStates = (kStandStates & ~uint32_t(PS_TAIL_WHIP)) | PS_STAND_UP;

ZvioletData& flower(Object* obj) {
    return scriptData<ZvioletData>(obj);
}

// The flower may act on the hero: not invulnerable, or with the counter of a hurt running.
bool heroOpen(const GameState* gs) {
    const PlayerState* ps = playerState(gs);
    return !playerIsInvulnerable() || (ps != nullptr && ps->i16(pst::kInvulnerable) != 0);
}

void collideParts(Object* obj, GameState* gs) {
    // Clearing the group first matters: OBJ_KEEP_ALIVE also marks the flower that is lifting the
    // hero, and this flower may be a group member itself, so its own flag is set last.
    forEachLiveGroupMember(obj, [](Object* member) { member->flags &= ~uint32_t(OBJ_KEEP_ALIVE); });
    gs->player->flags |= kObjNoGravity;
    obj->flags |= OBJ_KEEP_ALIVE;
}

void zvioletReset(Object* obj, GameState* gs) {
    // Gravity is given back just by a flower that still holds the mark; one whose mark was taken
    // over by another leaves the hero alone.
    if (obj->flags & OBJ_KEEP_ALIVE) {
        obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
        gs->player->flags &= ~uint32_t(kObjNoGravity);
    }
    flower(obj).liftLeft = 0;
}

void launch(Object* obj, GameState* gs, ZvioletData& z, uint8_t row) {
    Object* hero = gs->player;
    // A pending count of 2 gives the launch of row 1 and leaves 1, so the next frame with a touch
    // gives the hop of row 0; at 0 the hero bounces in place.
    if (z.pending != 0) z.pending -= 1;
    z.row = row;
    playerVelocity(hero)[2] = 0;
    hero->script[kPlayerGravityWord] = 0;
    z.bounceFrame = 0;
    playerEnterLaunch(gs);
    if (PlayerState* ps = playerState(gs)) {
        const int16_t wanted = ps->i16(pst::kWantedHeading);
        int32_t ix = 0, iy = 0;
        // The sideways push needs a wanted heading that the hero already faces. Heading 1024 gives
        // ix = launchSpeed and iy = 0; a wanted value of 0 counts as none.
        if (wanted != 0 && wanted == hero->rot.z) {
            ix = rsin(hero->rot.z) * z.rows[row].launchSpeed / 4096;
            iy = -rcos(hero->rot.z) * z.rows[row].launchSpeed / 4096;
        }
        ps->setI16(pst::kImpulse, ix);
        ps->setI16(pst::kImpulse + 2, iy);
        // No vertical impulse: lift raises the hero by changing pos.z itself.
        ps->setI16(pst::kImpulse + 4, 0);
        for (uint32_t i = 0; i < 3; ++i)
            ps->setI16(pst::kImpulseDamping + 2 * i, 0);
        playerTopSpeed(ps);
    }
    setAnimation(obj, 0, 0);
    prehstSound(obj, kFlowerLaunchSound);
    z.liftLeft = z.rows[row].liftFrames;
}

void bounceInPlace(Object* obj, GameState* gs, ZvioletData& z) {
    Object* hero = gs->player;
    if (!heroOpen(gs) || !(playerStateWord(hero) & kBounceStates)) return;
    if (gs->pads[0].pressed & PAD_JUMP) {
        prehstSound(obj, kFlowerLaunchSound);
        return;
    }
    // A hero model without the bounce animation is left in its own.
    const int32_t frames = animFramesOf(hero, kFlowerBounceAnim);
    if (frames <= 0) return;
    hero->anim = uint8_t(kFlowerBounceAnim);
    // The phase of the bounce lives in the flower and is written over whatever frame the hero had.
    hero->frame = z.bounceFrame;
    z.bounceFrame += 1;
    if (z.bounceFrame >= frames) {
        z.bounceFrame = 0;
        prehstSound(obj, kFlowerBounceSound);
    }
}

void lift(Object* obj, GameState* gs, ZvioletData& z) {
    Object* hero = gs->player;
    if (playerStateWord(hero) == PS_LEDGE_CLIMB) {
        zvioletReset(obj, gs);
        return;
    }
    const FlowerLaunch& r = z.rows[z.row];
    const int32_t passed = r.liftFrames - z.liftLeft;
    // The step shrinks linearly and can turn negative: with liftStart 40 and liftDecrement 4 it is
    // 40, 36, down to 0 at passed 10, then the hero sinks. Once liftLeft is 0, passed stays at
    // liftFrames and the step stays constant.
    hero->pos.z = int16_t(hero->pos.z + r.liftStart - passed * r.liftDecrement);
    const int32_t base = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
    // The first two frames ignore the grounded test, since the hero may still count as standing at
    // take-off.
    if (hero->pos.z <= base || (objectIsGrounded(hero) && passed > 1)) {
        zvioletReset(obj, gs);
        return;
    }
    if (z.liftLeft > 0) z.liftLeft -= 1;
}

} // namespace

void zvioletInit(Object* obj, GameState*) {
    ZvioletData& z = flower(obj);
    if (obj->typeData != 0) {
        const uint8_t* t = ptr32<uint8_t>(obj->typeData, zviol::kBytes);
        if (t[zviol::kFlag] != 0) obj->flags2 |= OBJ2_DEF_8;
        z.rows[0] = *reinterpret_cast<const FlowerLaunch*>(t + zviol::kHop);
        z.rows[1] = *reinterpret_cast<const FlowerLaunch*>(t + zviol::kLaunch);
    }
    setAnimation(obj, 1, 0);
    z.bounceFrame = 0;
}

void zvioletCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    if (c == nullptr || c->other == nullptr || c->other != hero) return;
    ZvioletData& z = flower(obj);
    playerFlagsWord(hero) |= kHeroOnFlower;
    if (c->thisKind != 2 || c->otherKind != kContactStoodOn || !heroOpen(gs)) return;
    const uint32_t state = playerStateWord(hero);
    if (!(state & kStandStates)) return;
    // A launch is armed on a fresh touch, not while the hero stays on: he must arrive bouncing or
    // rebounding, or hold jump without kHeroSkipsBounce.
    if (!z.touchedBefore && ((state & (PS_BOUNCE | PS_REBOUND)) ||
                             (!(hero->flags & kHeroSkipsBounce) && (gs->pads[0].held & PAD_JUMP))))
        z.pending = 2;
    collideParts(obj, gs);
    z.touched = 1;
}

void zvioletProcess(Object* obj, GameState* gs) {
    ZvioletData& z = flower(obj);
    animAdvance(obj, 0);
    if (animEnded(obj)) setAnimation(obj, 1, 0);
    if (z.touched) {
        if (z.pending == 2)
            launch(obj, gs, z, 1);
        else if (z.pending == 1)
            launch(obj, gs, z, 0);
        else
            bounceInPlace(obj, gs, z);
    }
    // Runs without a touch as well, because the lift goes on after the hero has left the flower.
    if (obj->flags & OBJ_KEEP_ALIVE) lift(obj, gs, z);
    // Rolls the touch over by one frame, so that zvioletCollide can tell a landing from continued
    // standing.
    z.touchedBefore = z.touched;
    z.touched = 0;
}

// ---- Breakable bone ---------------------------------------------------------------------------------

void brkboneInit(Object*, GameState*) {}
void brkboneProcess(Object*, GameState*) {}

void brkboneCollide(Object* obj, GameState* gs) {
    if (obj->collision == nullptr || !contactIsPlayerAttack(obj->collision, gs)) return;
    // Model 1 exists just when the definition has more than one, so a bone with a single model
    // keeps its shape.
    if (defModelCount(obj->def) > 1) obj->model = 1;
    objectKillEx(obj, 5, -1);
}

const ObjectScript kColumnRows[] = {
    {"ttplat__", "prehst__", ttplatInit, ttplatProcess, ttplatCollide},
    {"zviolet_", "prehst__", zvioletInit, zvioletProcess, zvioletCollide},
    {"brkbone_", "prehst__", brkboneInit, brkboneProcess, brkboneCollide},
    {"brkbone_", "kungfu__", brkboneInit, brkboneProcess, brkboneCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
