// Huck and its head.
#include "game/scripts/horror/huck.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/playerpower.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/horror/walkers.h"

namespace {

// Runs a walking body and the head knocked off it as two linked objects. The body's collide step
// turns hero contacts into damage or a hit state, which its process step plays out through
// animations before the walk resumes; the first hit spawns the head, which flies, bounces and lies
// still under its own steps. Body and head hold references to each other, and both references are
// cleared before one half ends the other, so the two cleanups can't call each other in a circle.
// Collide leaves one-frame marks in subState that process consumes.
constexpr int32_t kAttackClassAbove = 5;
constexpr int32_t kTurn = 256, kSlope = 3547, kStepHeight = 128;
constexpr int32_t kReleaseMode = 5, kReleaseAmount = 3;
constexpr int32_t kHeadGravity = -16, kHeadSlowdown = -4;
constexpr uint32_t kFrozenInCube = 0x4; // flags2 of an object an ice cube holds
constexpr char kIceCube[] = "icecube_";

struct HuckData {
    ScriptWords engine; // state: HuckState; subState: 1 pushed this frame
    int32_t knockSpeed;
    int32_t hits;
    uint32_t leash;
    ObjectRef head;
};

// The head: its words, then the shadow range and size in the area's last word (the shadow drawing
// reads them there because the type has DEF_OWN_SHADOW_SIZE).
struct HeadData {
    ScriptWords engine; // state: HuckHeadState; subState: 1 landed this frame
    int16_t horizontalSpeed;
    int16_t verticalSpeed;
    int16_t deceleration;
    int16_t gravity;
    int16_t wallBounce;
    int16_t stopped;
    ObjectRef body;
    // Padding that keeps shadowRange at byte 80, as the assertion below demands. A field added
    // above has to be taken out of this word.
    uint32_t spare;
    int16_t shadowRange;
    int16_t shadowSize;
};
static_assert(offsetof(HeadData, shadowRange) == 4 * 20);

// Kills a partner: through its ice cube when one holds it.
void releasePartner(Object* partner, GameState* gs) {
    if (partner == nullptr) return;
    if (partner->flags2 & kFrozenInCube)
        iceCubeBreakFor(partner, gs);
    else
        objectKillEx(partner, kReleaseMode, kReleaseAmount);
}

// The stored reference and the engine's parent link must name the same object, otherwise the head
// counts as having no body. Cutting either link is therefore enough to separate them.
Object* bodyOf(Object* head) {
    Object* body = objectRefGet(scriptData<HeadData>(head).body);
    return body != nullptr && body == objectParent(head) ? body : nullptr;
}

} // namespace

void iceCubeBreakFor(Object* obj, GameState* gs) {
    if (gs->objectList == nullptr) return;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
        // The name test comes before icecubeHeldObject, so that only objects named as cubes are
        // asked what they hold.
        if (o == gs->player || !objectIsNamed(o, kIceCube) || icecubeHeldObject(o) != obj) continue;
        icecubeCollide(o, gs);
        // Stopping here also means that o->next isn't read after the cube has been handled.
        return;
    }
}

void huckInit(Object* obj, GameState* gs) {
    HuckData& h = scriptData<HuckData>(obj);
    // Init runs a second time at cleanup because the first run sets OBJ_CLEANUP_INIT. That second
    // run only passes the death on to the head.
    if (obj->flags & OBJ_IN_CLEANUP) {
        Object* head = objectRefGet(h.head);
        // Empty when the head was never knocked off, its spawn failed, or the head went first and
        // cleared this link.
        if (head == nullptr) return;
        obj->flags &= ~OBJ_KEEP_ALIVE;
        // Both links go before releasePartner. Otherwise the head's own cleanup would find this
        // body through bodyOf and try to end it again.
        head->parent = ObjectRef{};
        objectRefSet(&scriptData<HeadData>(head).body, nullptr);
        objectRefSet(&h.head, nullptr);
        releasePartner(head, gs);
        return;
    }
    h.engine.state = HUCK_WALKING;
    setAnimation(obj, HUCK_WALK, 0);
    h.knockSpeed = kHuckKnockSpeed;
    h.leash = paramWord(obj, 0);
    obj->flags |= OBJ_CLEANUP_INIT;
}

void huckProcess(Object* obj, GameState* gs) {
    HuckData& h = scriptData<HuckData>(obj);
    switch (h.engine.state) {
    case HUCK_WALKING: {
        const Object* hero = gs->player;
        if (hero == nullptr) break;
        const int32_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
        const SVector ahead = headingPoint(obj->pos, objectHeading(obj), kHuckStep);
        objectAnimate(obj, -1);
        // The point one step of 30 ahead is tested before moving, so the walk stops short of
        // leaving the leash. A frame in which a contact pushed the body skips the step too, but
        // the body still turns toward the hero.
        if (h.engine.subState != 1 && insideLeash(obj, ahead, h.leash)) {
            TurnSpeed speed{kHuckStep, kHuckStep, kHuckStep};
            objectPlayKeyframes(obj, &speed, kTurn, kSlope, kStepHeight, &hero->pos, PLAY_OPT_STAY_ON_GROUND);
        }
        // The same heading the walk steers by (both leave the placement's yaw out of rot.z).
        turnToward(&obj->rot.z, objectYawFor(obj, ratan2(dy, dx) + 1024), kTurn);
        // The push mark lasts for one walking frame; huckCollide sets it again while the contact
        // goes on.
        h.engine.subState = 0;
        break;
    }
    case HUCK_HIT:
        // The last frame is tested before animating, so it stays for one call and then the
        // animation decides what follows: losing the head leads straight back to walking, a
        // stagger goes through the recovery first.
        if (obj->frame == animLastFrame(obj)) {
            if (obj->anim == HUCK_LOSE_HEAD) {
                setAnimation(obj, HUCK_WALK_HEADLESS, 0);
                h.engine.state = HUCK_WALKING;
            } else if (obj->anim == HUCK_STAGGER) {
                setAnimation(obj, HUCK_RECOVER, 0);
                h.engine.state = HUCK_STAGGERED;
            }
            break;
        }
        objectAnimate(obj, -1);
        // Knocks the body back during the first half of the animation only. With 21 frames the
        // limit is 20 / 2 = 10, so frames 0 to 9 push and the rest play on the spot.
        if (obj->frame < (animFrameCount(obj) - 1) / 2) knockBackStep(obj, h.knockSpeed, h.leash);
        break;
    case HUCK_STAGGERED:
        if (obj->frame == animLastFrame(obj)) {
            setAnimation(obj, HUCK_WALK_HEADLESS, 0);
            h.engine.state = HUCK_WALKING;
        } else {
            objectAnimate(obj, -1);
        }
        break;
    default:
        break;
    }
}

void huckCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    HuckData& h = scriptData<HuckData>(obj);
    const bool fromHero = contactHeroHit(c, gs);
    if (fromHero && contactClass(c) <= kAttackClassAbove) {
        // A contact of class 5 or lower is a touch, not an attack. It hurts the hero while the
        // body walks, with or without its head, but not while it reels or recovers.
        if (h.engine.state == HUCK_WALKING) playerHurtByObject(obj, gs);
        return;
    }
    if (fromHero) {
        // One hit counts once: further attack contacts are ignored until the hit animation is
        // over. During the recovery a new attack does count and starts another stagger.
        if (h.engine.state == HUCK_HIT) return;
        obj->flags2 |= kFlags2Struck;
        h.hits += 1;
        h.engine.state = HUCK_HIT;
        obj->frame = 0;
        if (h.hits == 1) {
            setAnimation(obj, HUCK_LOSE_HEAD, 0);
            // If the spawn fails, the body still goes headless and h.head stays empty, which
            // cleanup accepts.
            if (Object* head = objectSpawnFromTable(obj, kHuckHeadRow)) {
                head->pos.z = int16_t(head->pos.z + kHuckHeadRaise);
                objectRefSet(&h.head, head);
            }
        } else {
            setAnimation(obj, HUCK_STAGGER, 0);
        }
        return;
    }
    const int16_t k = c->otherKind;
    if (k == 2 || k == 5 || (k == 3 && (c->other == nullptr || c->other != gs->player))) {
        // A contact with a zero push doesn't cost the body its next step.
        if (c->push.x != 0 || c->push.y != 0 || c->push.z != 0) h.engine.subState = 1;
        applyPush(obj, true);
    }
}

HuckView huckView(Object* obj) {
    const HuckData& h = scriptData<HuckData>(obj);
    return {h.knockSpeed, h.hits, h.leash, objectRefGet(h.head)};
}

void huckhedInit(Object* obj, GameState* gs) {
    HeadData& d = scriptData<HeadData>(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        Object* body = bodyOf(obj);
        if (body == nullptr) return;
        // Mirror of the body's cleanup: both references and the parent link are cut first, so the
        // body's cleanup finds no head to end.
        objectRefSet(&scriptData<HuckData>(body).head, nullptr);
        objectRefSet(&d.body, nullptr);
        obj->parent = ObjectRef{};
        releasePartner(body, gs);
        return;
    }
    // The flag is written into the definition, not into this object, so it holds for whatever else
    // uses the same definition.
    if (obj->def != nullptr) wr32(obj->def->raw, obj->def->flags() | DEF_OWN_SHADOW_SIZE);
    d.shadowSize = kHeadShadowSize;
    d.shadowRange = kHeadShadowRange;
    d.engine.state = HEAD_FLYING;
    setAnimation(obj, 1, 0);
    d.gravity = kHeadGravity;
    d.verticalSpeed = 0;
    d.deceleration = kHeadSlowdown;
    d.horizontalSpeed = kHeadSpeed;
    objectRefSet(&d.body, objectParent(obj));
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_CLEANUP_INIT;
}

void huckhedProcess(Object* obj, GameState*) {
    HeadData& d = scriptData<HeadData>(obj);
    if (d.engine.state == HEAD_FLYING) {
        // Falling speeds up by 16 a frame and is held at -128, which a head starting from 0
        // reaches on its eighth frame.
        d.verticalSpeed = int16_t(d.verticalSpeed + d.gravity < kHeadFastest ? kHeadFastest : d.verticalSpeed + d.gravity);
        if (d.engine.subState == 1) {
            // A landing replaces the fall speed with 96 upward. The following frames give 80, 64,
            // 48, 32 and 16, so one bounce rises 336 before the head falls again.
            d.verticalSpeed = kHeadBounce;
            // Having run out of sideways speed isn't enough to lie down; the head also has to
            // touch a floor afterwards. Until then it goes on falling.
            if (d.stopped != 0) {
                d.engine.state = HEAD_LYING;
                setAnimation(obj, 1, 0);
                d.verticalSpeed = 0;
                obj->flags &= ~(OBJ_NO_BUCKET_1 | OBJ_NO_BUCKET_4);
            }
        }
        obj->pos.z = int16_t(obj->pos.z + d.verticalSpeed);
        // The slowdown is -4 a frame. From 96, without a wall in the way, 23 frames leave 4 and
        // the 24th sets stopped, which nothing here clears again.
        if (d.horizontalSpeed + d.deceleration == 0) {
            d.stopped = 1;
            d.horizontalSpeed = 0;
        } else if (d.horizontalSpeed > 0) {
            d.horizontalSpeed = int16_t(d.horizontalSpeed + d.deceleration);
        } else {
            d.horizontalSpeed = int16_t(d.horizontalSpeed - d.deceleration);
        }
        moveBackward(obj, d.horizontalSpeed);
        d.engine.subState = 0;
    } else if (d.engine.state == HEAD_LYING) {
        objectAnimate(obj, -1);
    }
    // Allows huckhedCollide one reversal between two process calls. Without this mark, two wall
    // contacts in the same frame would flip the speed twice and drive the head on into the wall.
    d.wallBounce = 0;
}

void huckhedCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    HeadData& d = scriptData<HeadData>(obj);
    if (contactHeroHit(c, gs) && contactClass(c) > kAttackClassAbove) {
        if (Object* body = bodyOf(obj)) {
            // The links are cut before either half is ended, so that neither cleanup finds its
            // partner. This works both in flight and at rest.
            objectRefSet(&scriptData<HuckData>(body).head, nullptr);
            objectRefSet(&d.body, nullptr);
            obj->parent = ObjectRef{};
            releasePartner(body, gs);
        }
        objectKillEx(obj, kReleaseMode, kReleaseAmount);
        return;
    }
    if (d.engine.state != HEAD_FLYING || c->otherKind == kContactHit) return;
    SVector n{0, 0, 0};
    collisionNormal(c, &n, gs);
    // A floor contact is pushed out and marked for the bounce in huckhedProcess. Steeper surfaces,
    // and those facing down, only reverse the sideways speed.
    if (n.z >= kFloorNormalZ) {
        d.engine.subState = 1;
        applyPush(obj, true);
    } else if (d.wallBounce == 0) {
        d.wallBounce = 1;
        d.horizontalSpeed = int16_t(-d.horizontalSpeed);
    }
}

HeadFlightView headFlightView(Object* obj) {
    const HeadData& d = scriptData<HeadData>(obj);
    return {d.horizontalSpeed, d.verticalSpeed, d.wallBounce, d.stopped, bodyOf(obj)};
}

// Both level names share the same functions, so a change to one of them takes effect in both.
const ObjectScript kHuckRows[] = {
    {"huck____", "horror__", huckInit, huckProcess, huckCollide},
    {"huck____", "train___", huckInit, huckProcess, huckCollide},
    {"huckhed_", "horror__", huckhedInit, huckhedProcess, huckhedCollide},
    {"huckhed_", "train___", huckhedInit, huckhedProcess, huckhedCollide},
    {},
};
