// Skeleton, head thrower and thrown head.
#include "game/scripts/horror/skel.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/horror/walkers.h"

namespace {

// Moves skeletons by how the hero is lit, and runs a fixed thrower with the heads it throws. Each
// frame a plain skeleton lets the light pick its state, acts on that state, then applies the
// swelling that hurts the hero; a lamp assigned through skelSetLamp gives it a circle to reappear
// on. Scale doubles as a lock, since most light changes wait until it is back at 4096. The thrower
// is the same object type, switched at init by its parameter block, and its heads follow their own
// keys and read bounce times from that block.
constexpr int32_t kFull = 4096, kVanishStep = 512, kPulseStep = 256;
constexpr int32_t kPatrolTurn = 682, kChaseTurn = 170;
// Squared distances, compared with the squared distance to the hero so that no root is needed.
constexpr int64_t kChaseNear2 = 128 * 128, kInvulnerableReach2 = 512 * 512;
constexpr int32_t kSettle = 16, kCircleAngularTop = 16, kCircleOffset = 256;
constexpr int32_t kAttackClassAbove = 5;
constexpr int32_t kThrowerBack = 384, kThrowerDown = 128, kThrowEarly = 30;
constexpr int32_t kKillMode = 5, kThrowerDrops = 3, kHeadDrops = -1;
constexpr char kSkeletonName[] = "skel____";
constexpr char kHeadName[] = "skelh___";

// Plain skeleton: the engine's words (its key cursor 0 is the position-track cursor), then its own.
struct SkelData {
    ScriptWords engine; // state: SkelState
    int16_t pulse;
    int16_t shrink;
    ObjectRef lamp;
    int32_t slotAngle;
    int32_t speed;
    int32_t angle;
    int32_t angularSpeed;
};

// Lies over the same script data as SkelData: counter occupies the place of pulse and shrink. An
// object uses one layout or the other from init onward.
struct ThrowerData {
    ScriptWords engine; // state: ThrowerState
    int32_t counter;
};

// Head: its key cursors are the engine's first two.
struct HeadData {
    ScriptWords engine;
    int32_t bounces;
    // A copy of the address, not of the block, so the bounce list is read from the thrower's own
    // data.
    Addr32 params; // the thrower's block
    ObjectRef thrower;
};

namespace skelp {
// Byte offsets into the parameter block. The first three are 16-bit words read through blockWord;
// the bounce count and the address of the bounce keys are 32-bit.
constexpr uint32_t kThrower = 2, kPeriod = 4, kDelay = 6, kBounceCount = 8, kBounceKeys = 12, kBytes = 16;
} // namespace skelp

int32_t blockWord(const Object* obj, uint32_t at) {
    return rdI16(ptr32<uint8_t>(obj->params + at, 2));
}

bool isThrowerBlock(const Object* obj) {
    return obj->params != 0 && blockWord(obj, skelp::kThrower) == 1;
}

void setScale(Object* obj, int32_t s) {
    obj->scale = SVector{int16_t(s), int16_t(s), int16_t(s)};
}

// Sine and cosine are scaled by 4096, hence the shift by 12. The height is left to the caller.
void onCircle(Object* obj, const Object* lamp, int32_t angle) {
    obj->pos.x = int16_t(lamp->pos.x + ((rcos(angle) * kSkelCircleRadius) >> 12));
    obj->pos.y = int16_t(lamp->pos.y + ((rsin(angle) * kSkelCircleRadius) >> 12));
}

// Keeps the current frame because lightReaction comes here on each frame the hero is unlit;
// restarting the animation would hold it at its beginning.
void toPatrol(Object* obj, SkelData& s) {
    s.engine.state = SKEL_PATROL;
    setAnimKeepFrame(obj, 0);
}

void lightReaction(Object* obj, SkelData& s, Object* hero) {
    // Anything but full size means the skeleton is shrinking, growing or swelling, and the light
    // may not interrupt that. The wall mode is the one case below that ignores the size.
    const bool full = obj->scale.x == kFull;
    if (hero->light == kHeroUnlit && full) {
        toPatrol(obj, s);
    } else if (playerMovementMode(hero) == PLAYER_MODE_WALL) {
        toPatrol(obj, s);
    } else if (hero->light == kHeroLit && full) {
        s.engine.state = SKEL_CHASE;
        setAnimKeepFrame(obj, 0);
    } else if (hero->light == kHeroAlarm && s.engine.state != SKEL_CIRCLE && full) {
        s.engine.state = SKEL_VANISH;
        setAnimKeepFrame(obj, 0);
        s.pulse = SKEL_PULSE_NONE;
    }
}

void moveToward(Object* obj, SkelData& s, const SVector& target, int32_t turn) {
    TurnSpeed speed{int16_t(s.speed), int16_t(s.speed), int16_t(s.speed)};
    objectPlayKeyframes(obj, &speed, turn, 0, 0, &target, 0);
}

void patrol(Object* obj, SkelData& s) {
    // Slows by 2 a frame down to the lowest speed, so a skeleton coming out of a chase loses its
    // extra speed gradually.
    s.speed = std::max(s.speed - 2, kSkelSlowest);
    if (const KeyTrack* track = objectKeyTrack(obj)) {
        // The cursor moves on during patrol but not in the chase or on the circle, so the path
        // resumes where it was left.
        keyTrackAdvance(track, &s.engine.keys[0]);
        int16_t p[3];
        // The track's point is a target to walk to, not a position to take. After a chase the
        // skeleton therefore travels back to its path instead of jumping there.
        if (evalRotationTrack(track, &s.engine.keys[0], p)) moveToward(obj, s, SVector{p[0], p[1], p[2]}, kPatrolTurn);
    }
    obj->model = 1;
}

void chase(Object* obj, SkelData& s, Object* hero, int64_t d2) {
    obj->model = 1;
    const bool invulnerable = playerIsInvulnerable();
    if (!invulnerable || d2 <= kInvulnerableReach2) {
        // Reached when the hero is vulnerable, or invulnerable within 512. The skeleton closes in
        // only on a vulnerable hero who is more than 128 away and neither held nor hurt; otherwise
        // it slows down and stays. An invulnerable hero at 300 is thus not approached, while one
        // beyond 512 is followed by the branch below.
        if (d2 > kChaseNear2 && playerMovementMode(hero) != PLAYER_MODE_HELD && !invulnerable &&
            playerStateWord(hero) != PS_HURT) {
            s.speed = std::min(s.speed + 1, kSkelFastest);
            moveToward(obj, s, hero->pos, kChaseTurn);
        } else {
            s.speed = std::max(s.speed - 2, kSkelSlowest);
            // Sinks in whole steps of 16, so it can end up to 15 below the hero.
            if (obj->pos.z > hero->pos.z) obj->pos.z = int16_t(obj->pos.z - kSettle);
        }
    } else {
        s.speed = std::min(s.speed + 1, kSkelFastest);
        moveToward(obj, s, hero->pos, kChaseTurn);
    }
}

// Shrinks the skeleton where it stands, then moves it to the lamp's circle while it is at its
// smallest and the jump can hardly be seen.
void vanish(Object* obj, SkelData& s, Object* hero) {
    const Object* lamp = objectRefGet(s.lamp);
    // A skeleton no lamp has claimed has nowhere to reappear: it patrols on.
    if (lamp == nullptr) {
        toPatrol(obj, s);
        return;
    }
    // From 4096, seven calls bring the scale to 512. The eighth would reach 0, so it sets 1
    // instead and changes to the circle.
    if (obj->scale.x - kVanishStep >= 2) {
        setScale(obj, obj->scale.x - kVanishStep);
        return;
    }
    setScale(obj, 1);
    s.engine.state = SKEL_CIRCLE;
    setAnimation(obj, 2, 0);
    s.angularSpeed = 0;
    // Places the skeleton relative to the way the hero faces, with slotAngle keeping several
    // skeletons apart. A hero yaw of 2048 and a slot of 512 give 2048 - 1024 - 512 + 256 = 768.
    s.angle = hero->rot.z - 1024 - s.slotAngle + kCircleOffset;
    onCircle(obj, lamp, s.angle);
    // Prefers the height at which the lamp was placed, so a lamp that has moved since doesn't
    // change the circle's height.
    obj->pos.z = lamp->placement != nullptr ? lamp->placement->z() : lamp->pos.z;
    obj->model = 2;
}

void circle(Object* obj, SkelData& s) {
    const Object* lamp = objectRefGet(s.lamp);
    if (lamp == nullptr) {
        toPatrol(obj, s);
        return;
    }
    // Grows back before moving. From scale 1, seven calls reach 3585; the eighth finds 4097, skips
    // this branch, sets full size and starts the circling. The same branch regrows a skeleton
    // after a whip has shrunk it.
    if (obj->scale.x + kVanishStep < kFull && s.shrink == 0) {
        setScale(obj, obj->scale.x + kVanishStep);
        s.pulse = SKEL_PULSE_NONE;
        return;
    }
    // A whip shrinks the skeleton for a set number of frames while it goes on circling. The scale
    // is held at 1 or more.
    if (s.shrink != 0) {
        setScale(obj, std::max(obj->scale.x - kVanishStep, 1));
        s.shrink = int16_t(s.shrink - 1);
    } else {
        setScale(obj, kFull);
    }
    // The angle is taken from the real position each frame, not carried over. A push from a
    // contact therefore shifts the skeleton along the circle, and onCircle restores the radius.
    s.angle = ratan2(obj->pos.y - lamp->pos.y, obj->pos.x - lamp->pos.x);
    // Gains 1 a frame up to 16, at which a full turn of 4096 takes 256 frames.
    s.angularSpeed = std::min(s.angularSpeed + 1, kCircleAngularTop);
    s.angle += s.angularSpeed;
    onCircle(obj, lamp, s.angle);
    s.pulse = SKEL_PULSE_NONE;
}

// Swells the skeleton and brings it back to full size, trying to hurt the hero on each frame of
// both halves. Reaching full size also lets lightReaction change the state again.
void pulse(Object* obj, SkelData& s, GameState* gs) {
    if (s.pulse == SKEL_PULSE_GROW) {
        playerHurtByObject(obj, gs);
        setScale(obj, std::min(obj->scale.x + kPulseStep, kSkelPulseLargest));
        // The equality holds because std::min ends exactly on the largest size; the shrinking half
        // relies on std::max in the same way.
        if (obj->scale.x == kSkelPulseLargest) s.pulse = SKEL_PULSE_SHRINK;
    } else if (s.pulse == SKEL_PULSE_SHRINK) {
        playerHurtByObject(obj, gs);
        setScale(obj, std::max(obj->scale.x - kPulseStep, kFull));
        if (obj->scale.x == kFull) s.pulse = SKEL_PULSE_NONE;
    }
}

bool heroAttacks(const CollisionRecord* c, const GameState* gs) {
    return contactHeroHit(c, gs) && contactClass(c) > kAttackClassAbove;
}

} // namespace

// Goes by the script name, which a thrower shares, so throwers pass this test as well.
bool objectIsSkeleton(const Object* obj) {
    return obj != nullptr && obj->def != nullptr && obj->def->scriptName() != 0 &&
           objectNameEquals(ptr32<char>(obj->def->scriptName(), 8), kSkeletonName);
}

// Has to be called before the skeleton vanishes: without a lamp, vanish and circle both fall back
// to patrol. The slot angle is read once, when the skeleton reappears.
void skelSetLamp(Object* skel, Object* lamp, int32_t slotAngle) {
    SkelData& s = scriptData<SkelData>(skel);
    objectRefSet(&s.lamp, lamp);
    s.slotAngle = slotAngle;
}

Object* skelLamp(Object* skel) {
    return objectRefGet(scriptData<SkelData>(skel).lamp);
}

// Prepares a plain skeleton first, then turns the object into a thrower if its block says so,
// replacing the process and collide functions for this object alone. The state of a plain skeleton
// isn't set here; skelProcess sends an unknown one to patrol.
void skelInit(Object* obj, GameState*) {
    SkelData& s = scriptData<SkelData>(obj);
    s.speed = kSkelSlowest;
    obj->model = 1;
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    if (!isThrowerBlock(obj)) return;
    ThrowerData& t = scriptData<ThrowerData>(obj);
    obj->model = 0;
    t.engine.state = THROWER_IDLE;
    obj->process = skelThrowerProcess;
    obj->collide = skelThrowerCollide;
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : obj->rot.z;
    // Moves the thrower 384 back along its facing and then 128 down. With a yaw of 1024 the angle
    // is 0, so x drops by 384 and y stays.
    obj->pos.x = int16_t(obj->pos.x - ((rcos(yaw - 1024) * kThrowerBack) >> 12));
    obj->pos.y = int16_t(obj->pos.y - ((rsin(yaw - 1024) * kThrowerBack) >> 12));
    obj->pos.z = int16_t(obj->pos.z - kThrowerDown);
    t.counter = 0;
    setAnimation(obj, 0, 0);
    // Without a delay the counter starts at the full period, so the first idle call already begins
    // a throw. With one, the delay state does the same once it has run out.
    if (blockWord(obj, skelp::kDelay) == 0)
        t.counter = blockWord(obj, skelp::kPeriod);
    else
        t.engine.state = THROWER_DELAY;
}

void skelProcess(Object* obj, GameState* gs) {
    SkelData& s = scriptData<SkelData>(obj);
    Object* hero = gs->player;
    if (hero == nullptr) return;
    // Sixty-four bits are needed: two 16-bit coordinates can differ by 65535, whose square doesn't
    // fit in 32. Height plays no part in the distance.
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    const int64_t d2 = dx * dx + dy * dy;
    // Runs before the switch, so a new state takes effect in the same frame. This matters for
    // vanishing, whose first shrink step takes the size off full and so locks out further light
    // changes.
    lightReaction(obj, s, hero);
    switch (s.engine.state) {
    case SKEL_PATROL:
        patrol(obj, s);
        break;
    case SKEL_CHASE:
        chase(obj, s, hero, d2);
        break;
    case SKEL_VANISH:
        vanish(obj, s, hero);
        break;
    case SKEL_CIRCLE:
        circle(obj, s);
        break;
    default:
        toPatrol(obj, s);
        break;
    }
    // Comes after the state's own step, because circling clears the pulse and must do so before it
    // can hurt.
    pulse(obj, s, gs);
    objectAnimate(obj, -1);
}

void skelCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->otherKind != kContactHit || c->other == nullptr) return;
    SkelData& s = scriptData<SkelData>(obj);
    if (c->other == gs->player) {
        Object* hero = gs->player;
        const int32_t mode = playerMovementMode(hero);
        // A held hero is neither pushed nor hurt.
        if (mode == PLAYER_MODE_HELD) return;
        applyPush(obj, false);
        const uint32_t heroState = playerStateWord(hero);
        // A whip hurts the hero if the skeleton is chasing and shrinks it if it is circling. In
        // the other states it has no effect, and it doesn't fall through to the touch damage
        // below.
        if (heroState == PS_TAIL_WHIP || heroState == PS_DUCK_WHIP) {
            if (s.engine.state == SKEL_CHASE && s.engine.keys[0].word != 1) {
                s.pulse = SKEL_PULSE_GROW;
                playerHurtByObject(obj, gs);
            } else if (s.engine.state == SKEL_CIRCLE && s.shrink == 0) {
                // Set only when no shrink is running, so repeated whips don't prolong it.
                s.shrink = kSkelWhipShrinkFrames;
            }
        } else if (mode != PLAYER_MODE_DYING && mode != PLAYER_MODE_DEATH_WAIT && !playerIsInvulnerable() &&
                   heroState != PS_HURT && s.engine.state != SKEL_CIRCLE) {
            // Starts the swelling as well as the first damage. Circling skeletons are excluded, so
            // touching them does no harm.
            s.pulse = SKEL_PULSE_GROW;
            playerHurtByObject(obj, gs);
        }
        return;
    }
    // Skeletons only push each other apart, which keeps a group from merging into one spot.
    if (objectIsSkeleton(c->other)) applyPush(obj, false);
}

SkelView skelView(Object* obj) {
    const SkelData& s = scriptData<SkelData>(obj);
    return {s.pulse, s.shrink, s.slotAngle, s.speed, s.angle, s.angularSpeed, s.engine.keys[0].word};
}

// Cycles between idling and throwing, after an optional delay. Between two throws the counter runs
// from 0 to 30 short of the period: a period of 90 gives 60 idle calls before the throw animation
// starts.
void skelThrowerProcess(Object* obj, GameState*) {
    ThrowerData& t = scriptData<ThrowerData>(obj);
    const int32_t period = obj->params != 0 ? blockWord(obj, skelp::kPeriod) : 0;
    switch (t.engine.state) {
    case THROWER_DELAY:
        t.counter += 1;
        if (t.counter == blockWord(obj, skelp::kDelay)) {
            t.counter = period;
            t.engine.state = THROWER_IDLE;
        }
        break;
    case THROWER_IDLE:
        t.counter += 1;
        animAdvance(obj, 1);
        // A period of 31 or less starts the throw on the first idle call.
        if (t.counter >= period - kThrowEarly) {
            setAnimation(obj, 1, 0);
            t.engine.state = THROWER_THROWING;
        }
        break;
    case THROWER_THROWING: {
        animAdvance(obj, 0);
        bool ended = (obj->flags2 & OBJ2_ANIM_ENDED) != 0;
        if (obj->frame == kThrowFrame) {
            // Spawned as a child, because skelhInit finds the thrower through the parent link. If
            // the spawn fails, the throw is broken off and the thrower idles again.
            Object* head = objectSpawnChild(obj, objectDefFind(kHeadName));
            if (head != nullptr)
                head->pos.z = int16_t(head->pos.z + kThrowLift);
            else
                ended = true;
        }
        if (ended) {
            setAnimation(obj, 0, 0);
            t.engine.state = THROWER_IDLE;
            t.counter = 0;
        }
        break;
    }
    default:
        break;
    }
}

// Touching the thrower does nothing; only an attack above class 5 kills it. Heads still in flight
// lose their reference to it and end themselves in skelhProcess.
void skelThrowerCollide(Object* obj, GameState* gs) {
    if (!heroAttacks(obj->collision, gs)) return;
    obj->flags |= OBJ_KILLED;
    objectKillEx(obj, kKillMode, kThrowerDrops);
}

ThrowerView throwerView(Object* obj) {
    return {scriptData<ThrowerData>(obj).counter};
}

void skelhInit(Object* obj, GameState*) {
    HeadData& h = scriptData<HeadData>(obj);
    h.engine.state = 0;
    Object* thrower = objectParent(obj);
    // Returns before the thrower is stored, so a head without a proper parent is removed by its
    // first process call.
    if (thrower == nullptr || thrower->placement == nullptr) return;
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN;
    h.bounces = 0;
    h.params = thrower->params;
    objectRefSet(&h.thrower, thrower);
}

void skelhProcess(Object* obj, GameState* gs) {
    HeadData& h = scriptData<HeadData>(obj);
    if (objectRefGet(h.thrower) == nullptr) {
        objectKillUnlessDead(obj);
        return;
    }
    // A nonzero result ends the flight and the head with it. Until then the two cursors carry the
    // head along its keys.
    if (objectEvalKeys(obj, &h.engine.keys[0], &h.engine.keys[1], nullptr, 1) != 0) {
        objectKillEx(obj, kKillMode, kHeadDrops);
        return;
    }
    if (h.params == 0) return;
    const uint32_t count = rd32(ptr32<uint8_t>(h.params + skelp::kBounceCount, 4));
    if (uint32_t(h.bounces) >= count) return;
    const Addr32 keys = rd32(ptr32<uint8_t>(h.params + skelp::kBounceKeys, 4));
    const uint32_t next = rd32(ptr32<uint8_t>(keys + 4 * uint32_t(h.bounces), 4));
    // Waits for the key just before the listed one. With a list of 10 and 18, the effects come at
    // keys 9 and 17. One entry is looked at until it matches, so the list has to be in ascending
    // order and a missed entry would hold back the rest.
    if (uint32_t(h.engine.keys[0].key() + 1) != next) return;
    h.bounces += 1;
    spawnImpactEffect(obj, gs);
    gScriptServices.soundPlayAt(obj, kHeadBounceSound, 0, 100, 4000);
}

void skelhCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (!contactHeroHit(c, gs)) return;
    // The attack must also meet part 0 of the head. An attack that meets another part hurts the
    // hero, as a plain touch does.
    if (contactClass(c) > kAttackClassAbove && contactOwnPart(c) == 0)
        objectKillEx(obj, kKillMode, kHeadDrops);
    else
        playerHurtByObject(obj, gs);
}

HeadView headView(Object* obj) {
    return {scriptData<HeadData>(obj).bounces};
}

// Throwers need no row of their own, since skelInit swaps their functions in.
const ObjectScript kSkeletonRows[] = {
    {"skel____", "horror__", skelInit, skelProcess, skelCollide},
    {"skel____", "train___", skelInit, skelProcess, skelCollide},
    {"skelh___", "horror__", skelhInit, skelhProcess, skelhCollide},
    {"skelh___", "train___", skelhInit, skelhProcess, skelhCollide},
    {},
};
