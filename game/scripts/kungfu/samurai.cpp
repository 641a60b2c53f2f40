/*
 * Runs a swordsman who guards a spot, chases the hero, swings at him and can be leashed to his
 * home. The first whip hit takes his head off, which then follows as a separate object, and the
 * second kills him. samuriCollide records hits and pushes; samuriProcess lets the current state
 * choose a step from those flags, clears them, walks the step and places the head. samuriInit also
 * serves as the cleanup at removal.
 */
#include "game/scripts/kungfu/samurai.h"

#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "game/scripts/routines/groundwalk.h"

namespace {

constexpr int16_t kFallStep = -30, kReach = 64;
constexpr int32_t kHomeTurn = 64;
constexpr int32_t kHeadSegment = 9, kHeadSegmentLosing = 3, kHeadLift = 64, kHeadAbove = 256;
constexpr int32_t kWhipPart = 9, kBodyPart = 1, kNoPushPart = 3;

SamuraiData& data(Object* obj) {
    return scriptData<SamuraiData>(obj);
}

// A negative anim keeps the current clip running. The ended flag is cleared either way, so the new
// state doesn't begin with one left by the old.
void enterState(Object* obj, SamuraiData& s, int16_t state, int32_t anim, int32_t frame) {
    s.state = state;
    if (anim >= 0) setAnimation(obj, anim, frame);
    obj->flags2 &= ~OBJ2_ANIM_ENDED;
}

void enterAttack(Object* obj, SamuraiData& s) {
    enterState(obj, s, SAMURAI_ATTACK, s.hits > 0 ? SAMURAI_SWING_BARE : SAMURAI_SWING, 0);
}

void enterHome(Object* obj, SamuraiData& s) {
    if (s.hits > 0)
        enterState(obj, s, SAMURAI_GUARD, SAMURAI_SWING_BARE, 61);
    else
        enterState(obj, s, SAMURAI_GUARD, SAMURAI_STAND, 0);
    obj->pos = obj->homePos;
}

void enterChase(Object* obj, SamuraiData& s, int16_t state = SAMURAI_CHASE) {
    // A walk already playing is kept, so going from chase to home doesn't restart the clip.
    const bool walking = obj->anim == SAMURAI_WALK || obj->anim == SAMURAI_WALK_BARE;
    enterState(obj, s, state, walking ? -1 : (s.hits > 0 ? SAMURAI_WALK_BARE : SAMURAI_WALK), 0);
}

void enterGoHome(Object* obj, SamuraiData& s) {
    enterChase(obj, s, SAMURAI_GO_HOME);
    const Placement* p = obj->placement;
    const int32_t x = p != nullptr ? p->x() : obj->pos.x, y = p != nullptr ? p->y() : obj->pos.y;
    s.homeBearing = ratan2(y - obj->pos.y, x - obj->pos.x);
    s.homeSub = 0;
}

void die(Object* obj, SamuraiData& s) {
    objectKillEx(obj, 5, 3);
    // The flag makes samuriProcess stop before it moves the body and keeps the cleanup from
    // running the death list.
    s.flags |= kSoldierKilledSelf;
}

int32_t yawToward(const Object* obj, const SamuraiData& s, const SVector& p) {
    // rot.z is counted from the placement's yaw with a quarter turn added: with yaw 512 the base
    // is 512, so a hero at bearing 0 needs rot.z 512.
    return ratan2(p.y - obj->pos.y, p.x - obj->pos.x) + s.headingBase;
}

int64_t leashDistance2(const Object* obj, const SVector& p) {
    const Placement* pl = obj->placement;
    // 64 bits are needed: two 16-bit coordinates can differ by up to 65535, whose square doesn't
    // fit in 32 bits.
    const int64_t dx = p.x - (pl != nullptr ? pl->x() : obj->homePos.x);
    const int64_t dy = p.y - (pl != nullptr ? pl->y() : obj->homePos.y);
    return dx * dx + dy * dy;
}

// Go home: turn toward the placement point, then walk to it and turn back to the placement's yaw.
int16_t goHome(Object* obj, SamuraiData& s) {
    const int32_t diff = s.homeBearing - (obj->rot.z - s.headingBase);
    objectAnimate(obj, -1);
    if (s.homeSub == 1) {
        // Standing at home he turns to rot.z 0, the placement's own facing, before he takes up the
        // guard again.
        turnToward(&obj->rot.z, 0, kHomeTurn);
        if (obj->rot.z == 0) enterHome(obj, s);
        return 0;
    }
    if (std::abs(wrapAngle(diff)) >= s.turnRate) {
        turnToward(&obj->rot.z, s.homeBearing + s.headingBase, s.turnRate);
        return 0;
    }
    // Takes the bearing afresh on each walking frame, so a push off course is corrected. It also
    // resets homeSub to 0, so the 1 below must be set after it.
    enterGoHome(obj, s);
    obj->rot.z = int16_t((s.homeBearing + s.headingBase) & 4095);
    const Placement* p = obj->placement;
    const SVector home = p != nullptr ? SVector{p->x(), p->y(), p->z()} : obj->homePos;
    // Closer than one step, he is put exactly on the point instead of walking past it; at speed 30
    // that is a squared distance under 900.
    if (leashDistance2(obj, obj->pos) < int64_t(s.speed) * s.speed) {
        obj->pos = home;
        s.homeSub = 1;
        return 0;
    }
    return s.speed;
}

int16_t chase(Object* obj, SamuraiData& s, GameState* gs) {
    objectAnimate(obj, -1);
    const Object* hero = gs->player;
    if (heroDistance2(obj, gs, false) <= int64_t(s.reach) * s.reach) {
        enterAttack(obj, s);
        return 0;
    }
    // The flags still hold the last walk's result and any push since then; pushed while off the
    // ground, he takes no step of his own.
    if ((s.flags & kSoldierPushed) && !(s.flags & kSoldierOnGround)) return 0;
    // Both the hero and the samurai must be beyond the leash, so he keeps chasing a distant hero
    // until he has himself gone too far. A leash of 0 means none.
    if (s.leash2 != 0 && leashDistance2(obj, hero->pos) > s.leash2 && leashDistance2(obj, obj->pos) > s.leash2) {
        enterGoHome(obj, s);
        return 0;
    }
    turnToward(&obj->rot.z, yawToward(obj, s, hero->pos), s.turnRate);
    const int32_t walk = s.hits > 0 ? SAMURAI_WALK_BARE : SAMURAI_WALK;
    if (s.flags & kSoldierAtEdge) {
        // He stands at an edge, but the speed is still returned, so the step is tried again each
        // frame and the walk resumes once no edge is reported.
        if (obj->anim != SAMURAI_STAND) setAnimation(obj, SAMURAI_STAND, 0);
    } else if (obj->anim != walk) {
        setAnimation(obj, walk, 0);
    }
    return s.speed;
}

int16_t hitReaction(Object* obj, SamuraiData& s, bool* stopAtEdge) {
    if (objectAnimate(obj, -1) != 0) {
        if (s.hits >= 2) {
            die(obj, s);
        } else {
            enterAttack(obj, s);
            // Must follow enterAttack, which sets the ordinary swing that this counter replaces.
            setAnimation(obj, SAMURAI_COUNTER, 0);
        }
        return 0;
    }
    int16_t step = 0;
    // Backs off only in the first half of the clip: with 31 frames, on frames 0 to 14.
    if (obj->frame < (animFrameCount(obj) - 1) / 2 && !(s.flags & kSoldierPushed)) step = int16_t(-s.backOff);
    if (obj->anim == SAMURAI_DIE) {
        *stopAtEdge = false;
        // Holds the death clip before its last part until he lies on the ground and nothing pushes
        // him. An edge doesn't stop a dying body.
        if (obj->frame == 22 && (!(s.flags & kSoldierOnGround) || (s.flags & kSoldierPushed))) obj->frame = 21;
    }
    return step;
}

void carryHead(Object* obj, SamuraiData& s) {
    Object* head = objectRefGet(s.head);
    if (head == nullptr) return;
    head->rot = SVector{0, 0, obj->rot.z};
    const bool losing = obj->anim == SAMURAI_LOSE_HEAD;
    // If the segment point can't be had, the head is put above the object's origin instead.
    if (segmentPoint(obj, losing ? kHeadSegmentLosing : kHeadSegment, &head->pos)) {
        if (losing) head->pos.z = int16_t(head->pos.z + kHeadLift);
    } else {
        head->pos = obj->pos;
        head->pos.z = int16_t(head->pos.z + kHeadAbove);
    }
}

} // namespace

void samuriInit(Object* obj, GameState*) {
    SamuraiData& s = data(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        // The placement is marked only when he is removed in his death clip, not when he falls out
        // of the level while chasing.
        if (obj->anim == SAMURAI_DIE && obj->placement != nullptr)
            obj->placement->setFlags(obj->placement->flags() | PLACE_SPAWNED);
        if (!(s.flags & kSoldierKilledSelf)) runDeathListAtRemoval(obj);
        if (Object* head = objectRefGet(s.head)) objectKill(head);
        objectRefSet(&s.head, nullptr);
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT;
    // Clears the whole record, so it must come after the cleanup branch, which still needs the
    // head reference and the flags.
    s = SamuraiData{};
    s.state = SAMURAI_GUARD;
    setAnimation(obj, SAMURAI_STAND, 0);
    s.backOff = 54;
    s.speed = 30;
    s.turnRate = 64;
    s.reach = 512;
    s.sight2 = 600 * 600;
    s.flags = kSoldierWalks;
    if (obj->typeData != 0) {
        s.speed = blockI16(obj->typeData, 0, 0);
        s.turnRate = blockI16(obj->typeData, 1, 0);
        const int32_t sight = blockI16(obj->typeData, 2, 0);
        s.sight2 = uint32_t(sight * sight);
    }
    const int32_t leash = blockI16(obj->params, 2, 0);
    s.leash2 = uint32_t(leash * leash);
    s.headingBase = int16_t(1024 - (obj->placement != nullptr ? obj->placement->yaw() : 0));
}

void samuriProcess(Object* obj, GameState* gs) {
    SamuraiData& s = data(obj);
    int16_t step = 0;
    bool stopAtEdge = true;
    switch (s.state) {
    case SAMURAI_GUARD:
        if (heroDistance2(obj, gs, true) <= s.sight2) enterChase(obj, s);
        break;
    case SAMURAI_ATTACK:
        if (objectAnimate(obj, -1) != 0) enterChase(obj, s);
        break;
    case SAMURAI_GO_HOME:
        step = goHome(obj, s);
        break;
    case SAMURAI_CHASE:
        step = chase(obj, s, gs);
        break;
    case SAMURAI_HIT:
        step = hitReaction(obj, s, &stopAtEdge);
        break;
    default:
        break;
    }
    if (s.flags & kSoldierKilledSelf) return;
    // Cleared only after the state code has read them; the walk below and the next collisions set
    // them again.
    s.flags &= uint16_t(~(kSoldierOnGround | kSoldierPushed | kSoldierAtEdge));
    if (s.flags & kSoldierWalks) {
        const int16_t r = walkOnGround(obj, step, kFallStep, kReach, stopAtEdge);
        if (r == WALK_ON_GROUND) s.flags |= kSoldierOnGround;
        if (r == WALK_AT_EDGE) s.flags |= kSoldierAtEdge;
    } else {
        objectMoveForward(obj, step);
    }
    carryHead(obj, s);
    if (obj->placement != nullptr && obj->pos.z < obj->placement->z() - kSoldierFallLimit) die(obj, s);
}

void samuriCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    SamuraiData& s = data(obj);
    Object* hero = gs->player;
    if (c->other == hero && hero != nullptr) {
        const bool swinging = ((obj->anim == SAMURAI_SWING || obj->anim == SAMURAI_SWING_BARE) &&
                               obj->frame >= 13 && obj->frame <= 16) ||
                              (obj->anim == SAMURAI_COUNTER && obj->frame >= 20 && obj->frame <= 24);
        // The sword hurts only in these few frames, and not while the hero is in one of his two
        // guard animations.
        if (c->otherKind == kContactHit && contactClass(c) < contactOwnClass(c) && hero->anim != kHeroGuardAnimA &&
            hero->anim != kHeroGuardAnimB && swinging) {
            playerHurtByObject(hero, gs);
            return;
        }
        // Lashes during the hit state don't count, so one reaction can't take two hits.
        if (otherPart(c) == kWhipPart && contactOwnPart(c) == kBodyPart && s.state != SAMURAI_HIT) {
            // He is turned to face the hero at once, so the negative step in hitReaction carries
            // him away from the hero.
            obj->rot.z = int16_t(yawToward(obj, s, hero->pos) & 4095);
            s.hits = int16_t(s.hits + 1);
            s.state = SAMURAI_HIT;
            if (s.hits == 1) {
                Object* head = objectSpawnChild(obj, objectDefFind("samhead_"));
                if (head != nullptr) head->flags |= OBJ_KEEP_ALIVE;
                objectRefSet(&s.head, head);
                setAnimation(obj, SAMURAI_LOSE_HEAD, 0);
            } else {
                setAnimation(obj, SAMURAI_DIE, 0);
                if (Object* head = objectRefGet(s.head)) objectKillMode5(head);
                objectRefSet(&s.head, nullptr);
            }
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
        }
        return;
    }
    // The push is noted even for the part that isn't moved by it. Contacts with the hero returned
    // above and never shift him.
    if (c->push.x != 0 || c->push.y != 0) s.flags |= kSoldierPushed;
    if (contactOwnPart(c) == kNoPushPart) return;
    const SVector delta{c->push.x, c->push.y, 0};
    obj->pos.x = int16_t(obj->pos.x + delta.x);
    obj->pos.y = int16_t(obj->pos.y + delta.y);
    // The collision faces move by the same amount, so they stay with the new position.
    moveCollisionFaces(obj, delta, gs);
}

const ObjectScript kSamuraiRows[] = {
    {"samuri__", "kungfu__", samuriInit, samuriProcess, samuriCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
