/*
 * Runs a pair of posts that rise when the player enters the box around them, flash, and send arcs
 * from the first post to the second. The first post of the group leads: both posts copy its state
 * each frame, and it alone spawns the flash and the arcs. Half of the flash's life, read back
 * after the spawn, sets the rhythm of the arcs, so without a flash life there are none. An arc
 * copies its settings from the post that made it and then lives by itself until it arrives, times
 * out or the player leaves. Touching a post or an arc hurts the player and throws them up.
 */
#include "game/scripts/scifi/zapper.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/steer.h"

namespace {

constexpr int32_t kDecayDivisor = 10;

ZapPostData& post(Object* obj) {
    return scriptData<ZapPostData>(obj);
}

// The object's index in its placement group, from 0; -1 outside a group.
int32_t groupIndexOf(const Object* obj) {
    const Placement* p = obj->placement;
    const int32_t n = p != nullptr ? groupCount(p) : 0;
    for (int32_t i = 1; i <= n; ++i)
        if (groupEntry(p, i) == p) return i - 1;
    return -1;
}

// Overrides of the group's block: one i16 per set mask bit, in bit order.
void applyOverrides(int16_t timing[ZAP_TIMINGS], Addr32 block) {
    if (block == 0) return;
    const uint16_t mask = rd16(ptr32<const uint8_t>(block + 2, 2));
    uint32_t at = kZapperParamsHead;
    for (int32_t bit = 0; bit < ZAP_TIMINGS; ++bit)
        if (mask & (1u << bit)) {
            timing[bit] = rdI16(ptr32<const uint8_t>(block + at, 2));
            at += 2;
        }
}

// The arcs fall on the flash's half life after the first delay, then every arcGap + half life frames.
bool arcTime(const ZapPostData& z) {
    const int32_t period = z.timing[ZAP_ARC_GAP] + z.flashHalf;
    if (z.flashHalf <= 0) return false;
    const int32_t since = z.timer - z.timing[ZAP_FIRST_DELAY];
    return since == z.flashHalf || (period > 0 && since % period == 0);
}

// The life is filled in by zapflshInit, so this relies on it having run during the spawn. No flash
// gives 0, which keeps arcTime false.
int16_t halfFlashLife(const Object* flash) {
    return flash != nullptr ? int16_t(scriptData<ZapflshData>(const_cast<Object*>(flash)).life / 2) : 0;
}

void leaveBox(Object*, ZapPostData& z) {
    z.state = (z.flags & ZAP_SINK_ON_LEAVE) ? ZAP_SINKING : ZAP_IDLE_UP;
}

// The flash and the arc face the second post, then turn a quarter turn back: their models lie along x.
void faceAcross(Object* obj, const Object* target) {
    // They share the first post's placement, whose yaw they are drawn with.
    obj->rot.z = int16_t(objectYawFor(obj, yawFacing(target->pos.x - obj->pos.x, target->pos.y - obj->pos.y) - 1024));
}

} // namespace

// The box holds the three lowest coordinates, then the three highest; its borders count as inside.
int32_t zapperPlayerInBox(const Object* player, const int16_t box[6]) {
    if (player == nullptr) return 0;
    const SVector& p = player->pos;
    return p.x >= box[0] && p.y >= box[1] && p.z >= box[2] && p.x <= box[3] && p.y <= box[4] && p.z <= box[5];
}

// The same speed serves for the lift and for the sideways throw. At yaw 0 a speed of 100 gives an
// impulse of (0, 100) and a damping of (0, -10), a tenth of it against the motion. An invulnerable
// player is left alone, and the frames granted here keep a lasting touch from throwing again at
// once.
void zapperShock(Object* source, GameState* gs, int32_t speed) {
    Object* hero = gs->player;
    if (hero == nullptr || playerIsInvulnerable()) return;
    playerHurtByObject(source, gs);
    playerVelocity(hero)[2] = speed;
    hero->pos.z = int16_t(hero->pos.z + speed);
    if (PlayerState* ps = playerStateOf(hero)) {
        const int16_t ix = int16_t((-rsin(hero->rot.z) * speed) >> 12);
        const int16_t iy = int16_t((rcos(hero->rot.z) * speed) >> 12);
        ps->setI16(pst::kImpulse, ix);
        ps->setI16(pst::kImpulse + 2, iy);
        ps->setI16(pst::kImpulse + 4, 0);
        ps->setI16(pst::kImpulseDamping, int16_t(-ix / kDecayDivisor));
        ps->setI16(pst::kImpulseDamping + 2, int16_t(-iy / kDecayDivisor));
        ps->setI16(pst::kImpulseDamping + 4, 0);
        playerEnterLaunch(gs);
        ps->setI16(pst::kInvulnerable, kZapInvulnerableFrames);
    } else {
        playerEnterLaunch(gs);
    }
}

// Whichever post is made sets up both. The first to be made may find no partner and is marked
// inert; when the partner follows, the loop below fills in both and clears that mark. A group of
// any size but two gives no partner and stays inert.
void zapperInit(Object* obj, GameState*) {
    const Placement* p = obj->placement;
    if (p == nullptr) {
        post(obj).flags = ZAP_INERT;
        return;
    }
    Object* a = groupCount(p) == 2 ? groupEntryObject(p, 1) : nullptr;
    Object* b = groupCount(p) == 2 ? groupEntryObject(p, 2) : nullptr;
    // The post being made is not yet its placement's live object: it stands in for itself.
    if (a == nullptr && groupEntry(p, 1) == p) a = obj;
    if (b == nullptr && groupEntry(p, 2) == p) b = obj;
    if (a == nullptr || b == nullptr) {
        post(obj).flags = ZAP_INERT;
        return;
    }
    int16_t timing[ZAP_TIMINGS] = {};
    for (int32_t i = 0; i < ZAP_TIMINGS; ++i)
        timing[i] = typeWord(obj, i);
    // One block serves the pair: the first post's, or else the second's.
    Addr32 block = a->params != 0 ? a->params : b->params;
    uint16_t flags = block != 0 ? rd16(ptr32<const uint8_t>(block, 2)) : 0;
    applyOverrides(timing, block);
    const Placement* pa = a->placement;
    const Placement* pb = b->placement;
    const int16_t margin = timing[ZAP_BOX_MARGIN];
    for (Object* o : {a, b}) {
        ZapPostData& z = post(o);
        std::copy(timing, timing + ZAP_TIMINGS, z.timing);
        // The box is taken from the placements and not from the posts, which move up and down.
        // With x at 100 and 500 and a margin of 50 it spans 50 to 550.
        z.box[0] = int16_t(std::min(pa->x(), pb->x()) - margin);
        z.box[1] = int16_t(std::min(pa->y(), pb->y()) - margin);
        z.box[2] = int16_t(std::min(pa->z(), pb->z()) - margin);
        z.box[3] = int16_t(std::max(pa->x(), pb->x()) + margin);
        z.box[4] = int16_t(std::max(pa->y(), pb->y()) + margin);
        z.box[5] = int16_t(std::max(pa->z(), pb->z()) + margin);
        z.flags = flags & uint16_t(~ZAP_INERT);
        if (flags & ZAP_CONTINUOUS) {
            // A continuous pair starts raised and armed, without waiting for the player.
            o->pos.z = int16_t(o->placement->z() + timing[ZAP_RISE_HEIGHT]);
            z.state = ZAP_ARMED;
        } else {
            z.state = ZAP_DORMANT;
        }
        if (flags & ZAP_HIDDEN) o->flags |= OBJ_HIDDEN;
        z.timer = 0;
        z.rearm = 0;
    }
}

void zapperProcess(Object* obj, GameState* gs) {
    ZapPostData& z = post(obj);
    if (z.flags & ZAP_INERT) return;
    if (((z.flags & ZAP_ALWAYS_SPIN) && z.state != ZAP_DORMANT) || z.state == ZAP_RISING)
        obj->rot.z = int16_t((obj->rot.z + z.timing[ZAP_SPIN_SPEED]) & 4095);
    Object* first = groupEntryObject(obj->placement, 1);
    // The second post drops whatever state it chose itself and follows the first. Timers are not
    // copied; each post counts its own.
    if (first != nullptr) z.state = post(first).state;
    const bool spawner = groupIndexOf(obj) == 0;
    const bool inside = zapperPlayerInBox(gs->player, z.box) != 0;
    // The placement's height is the sunk position, from which the rise is measured and to which
    // the post returns.
    const int16_t base = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;

    switch (z.state) {
    case ZAP_DORMANT:
        if (inside) z.state = ZAP_RISING;
        break;
    case ZAP_RISING:
        obj->pos.z = int16_t(obj->pos.z + z.timing[ZAP_RISE_SPEED]);
        if (obj->pos.z >= base + z.timing[ZAP_RISE_HEIGHT]) {
            z.state = ZAP_ARMED;
            z.timer = 0;
        }
        break;
    case ZAP_ARMED:
        z.timer = int16_t(z.timer + 1);
        // The follower just counts here; it leaves this state when it copies the leader's.
        if (!spawner) break;
        if (z.timer == z.timing[ZAP_FIRST_DELAY] || z.rearm) {
            z.flashHalf = halfFlashLife(objectSpawnFromTable(obj, kZapFlashRow));
            z.rearm = 0;
        } else if (arcTime(z)) {
            z.state = ZAP_ZAPPING;
        }
        break;
    case ZAP_ZAPPING: {
        if (spawner && arcTime(z)) objectSpawnFromTable(obj, kZapArcRow);
        const int32_t period = z.flashHalf + z.timing[ZAP_ARC_GAP];
        if (period > 0 && (z.timer + 1) % period == z.timing[ZAP_FIRST_DELAY]) {
            z.rearm = 1;
            z.state = ZAP_ARMED;
        }
        // Leaving the box is tested last, so it overrides a rest that began in the same frame.
        // Continuous posts skip both tests and keep going.
        if (!(z.flags & ZAP_CONTINUOUS)) {
            if (z.timer > z.timing[ZAP_TIME] + z.timing[ZAP_FIRST_DELAY]) {
                z.state = ZAP_RESTING;
                z.rearm = 0;
                z.timer = 0;
            }
            if (!inside) leaveBox(obj, z);
        }
        // When a new flash has just been asked for, the timer is held, because the armed state
        // adds one before it tests. A rest has to start from the 0 set above.
        if (z.rearm == 0 && z.state != ZAP_RESTING) z.timer = int16_t(z.timer + 1);
        break;
    }
    case ZAP_RESTING:
        z.timer = int16_t(z.timer + 1);
        if (z.timer > z.timing[ZAP_REST]) {
            z.state = ZAP_ARMED;
            z.timer = 0;
        }
        if (!inside) leaveBox(obj, z);
        break;
    // The posts are still up, so a returning player meets them armed at once, without the rise.
    case ZAP_IDLE_UP:
        if (inside) {
            z.state = ZAP_ARMED;
            z.timer = 0;
        }
        break;
    // Sinking runs to the end even if the player comes back; the dormant state then raises the
    // posts again.
    case ZAP_SINKING:
        obj->pos.z = int16_t(obj->pos.z - z.timing[ZAP_RISE_SPEED]);
        if (obj->pos.z <= base) {
            z.state = ZAP_DORMANT;
            z.timer = 0;
        }
        break;
    default: break;
    }
}

void zapperCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->otherKind != kContactHit || c->other == nullptr || c->other != gs->player) return;
    if (post(obj).flags & ZAP_INERT) return;
    zapperShock(obj, gs, post(obj).timing[ZAP_KNOCK_SPEED]);
}

// ---- Flash -------------------------------------------------------------------------------------

void zapflshInit(Object* obj, GameState*) {
    ZapflshData& f = scriptData<ZapflshData>(obj);
    f.age = 0;
    f.life = 0;
    const Model* model = obj->def != nullptr ? defModel(obj->def, 0) : nullptr;
    const Addr32 table = model != nullptr ? model->uvAnimTable() : 0;
    if (table != 0 && rd32(ptr32<const uint8_t>(table, 4)) != 0) {
        const uint8_t* e = ptr32<const uint8_t>(table + 4, 12);
        // Words of 9 and 2 give a life of (9 - 1) * 2 = 16 frames, and the post then works with a
        // half life of 8. Without a table the life stays 0 and the flash goes on its first step.
        f.life = int16_t((rdI32(e + 4) - 1) * rdI32(e + 8));
    }
    const Placement* p = objectParent(obj) != nullptr ? objectParent(obj)->placement : nullptr;
    objectRefSet(&f.first, groupEntryObject(p, 1));
    objectRefSet(&f.second, groupEntryObject(p, 2));
    if (const Object* second = objectRefGet(f.second)) faceAcross(obj, second);
}

void zapflshProcess(Object* obj, GameState*) {
    ZapflshData& f = scriptData<ZapflshData>(obj);
    f.age = int16_t(f.age + 1);
    if (f.age > f.life) objectKillUnlessDead(obj);
}

// ---- Arc ---------------------------------------------------------------------------------------

void zapelecInit(Object* obj, GameState* gs) {
    ZapelecData& a = scriptData<ZapelecData>(obj);
    a.age = 0;
    a.done = 0;
    Object* parent = objectParent(obj);
    // The parent's script data is about to be read as a post's, so a parent with another process
    // function is refused and the arc ends on its first step.
    if (parent == nullptr || parent->process != zapperProcess) {
        a.done = 1;
        return;
    }
    const ZapPostData& z = post(parent);
    // Settings are copied so that later steps need not go back to the parent.
    a.continuous = int16_t(z.flags & ZAP_CONTINUOUS);
    a.life = z.timing[ZAP_TIME];
    a.arcSpeed = z.timing[ZAP_ARC_SPEED];
    a.knockSpeed = z.timing[ZAP_KNOCK_SPEED];
    std::copy(z.box, z.box + 6, a.box);
    objectRefSet(&a.first, groupEntryObject(parent->placement, 1));
    objectRefSet(&a.second, groupEntryObject(parent->placement, 2));
    a.target = a.second;
    if (Object* target = objectRefGet(a.target)) {
        moveTowardPoint(obj, gs, target->pos, a.arcSpeed);
        faceAcross(obj, target);
    }
}

// If either post is gone the arc stops moving but still ages. A continuous arc has no time limit
// and ignores the box; it ends by reaching the second post.
void zapelecProcess(Object* obj, GameState* gs) {
    ZapelecData& a = scriptData<ZapelecData>(obj);
    a.age = int16_t(a.age + 1);
    Object* target = objectRefGet(a.target);
    if (objectRefGet(a.first) != nullptr && objectRefGet(a.second) != nullptr && target != nullptr) {
        moveTowardPoint(obj, gs, target->pos, a.arcSpeed);
        faceAcross(obj, target);
    }
    if (!a.continuous && (a.age >= a.life || !zapperPlayerInBox(gs->player, a.box))) a.done = 1;
    if (a.done) objectKillUnlessDead(obj);
}

void zapelecCollide(Object* obj, GameState* gs) {
    ZapelecData& a = scriptData<ZapelecData>(obj);
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->other == nullptr) return;
    // The player does not stop the arc, which travels on after the shock.
    if (c->other == gs->player) {
        if (c->otherKind == kContactHit) zapperShock(obj, gs, a.knockSpeed);
        return;
    }
    // Index 1 is the second post, the arc's goal; touching the first, where it sets out, must not
    // end it. The kill itself follows in zapelecProcess.
    if (objectIsNamed(c->other, "zapper__") && groupIndexOf(c->other) == 1) a.done = 1;
}

const ObjectScript kZapperRows[] = {
    {"zapper__", "scifi___", zapperInit, zapperProcess, zapperCollide},
    {"zapflsh_", "scifi___", zapflshInit, zapflshProcess, objectNullHandler},
    {"zapelec_", "scifi___", zapelecInit, zapelecProcess, zapelecCollide},
    {},
};
