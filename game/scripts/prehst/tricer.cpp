/*
 * Runs a ground enemy as a state machine, stepped by each process call. tricerProcess works out
 * the heading to the hero relative to the placement, lets the handler of the current state choose
 * animation, turn and walk step, then moves the object and records in moveFlags whether it was
 * stopped. The usual round is graze, face, charge, stop and graze again; tricerCollide breaks into
 * it with a stun or a horn hit. The handlers share TricerData: headIndex carries over from facing
 * into charging and stopping, and counts the spin during a stun.
 */
#include "game/scripts/prehst/tricer.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/groundwalk.h"
#include "platform/sys/crt.h"

namespace {

constexpr int16_t kTexFrameTop = 4;
constexpr int32_t kSpinFull = 4096, kSpinSlowdown = 17, kRandomTurn = 64, kDrop = 2048;

TricerData& data(Object* obj) {
    return scriptData<TricerData>(obj);
}

int32_t w(const Object* obj, TricerWord word) {
    return typeWord(obj, word);
}

// |a - b| of two angles taken in 0..4095, without wrap-around.
int32_t angleGap(int32_t a, int32_t b) {
    return std::abs((a & 4095) - (b & 4095));
}

// A negative index writes 0, the value tricerInit starts with; index 3 reads type word 24, three
// past the start of the sequence.
void setHead(Object* obj, int32_t index) {
    const int16_t value = index >= 0 ? typeWord(obj, TRICER_HEAD_SEQUENCE + index) : 0;
    setPointById(obj, value, 0, 0, uint16_t(w(obj, TRICER_HEAD_ID)));
}

// The result is wrapped after the step because callers test rot.z for equality with a goal in
// 0..4095.
void turnTo(Object* obj, int32_t target, int32_t step) {
    turnToward(&obj->rot.z, target & 4095, step);
    obj->rot.z = int16_t(obj->rot.z & 4095);
}

// A negative anim keeps the running animation, for callers that have just set one or want the
// current one to play on.
void enter(Object* obj, int32_t state, int32_t sub, int32_t anim) {
    obj->state() = state;
    obj->subState() = sub;
    if (anim >= 0) setAnimation(obj, anim, 0);
}

// A texFrame above 0 also guards against the stun in tricerCollide, so after a full rise to 4 the
// guard lasts until texDown has run four times.
void texUp(Object* obj) {
    if (obj->texFrame < kTexFrameTop) obj->texFrame += 1;
}
void texDown(Object* obj) {
    if (obj->texFrame > 0) obj->texFrame -= 1;
}

// rand() mod the sum of the weights; weights that add up to nothing leave r at 0.
int32_t weighted(int32_t sum) {
    // The draw is made even when the sum is 0, so the random sequence advances by one either way.
    const int32_t r = crt::rand();
    return sum > 0 ? r % sum : 0;
}

void faceFrame(Object* obj, TricerData& t, int32_t target) {
    t.speed = 0;
    animAdvance(obj, obj->anim != TRICER_FACE_ANIM);
    if (obj->anim == TRICER_FACE_ANIM) texUp(obj);
    switch (obj->subState()) {
    case TSUB_TURN:
        turnTo(obj, target, w(obj, TRICER_TURN));
        // The turn ends only on the exact heading, so a hero who keeps moving can prolong it.
        if (obj->rot.z == target) {
            enter(obj, TRICER_FACE, TSUB_FACING, TRICER_FACE_ANIM);
            prehstSound(obj, kTricerFaceSound);
        }
        break;
    case TSUB_FACING:
        if (animEnded(obj)) {
            enter(obj, TRICER_FACE, TSUB_HEAD_DOWN, TRICER_HEAD_DOWN_ANIM);
            t.headIndex = 0;
            prehstSound(obj, kTricerSnortSound);
        }
        break;
    case TSUB_HEAD_DOWN:
        // Values 0 to 9 go out over ten frames. headIndex then stays at 10 through the charge,
        // from where stopFrame counts it down or a horn hit carries on upwards.
        setHead(obj, t.headIndex);
        t.headIndex += 1;
        if (t.headIndex >= kTricerHeadDown) {
            turnTo(obj, target, w(obj, TRICER_TURN));
            // With a cone of 600, a gap of 300 still charges and 301 goes to the stop state, which
            // raises the head again.
            if (angleGap(obj->rot.z, target) > w(obj, TRICER_CONE) / 2) {
                enter(obj, TRICER_STOP, TSUB_STUNNED, -1);
            } else {
                t.speed = 0;
                enter(obj, TRICER_CHARGE, TSUB_CHARGING, -1);
            }
        }
        break;
    default: break;
    }
}

// Returns the walk step of the frame.
int32_t grazeFrame(Object* obj, GameState* gs, TricerData& t, int32_t target) {
    texDown(obj);
    t.speed = 0;
    t.headIndex = 0;
    const int64_t notice = w(obj, TRICER_NOTICE);
    // Squared distances in 64 bits need no root and cannot overflow. The return matters: the
    // switch below would take TSUB_TURN for the turn back to turnBase.
    if (!playerIsInvulnerable() && heroDistance2(obj, gs) <= notice * notice) {
        enter(obj, TRICER_FACE, TSUB_TURN, TRICER_TURN_ANIM);
        return 0;
    }
    if (obj->anim == TRICER_TURN_ANIM) {
        // One animation serves both directions. A positive offset plays it forwards on the way out
        // and backwards on the way back; a negative offset does the opposite.
        if ((t.turnOffset > 0) != (obj->subState() == TSUB_RANDOM_TURN))
            animRetreat(obj, 1);
        else
            animAdvance(obj, 1);
    } else {
        animAdvance(obj, 0);
    }
    const int32_t w12 = w(obj, TRICER_WEIGHT_TURN), w13 = w(obj, TRICER_WEIGHT_STAND),
                  w14 = w(obj, TRICER_WEIGHT_IDLE);
    if (animEnded(obj)) {
        const int32_t r = weighted(w12 + w13 + w14);
        // A nonzero offset means it still stands turned away from turnBase. With weights 10, 20
        // and 70, a draw of 5 turns it back, 25 stands and 60 idles. With no offset, 5 walks and
        // the other two start a random turn.
        if (t.turnOffset != 0) {
            const int32_t next = r < w12 ? TSUB_TURN : r < w12 + w13 ? TSUB_STAND : TSUB_IDLE;
            // The same number serves as substate and animation: 5, 2 and 3 must keep matching in
            // TricerSub and TricerAnim.
            enter(obj, TRICER_GRAZE, next, next);
        } else if (r < w12) {
            enter(obj, TRICER_GRAZE, TSUB_WALK, TRICER_RUN);
        } else {
            enter(obj, TRICER_GRAZE, TSUB_RANDOM_TURN, TRICER_TURN_ANIM);
            // The offset lies in -2048..2047, up to half a turn either way; turnBase keeps the old
            // heading for the way back.
            t.turnOffset = int16_t((crt::rand() & 4095) - 2048);
            t.turnBase = obj->rot.z;
        }
    }
    switch (obj->subState()) {
    case TSUB_WALK: turnTo(obj, target, w(obj, TRICER_TURN)); return w(obj, TRICER_STEP);
    case TSUB_RANDOM_TURN: {
        const int32_t goal = (t.turnBase + t.turnOffset) & 4095;
        turnTo(obj, goal, kRandomTurn);
        if (obj->rot.z == goal) {
            const int32_t next = weighted(w13 + w14) < w13 ? TSUB_STAND : TSUB_IDLE;
            enter(obj, TRICER_GRAZE, next, next);
        }
        break;
    }
    case TSUB_TURN:
        turnTo(obj, t.turnBase, kRandomTurn);
        if (obj->rot.z == (t.turnBase & 4095)) {
            // Clearing the offset is what lets the next animation end choose a walk or a new
            // random turn.
            t.turnOffset = 0;
            enter(obj, TRICER_GRAZE, TSUB_STAND, TRICER_HEAD_DOWN_ANIM);
        }
        break;
    default: break;
    }
    return 0;
}

// Speeds up by TRICER_STEP per frame and moves by the old speed plus that step. With a step of 10
// and a top speed of 60 it covers 10, 20, 30 and so on, levelling out at 70.
int32_t chargeFrame(Object* obj, TricerData& t, int32_t target) {
    if (t.speed < 1) setAnimation(obj, TRICER_RUN, 0);
    // Two advances per frame run the animation at double rate.
    animAdvance(obj, 1);
    animAdvance(obj, 1);
    if (angleGap(obj->rot.z, target) > w(obj, TRICER_CONE) / 2) {
        enter(obj, TRICER_STOP, TSUB_STUNNED, t.speed != 0 ? TRICER_SKID : TRICER_HEAD_DOWN_ANIM);
        return 0;
    }
    turnTo(obj, target, w(obj, TRICER_TURN));
    const int32_t step = t.speed + w(obj, TRICER_STEP);
    // These flags date from the previous walk or a collision since then. The step is still
    // returned, so one more walk is made before the stop state holds it.
    if (t.moveFlags & (TRICER_PUSHED | TRICER_STOPPED))
        enter(obj, TRICER_STOP, TSUB_STUNNED, t.speed < 1 ? TRICER_HEAD_DOWN_ANIM : TRICER_SKID);
    else
        t.speed = std::min(t.speed + w(obj, TRICER_STEP), w(obj, TRICER_TOP_SPEED));
    return step;
}

// Raises the head one value per frame and waits out the skid. The walk step is 0 in this state, so
// speed only sets how long the skid lasts: 50 with a brake of 20 goes to 30, 10 and 0 on frames
// where the animation has ended.
void stopFrame(Object* obj, TricerData& t) {
    texDown(obj);
    animAdvance(obj, 0);
    if (t.headIndex > 0) {
        t.headIndex -= 1;
        setHead(obj, t.headIndex);
    }
    if (t.speed > 0) {
        if (t.moveFlags & (TRICER_PUSHED | TRICER_STOPPED))
            t.speed = 0;
        else if (animEnded(obj))
            t.speed = std::max(t.speed - w(obj, TRICER_BRAKE), 0);
    }
    if (!animEnded(obj)) return;
    if (obj->anim != TRICER_SKID) {
        // Grazing resumes only with the head fully up; until then the head animation is started
        // again.
        if (t.headIndex == 0) {
            enter(obj, TRICER_GRAZE, TSUB_STAND, TRICER_HEAD_DOWN_ANIM);
            t.speed = 0;
        } else {
            setAnimation(obj, TRICER_HEAD_DOWN_ANIM, 0);
        }
    } else if (t.speed == 0) {
        setAnimation(obj, TRICER_SPIN_END, 0);
    }
}

void stunnedFrame(Object* obj, TricerData& t, int32_t target) {
    const int32_t spinRate = w(obj, TRICER_SPIN);
    animAdvance(obj, 0);
    if (obj->anim == TRICER_SKID) {
        // During the skid headIndex adds up the angle turned: a rate of 256 reaches the full 4096
        // after 16 frames.
        t.headIndex = int16_t(std::min(t.headIndex + spinRate, kSpinFull));
        if (t.headIndex >= kSpinFull || animEnded(obj)) setAnimation(obj, TRICER_SPIN_END, 0);
    } else if (t.headIndex < INT16_MAX) {
        t.headIndex += 1;
    }
    const int32_t spin = obj->anim == TRICER_SKID
                             ? spinRate
                             : std::max(spinRate - kSpinSlowdown * (t.headIndex - kSpinFull), w(obj, TRICER_TURN));
    obj->rot.z = int16_t((obj->rot.z + spin) & 4095);
    // The window runs from the heading to one spin step ahead: at heading 1000 and rate 256, a
    // target from 1000 to 1256 ends the spin, and the heading snaps to it.
    if (t.headIndex <= kSpinFull || angleGap(obj->rot.z + spinRate / 2, target) > spinRate / 2) return;
    obj->rot.z = int16_t(target);
    if (t.moveFlags & TRICER_STUNNED_ONCE) {
        enter(obj, TRICER_REACT, TSUB_DYING, TRICER_DEATH);
        prehstSound(obj, kTricerDeathSound);
    } else {
        // tricerProcess clears only the two movement flags, so this one lasts and makes the next
        // stun fatal.
        t.moveFlags |= TRICER_STUNNED_ONCE;
        enter(obj, TRICER_REACT, TSUB_DAZED, TRICER_DAZED_ANIM);
    }
}

void reactFrame(Object* obj, TricerData& t, int32_t target) {
    switch (obj->subState()) {
    case TSUB_DYING:
        animAdvance(obj, 0);
        if (animEnded(obj)) {
            obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
            objectKillEx(obj, 2, 3);
        }
        break;
    case TSUB_HORN_HIT:
        animAdvance(obj, 0);
        setHead(obj, t.headIndex);
        // Continues the head sequence from where the charge left it, then holds its last value
        // until the animation ends.
        if (t.headIndex < w(obj, TRICER_HEAD_LENGTH) - 1) {
            t.headIndex += 1;
            if (animEnded(obj)) setAnimation(obj, TRICER_HEAD_DOWN_ANIM, 0);
        } else if (animEnded(obj)) {
            enter(obj, TRICER_GRAZE, TSUB_STAND, TRICER_HEAD_DOWN_ANIM);
            setHead(obj, -1);
        }
        break;
    case TSUB_STUNNED: stunnedFrame(obj, t, target); break;
    case TSUB_DAZED:
        animAdvance(obj, 0);
        turnTo(obj, target, w(obj, TRICER_TURN));
        if (animEnded(obj)) enter(obj, TRICER_GRAZE, TSUB_STAND, TRICER_HEAD_DOWN_ANIM);
        break;
    default: break;
    }
}

int64_t placementDistance2(const Object* obj, const SVector& p) {
    const Placement* pl = obj->placement;
    // Without a placement the distance counts as 0, so neither the leash nor the spawn radius is
    // ever exceeded.
    if (pl == nullptr) return 0;
    const int64_t dx = p.x - pl->x(), dy = p.y - pl->y(), dz = p.z - pl->z();
    return dx * dx + dy * dy + dz * dz;
}

void presence(Object* obj, GameState* gs) {
    const ObjectDef* def = obj->def;
    if (def == nullptr) return;
    const int64_t cull = def->cullDistance(), spawn = def->spawnRadius(), keep = rdI16(def->raw + 20);
    // Dropping the flag takes both a hero far from the object and a hero far from its placement.
    // Between the keep and cull distances the flag stays as it was, which prevents flicker at a
    // single border.
    if (heroDistance2(obj, gs) > cull * cull && placementDistance2(obj, gs->player->pos) > spawn * spawn)
        obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
    else if (heroDistance2(obj, gs) <= keep * keep)
        obj->flags |= OBJ_KEEP_ALIVE;
}

} // namespace

void tricerInit(Object* obj, GameState*) {
    TricerData& t = data(obj);
    t.headIndex = 0;
    const uint16_t id = uint16_t(w(obj, TRICER_HEAD_ID));
    attachPointTable(obj, t.head, &id, 1);
    setPointById(obj, 0, 0, 0, id);
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_SCRIPT_TEX_FRAME;
    keyCursorsReset(obj, &t.engine.keys[0], &t.engine.keys[1], nullptr);
    enter(obj, TRICER_GRAZE, TSUB_IDLE, TRICER_IDLE_ANIM);
    objectSetGroundHeight(obj);
}

void tricerProcess(Object* obj, GameState* gs) {
    if (obj->flags & OBJ_MARKED) return;
    TricerData& t = data(obj);
    const Object* hero = gs->player;
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    // rot.z is relative to the placement, so its yaw is taken off: a bearing of 0 with a yaw of
    // 1024 gives 2048.
    const int32_t target = (ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x) + 3072 - yaw) & 4095;
    int32_t step = 0;
    switch (obj->state()) {
    case TRICER_FACE: faceFrame(obj, t, target); break;
    case TRICER_GRAZE: step = grazeFrame(obj, gs, t, target); break;
    case TRICER_CHARGE: step = chargeFrame(obj, t, target); break;
    case TRICER_STOP: stopFrame(obj, t); break;
    case TRICER_REACT: reactFrame(obj, t, target); break;
    default: break;
    }
    // Cleared after the handlers have read them and before the walk and leash tests set them anew.
    t.moveFlags &= uint16_t(~(TRICER_PUSHED | TRICER_STOPPED));
    if (walkOnGround(obj, int16_t(step), 0, int16_t(w(obj, TRICER_REACH)), true) == WALK_AT_EDGE)
        t.moveFlags |= TRICER_STOPPED;
    const int64_t leash = obj->def != nullptr ? obj->def->altCullDistance() : 0;
    if (placementDistance2(obj, obj->pos) > leash * leash) t.moveFlags |= TRICER_STOPPED;
    presence(obj, gs);
    if (obj->placement != nullptr && obj->pos.z < obj->placement->z() - kDrop) objectKillEx(obj, 5, 3);
}

void tricerCollide(Object* obj, GameState* gs) {
    TricerData& t = data(obj);
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    Object* hero = gs->player;
    if (c->other == hero && hero != nullptr && obj->state() != TRICER_REACT && c->otherKind == kContactHit) {
        // Checked before the stun, so a charging or facing animal, or one whose texFrame has not
        // run down, shrugs off the attack.
        const bool guarded = obj->state() == TRICER_CHARGE || obj->state() == TRICER_FACE || obj->texFrame > 0;
        if (contactClass(c) == 8 && !guarded) {
            setHead(obj, -1);
            prehstSound(obj, kTricerSnortSound);
            prehstSound(obj, kTricerStunSound);
            // From here headIndex is the spin counter and must start from 0.
            t.headIndex = 0;
            setAnimation(obj, TRICER_SKID, 0);
            enter(obj, TRICER_REACT, TSUB_STUNNED, -1);
            return;
        }
        if (contactOwnPart(c) == 9 && obj->state() == TRICER_CHARGE) {
            enter(obj, TRICER_REACT, TSUB_HORN_HIT, TRICER_HEAD_DOWN_ANIM);
            playerHurtForced(obj, gs);
            PlayerState* ps = playerState(gs);
            // The throw needs a nonzero counter after the hurt call; at 0 only the horn-hit
            // reaction remains.
            if (ps == nullptr || ps->i16(pst::kInvulnerable) == 0) return;
            const int32_t throwStrength = w(obj, TRICER_THROW);
            playerVelocity(hero)[2] = throwStrength;
            hero->pos.z = int16_t(hero->pos.z + throwStrength);
            int32_t a = hero->rot.z;
            if (contactOwnClass(c) == 0) {
                prehstSound(obj, kTricerTossSound);
            } else {
                // The yaw is added back to get a world heading, so he is thrown along the animal's
                // heading and not his own.
                a = obj->rot.z + (obj->placement != nullptr ? obj->placement->yaw() : 0);
                prehstSound(obj, kTricerHornSound);
            }
            // The damping below is a tenth of the impulse with the sign turned: 200 gives -20, and
            // anything under 10 gives 0.
            const int32_t ix = rsin(a) * throwStrength / 4096, iy = -rcos(a) * throwStrength / 4096;
            ps->setI16(pst::kImpulse, ix);
            ps->setI16(pst::kImpulse + 2, iy);
            ps->setI16(pst::kImpulse + 4, 0);
            ps->setI16(pst::kImpulseDamping, -ix / 10);
            ps->setI16(pst::kImpulseDamping + 2, -iy / 10);
            ps->setI16(pst::kImpulseDamping + 4, 0);
            playerEnterLaunch(gs);
            ps->setI16(pst::kInvulnerable, kPlayerInvulnerableFrames);
            return;
        }
    }
    if (c->otherKind == CONTACT_TERRAIN) {
        SVector n{};
        if ((c->sideBits & 0x4) || !collisionNormal(c, &n, gs) || n.z < 2 * (n.x + n.y)) return;
    } else if (c->other != nullptr && c->other->def != nullptr && (c->other->def->flags() & 0x1)) {
        if (objectIsNamed(c->other, "boulder_")) objectKillEx(obj, 5, 3);
        return;
    }
    // The push is tried first and undone when no ground lies below, so it cannot shove the animal
    // over a ledge. Only a push that holds moves the collision faces and sets the flag that ends a
    // charge.
    const SVector before = obj->pos;
    obj->pos.x = int16_t(obj->pos.x + c->push.x);
    obj->pos.y = int16_t(obj->pos.y + c->push.y);
    if (!probeGroundBelow(obj, 64, nullptr)) {
        obj->pos = before;
        return;
    }
    moveCollisionFaces(obj, SVector{c->push.x, c->push.y, 0}, gs);
    t.moveFlags |= TRICER_PUSHED;
}

const ObjectScript kTricerRows[] = {
    {"tricer__", "prehst__", tricerInit, tricerProcess, tricerCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
