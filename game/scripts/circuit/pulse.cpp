// The circuit's enemies: the pulse that runs along its track nodes and breaks off to chase the hero, the
// resistor that charges at the hero and bounces off walls, and the small resistors it bursts into. Only
// the hero's hit part 9 destroys any of them.
#include <algorithm>
#include <cstdlib>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/objmove.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/unreg/unreg.h"

namespace {

constexpr int32_t kPulseTypeWords = 7; // wait, chases, notice, base speed, limit, speed, gain
// The pulse's block values in the order of their mask bits, and the field each sets.
constexpr uint32_t kPulseMaskOrder[] = {0x1, 0x8, 0x2, 0x4, 0x10, 0x20};

// Any bit without a case of its own ends at gain, which is how 0x20 is served. The current speed
// has no bit, so the block cannot override it.
int16_t* pulseField(PulseData& d, uint32_t bit) {
    switch (bit) {
    case 0x1: return &d.wait;
    case 0x8: return &d.baseSpeed;
    case 0x2: return &d.chases;
    case 0x4: return &d.notice;
    case 0x10: return &d.limit;
    default: return &d.gain;
    }
}

bool heroPart9(const CollisionRecord* r) {
    return contactClass(r) == kAttackPart;
}

// Turns toward the point by at most `turn` and moves on by `speed` (3D, the height easing toward it).
int32_t moveToward(Object* obj, int32_t speed, int32_t turn, const SVector& target) {
    // The result is the flag word of objectPlayKeyframes; PULSE_TRAVEL tests it for PLAY_ARRIVED.
    TurnSpeed ts{fx::trunc16(speed), 0, fx::trunc16(speed)};
    return objectPlayKeyframes(obj, &ts, turn, kPulseMinNormal, 0, &target, 0);
}

// The collision faces and the position take the same push, so the two stay together.
void pushOut(Object* obj, const CollisionRecord* r, GameState* gs) {
    moveCollisionFaces(obj, r->push, gs);
    obj->pos.x = fx::trunc16(obj->pos.x + r->push.x);
    obj->pos.y = fx::trunc16(obj->pos.y + r->push.y);
    obj->pos.z = fx::trunc16(obj->pos.z + r->push.z);
}

// ---- pulse ---------------------------------------------------------------------------------------------

PulseData& pulse(Object* obj) {
    return scriptData<PulseData>(obj);
}

// The nearest free node: a member of the group (from its second on) without a live object.
void pulsePickNode(Object* obj) {
    PulseData& d = pulse(obj);
    const Placement* p = obj->placement;
    const Placement* best = nullptr;
    // Squares are summed in 64 bits: differences of 40000 on each axis already give 4.8 billion,
    // more than 32 bits hold.
    int64_t bestD2 = INT64_MAX;
    for (int32_t e = 2; p != nullptr && e <= groupCount(p); ++e) {
        const Placement* m = groupEntry(p, e);
        // A node whose placement has a live object counts as taken.
        if (m == nullptr || placementObject(m) != nullptr) continue;
        const int64_t dx = m->x() - obj->pos.x, dy = m->y() - obj->pos.y, dz = m->z() - obj->pos.z;
        const int64_t d2 = dx * dx + dy * dy + dz * dz;
        // The strict comparison keeps the earlier entry when two nodes are equally far.
        if (d2 < bestD2) bestD2 = d2, best = m;
    }
    // With no free node the previous target and keys stay in force. The return also covers a pulse
    // without a placement, which the write at the end relies on.
    if (best == nullptr) return;
    d.target[0] = best->x(), d.target[1] = best->y(), d.target[2] = best->z();
    d.nodeKeys = best->keySet();
    d.keyTime = 0;
    obj->keyCursors()[0].word = 0;
    // The node's yaw plus half a turn (2048 of 4096) is written into the pulse's own placement
    // record, so the change lasts beyond the object's current state.
    wr16(obj->placement->raw + 12, uint16_t(fx::trunc16(best->yaw() + 2048)));
}

// The common way back to the track after a chase, a hit or a respawn. The speed returns to
// baseSpeed because the chase has raised it.
void pulseTravel(Object* obj) {
    PulseData& d = pulse(obj);
    obj->state() = PULSE_TRAVEL;
    setAnimation(obj, 0, 0);
    d.speed = d.baseSpeed;
    pulsePickNode(obj);
}

// Runs the key track of the node picked last. A node without a position track leaves the pulse
// standing, still watching for the hero.
void pulseFollow(Object* obj) {
    PulseData& d = pulse(obj);
    const KeySet* ks = d.nodeKeys != 0 ? ptr32<KeySet>(d.nodeKeys) : nullptr;
    const KeyTrack* position = ks != nullptr ? ks->track(kKeySetPosition) : nullptr;
    if (position == nullptr) return;
    KeyCursor* cursor = &obj->keyCursors()[0];
    d.keyTime = int16_t(d.keyTime + 1);
    if (const int16_t* at = evalPositionTrack(position, 1, cursor)) {
        obj->pos.x = at[0];
        obj->pos.y = at[1];
        objectEaseZ(kPulseEase, at[2], obj);
    }
    // Rotation is read with the cursor that the position step has just used, so it has to come
    // second for both to show the same moment. Only the third angle is taken, as the heading.
    if (const KeyTrack* rotation = ks->track(kKeySetRotation)) {
        int16_t angles[3];
        if (evalRotationTrack(rotation, cursor, angles) != 0) obj->rot.z = angles[2];
    }
}

} // namespace

void pulseInit(Object* obj, GameState*) {
    PulseData& d = pulse(obj);
    // The type words have their own order, different from the mask order used for the block below.
    // They must be loaded first, since the block replaces only the fields whose bits are set.
    int16_t* fields[kPulseTypeWords] = {&d.wait, &d.chases, &d.notice, &d.baseSpeed, &d.limit, &d.speed, &d.gain};
    for (int32_t i = 0; i < kPulseTypeWords; ++i)
        *fields[i] = typeWord(obj, i);
    if (obj->params != 0) {
        // A nonzero word 0 means that the pulse is killed for good when destroyed; 0 lets it wait
        // out of sight and come back.
        d.respawn = int16_t(unreg::word(obj->params, 0) != 0 ? 1 : 0);
        const uint32_t mask = unreg::uword(obj->params, 1);
        uint32_t next = 2;
        // Values are packed: next moves on only for set bits, in mask order and not in bit order.
        // Mask 0xA (0x8 and 0x2) puts word 2 into baseSpeed and word 3 into chases.
        for (const uint32_t bit : kPulseMaskOrder)
            if (mask & bit) *pulseField(d, bit) = int16_t(unreg::word(obj->params, next++));
    }
    d.height = 0;
    // Starting in the respawn state lets the first process call place the pulse and choose its
    // node, the same way as after a destruction.
    obj->state() = PULSE_RESPAWN;
}

void pulseProcess(Object* obj, GameState* gs) {
    PulseData& d = pulse(obj);
    Object* hero = gs != nullptr ? gs->player : nullptr;
    switch (obj->state()) {
    case PULSE_TRAVEL: {
        objectAnimate(obj, -1);
        const SVector target{d.target[0], d.target[1], d.target[2]};
        // Only x and y decide the arrival; the height is eased separately and may still be on its
        // way.
        if (obj->pos.x == target.x && obj->pos.y == target.y) {
            obj->state() = PULSE_FOLLOW;
            break;
        }
        const int32_t r = moveToward(obj, d.speed, kPulseTurn, target);
        objectEaseZ(kPulseEase, target.z, obj);
        if (r & PLAY_ARRIVED) {
            // Snapping removes what is left of the last step, so following starts exactly above or
            // below the node.
            obj->pos.x = target.x, obj->pos.y = target.y;
            obj->state() = PULSE_FOLLOW;
        }
        break;
    }
    case PULSE_FOLLOW:
        objectAnimate(obj, -1);
        if (circuitHeroWithin(obj, gs, d.notice)) {
            obj->state() = PULSE_CHASE;
            setAnimation(obj, 3, 0);
            d.round = 0;
        } else {
            pulseFollow(obj);
        }
        break;
    case PULSE_CHASE:
        objectAnimate(obj, -1);
        // The flag is cleared by hand so that each run of the animation counts as one round.
        if (obj->flags2 & OBJ2_ANIM_ENDED) {
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
            d.round = int16_t(d.round + 1);
        }
        if (d.round < d.chases && hero != nullptr) {
            // The gain grows with the round and is added each frame: with gain 2 the speed is
            // constant in round 0, rises by 2 a frame in round 1 and by 4 in round 2, up to the
            // limit. With chases at 3 the pulse gives up when round reaches 3.
            d.speed = int16_t(std::min<int32_t>(d.speed + d.gain * d.round, d.limit));
            moveToward(obj, d.speed, kPulseTurn, hero->pos);
            objectEaseZ(kPulseEase, hero->pos.z + d.height, obj);
        } else {
            pulseTravel(obj);
        }
        break;
    case PULSE_HIT:
        objectAnimate(obj, -1);
        if (animEnded(obj)) pulseTravel(obj);
        break;
    case PULSE_DESTROYED:
        objectAnimate(obj, -1);
        // The burst effect and the choice between waiting and dying come only after the
        // destruction animation has run out.
        if (!animEnded(obj)) break;
        if (gFxSystem != nullptr) fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
        if (d.respawn == 0) {
            // The object stays alive but hidden; pulseCollide ignores it in this state, so nothing
            // can touch it while it waits.
            obj->flags |= OBJ_HIDDEN;
            obj->state() = PULSE_WAIT;
            d.counter = 0;
        } else {
            objectKill(obj);
        }
        break;
    case PULSE_WAIT:
        d.counter = int16_t(d.counter + 1);
        if (d.counter >= d.wait) obj->state() = PULSE_RESPAWN;
        break;
    case PULSE_RESPAWN:
        obj->flags &= ~OBJ_HIDDEN;
        d.counter = 0;
        d.round = 0;
        // The position must be reset before pulseTravel, which picks the node nearest to where the
        // pulse now stands.
        if (obj->placement != nullptr)
            obj->pos = SVector{obj->placement->x(), obj->placement->y(), obj->placement->z()};
        pulseTravel(obj);
        break;
    default:
        break;
    }
}

void pulseCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || obj->state() == PULSE_DESTROYED || obj->state() == PULSE_WAIT) return;
    PulseData& d = pulse(obj);
    if (gs != nullptr && r->other == gs->player && r->other != nullptr) {
        if (r->otherKind != kContactHit) return;
        // Backing off by one step of its own speed takes the pulse out of the hero, whichever of
        // them is harmed.
        objectMoveForward(obj, -d.speed);
        if (heroPart9(r)) {
            setAnimation(obj, 2, 0);
            obj->state() = PULSE_DESTROYED;
        } else {
            playerHurtByObject(obj, gs);
            setAnimation(obj, 1, 0);
            obj->state() = PULSE_HIT;
        }
        return;
    }
    // Terrain and other pulses push the pulse away; contacts with anything else are ignored.
    if (r->otherKind == CONTACT_TERRAIN || (r->other != nullptr && r->other->process == pulseProcess)) pushOut(obj, r, gs);
}

// ---- resistor ------------------------------------------------------------------------------------------

namespace {

ResistData& resist(Object* obj) {
    return scriptData<ResistData>(obj);
}

// A vector as 4.14 fixed point over the resistor's length estimate (0 for a zero vector).
void unit14(int32_t x, int32_t y, int32_t z, int32_t out[3]) {
    const int32_t len = resistLengthEstimate(x, y, z);
    const int32_t v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k)
        out[k] = len != 0 ? int32_t(int64_t(v[k]) * 16384 / len) : 0;
}

// The angle (0..2048) of the dot product of two 4.14 vectors taken as a 1.12 cosine.
int32_t angleOf(const int32_t a[3], const int32_t b[3]) {
    // Each product of two 4.14 values has 28 fraction bits, and the shift by 16 leaves 12: 16384
    // times 16384 becomes 4096. The clamp keeps the cosine within one before it is narrowed to 16
    // bits.
    const int64_t dot = (int64_t(a[0]) * b[0] + int64_t(a[1]) * b[1] + int64_t(a[2]) * b[2]) >> 16;
    return rasin(int16_t(std::clamp<int64_t>(dot, -4096, 4096)));
}

int32_t animFrames(const Object* obj) {
    return animFramesOf(obj, obj->anim);
}

// Optional 16-bit fields of a block: value 0 the mask, then one value per set bit, bit k setting field k.
void readMaskedFields(Addr32 block, int16_t* fields, int32_t count) {
    // Block values are packed 16-bit words. Mask 0x5 sets field 0 from byte offset 2 and field 2
    // from offset 4. Fields without a bit are left alone, so the type's defaults have to be in
    // place before the call.
    const uint8_t* p = ptr32<uint8_t>(block, 2);
    const uint32_t mask = rd16(p);
    uint32_t next = 1;
    for (int32_t k = 0; k < count; ++k)
        if (mask & (1u << k)) fields[k] = rdI16(ptr32<uint8_t>(block + 2 * next++, 2));
}

void resistChase(Object* obj) {
    obj->state() = RESIST_CHASE;
    setAnimation(obj, 2, 0);
}

} // namespace

int32_t resistLengthEstimate(int32_t x, int32_t y, int32_t z) {
    int32_t v[3] = {std::abs(x), std::abs(y), std::abs(z)};
    std::sort(v, v + 3);
    return (30 * v[0] + 12 * v[1] + 9 * v[2]) / 8;
}

bool resistCanAttack(Object* obj, GameState* gs) {
    const Object* hero = gs != nullptr ? gs->player : nullptr;
    if (hero == nullptr) return false;
    // The trial step: one unit forward along the heading (forward is local -y).
    const int32_t h = objectHeading(obj);
    int32_t motion[3], toHero[3];
    // Both vectors leave the height out, so a hero above or below does not spoil the aim. The
    // setting is halved for the comparison: 512 allows an angle of up to 256.
    unit14(rsin(h), -rcos(h), 0, motion);
    unit14(hero->pos.x - obj->pos.x, hero->pos.y - obj->pos.y, 0, toHero);
    return angleOf(motion, toHero) <= resist(obj).s[12] / 2;
}

void resistInit(Object* obj, GameState*) {
    ResistData& d = resist(obj);
    for (int32_t k = 0; k < kResistSettings; ++k)
        d.s[k] = typeWord(obj, k);
    if (obj->params != 0) readMaskedFields(obj->params, d.s, kResistSettings);
    // s[4] is the starting speed, to which a collision with terrain or another resistor also
    // returns it.
    d.speed = d.s[4];
    obj->rot.z = 0;
    obj->state() = RESIST_IDLE;
    setAnimation(obj, 0, 0);
    d.children = d.counter = d.bounce = 0;
    d.last[0] = obj->pos.x, d.last[1] = obj->pos.y, d.last[2] = obj->pos.z;
}

void resistProcess(Object* obj, GameState* gs) {
    ResistData& d = resist(obj);
    Object* hero = gs != nullptr ? gs->player : nullptr;
    // Saved before anything moves, because resistCollide takes the direction of travel from the
    // current position minus this one.
    d.last[0] = obj->pos.x, d.last[1] = obj->pos.y, d.last[2] = obj->pos.z;
    // The chase advances its animation itself below; running both would step it twice a frame.
    if (obj->state() != RESIST_CHASE) objectAnimate(obj, -1);
    // Counts in each state. Those that time something by it, the attack and the stun, are entered
    // with it set to 0.
    d.counter = int16_t(d.counter + 1);
    switch (obj->state()) {
    case RESIST_IDLE:
        if (circuitHeroWithin(obj, gs, d.s[1])) {
            obj->state() = RESIST_WAKING;
            setAnimation(obj, 1, 0);
        }
        break;
    case RESIST_WAKING:
        if (animEnded(obj)) resistChase(obj);
        break;
    case RESIST_CHASE:
        animAdvance(obj, 1);
        if (hero == nullptr) break;
        // Between the two ranges the resistor gains s[10] of speed each frame. Inside the near
        // range s[0] it keeps its speed and moves only while the hero lies within its attack
        // angle; beyond s[1] it stays put.
        if (circuitHeroWithin(obj, gs, d.s[1]) && !circuitHeroWithin(obj, gs, d.s[0])) {
            d.speed = int16_t(d.speed + d.s[10]);
            moveToward(obj, d.speed, kPulseTurn, hero->pos);
        } else if (circuitHeroWithin(obj, gs, d.s[0]) && resistCanAttack(obj, gs)) {
            moveToward(obj, d.speed, kPulseTurn, hero->pos);
            // The attack waits for frame 0, so the chase animation is not cut in the middle.
            if (obj->frame == 0) {
                setAnimation(obj, 5, 0);
                obj->state() = RESIST_ATTACK;
                d.counter = 0;
            }
        }
        break;
    case RESIST_ATTACK:
        // Both conditions must hold in the same frame. With s[3] at 30 and a 20 frame animation,
        // the attack ends at the first animation end from count 50 on.
        if (animEnded(obj) && d.counter >= d.s[3] + animFrames(obj)) resistChase(obj);
        break;
    case RESIST_BOUNCE:
        // Backs away from the obstacle while the first frame shows; the turn waits until the
        // animation is over.
        if (obj->frame == 0) objectMoveForward(obj, -d.speed);
        if (animEnded(obj)) {
            // Turns by twice the difference between 1024 and the stored angle: 1024 gives no turn,
            // 512 gives 1024, a quarter turn. The mask keeps the heading within 0 to 4095.
            obj->rot.z = fx::trunc16((obj->rot.z + (1024 - d.bounce) * 2) & 4095);
            objectMoveForward(obj, d.speed);
            resistChase(obj);
        }
        break;
    case RESIST_STUNNED:
        // Animation 10 leads into 9, which is held until the count from the start of the stun
        // reaches s[3]. If animation 10 lasted longer than that, the resistor wakes in this same
        // frame.
        if (obj->anim == 10 && animEnded(obj)) setAnimation(obj, 9, 0);
        if (obj->anim == 9 && d.counter >= d.s[3]) {
            setAnimation(obj, 1, 0);
            obj->state() = RESIST_WAKING;
        }
        break;
    case RESIST_DESTROYED:
        objectSpawnFromTable(obj, kBombExplodeRow);
        // The count is raised before each spawn because babyresInit reads it from the parent to
        // choose a side: 1 goes toward lower x, 2 toward higher x. The parent is killed last, as
        // the small ones copy settings from it.
        d.children = int16_t(d.children + 1);
        objectSpawnFromTable(obj, kBabyresRow);
        d.children = int16_t(d.children + 1);
        objectSpawnFromTable(obj, kBabyresRow);
        objectKill(obj);
        break;
    default:
        break;
    }
}

void resistCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || obj->state() == RESIST_DESTROYED) return;
    ResistData& d = resist(obj);
    if (gs != nullptr && r->other != nullptr && r->other == gs->player) {
        if (r->otherKind != kContactHit) return;
        if (heroPart9(r)) {
            obj->state() = RESIST_DESTROYED;
        } else if (gs->player->script[kPlayerStateWord] == PS_REBOUND) {
            // A rebounding hero who touches a stunned resistor again does not restart the stun.
            if (obj->state() != RESIST_STUNNED) {
                setAnimation(obj, 10, 0);
                obj->state() = RESIST_STUNNED;
                d.counter = 0;
            }
        } else {
            playerHurtByObject(obj, gs);
            resistChase(obj);
        }
        return;
    }
    // Only terrain and other resistors make it bounce.
    if (r->otherKind != CONTACT_TERRAIN && (r->other == nullptr || r->other->process != resistProcess)) return;
    int32_t motion[3], normal[3];
    unit14(obj->pos.x - d.last[0], obj->pos.y - d.last[1], obj->pos.z - d.last[2], motion);
    unit14(r->normal.x, r->normal.y, r->normal.z, normal);
    d.bounce = int16_t(angleOf(motion, normal));
    obj->state() = RESIST_BOUNCE;
    setAnimation(obj, 3, 0);
    // The speed built up in the chase is lost here, so the bounce itself already moves at the
    // starting speed.
    d.speed = d.s[4];
}

// ---- small resistor ------------------------------------------------------------------------------------

namespace {
BabyresData& baby(Object* obj) {
    return scriptData<BabyresData>(obj);
}
} // namespace

void babyresInit(Object* obj, GameState*) {
    BabyresData& d = baby(obj);
    for (int32_t k = 0; k < kBabyresSettings; ++k)
        d.s[k] = typeWord(obj, k);
    Object* parent = objectParent(obj);
    // The process check ensures that the parent's script data is ResistData. A small one from a
    // burst takes range, speed and s[4] from its parent and ignores its own block; the start delay
    // s[2] stays with the type.
    if (parent != nullptr && parent->process == resistProcess) {
        const ResistData& p = resist(parent);
        d.s[0] = p.s[7];
        d.s[3] = p.s[8];
        d.s[4] = p.s[9];
        if (p.children == 1) obj->pos.x = fx::trunc16(obj->pos.x - kBabyresSpread);
        if (p.children == 2) obj->pos.x = fx::trunc16(obj->pos.x + kBabyresSpread);
    } else if (obj->params != 0 && rdI16(ptr32<uint8_t>(obj->params, 2)) > 0) {
        readMaskedFields(obj->params, d.s, kBabyresSettings);
    }
    obj->state() = BABY_WAIT;
    d.counter = 0;
}

void babyresProcess(Object* obj, GameState* gs) {
    BabyresData& d = baby(obj);
    switch (obj->state()) {
    case BABY_WAIT:
        d.counter = int16_t(d.counter + 1);
        if (d.counter >= d.s[2]) {
            obj->state() = BABY_CHASE;
            setAnimation(obj, 0, 0);
        }
        break;
    case BABY_CHASE:
        objectAnimate(obj, -1);
        // The range test has to fail when there is no hero, since gs->player is read straight
        // after it.
        if (circuitHeroWithin(obj, gs, d.s[0])) moveToward(obj, d.s[3], kPulseTurn, gs->player->pos);
        break;
    case BABY_TURN:
    case BABY_HURT:
        objectAnimate(obj, -1);
        if (animEnded(obj)) {
            obj->state() = BABY_CHASE;
            setAnimation(obj, 0, 0);
        }
        break;
    case BABY_DESTROYED:
        objectSpawnFromTable(obj, kBombExplodeRow);
        objectKill(obj);
        break;
    default:
        break;
    }
}

void babyresCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || obj->state() == BABY_DESTROYED) return;
    if (gs != nullptr && r->other != nullptr && r->other == gs->player) {
        if (r->otherKind != kContactHit) return;
        if (heroPart9(r)) {
            // Only the state changes here; the explosion and the kill follow in the next process
            // call.
            obj->state() = BABY_DESTROYED;
        } else {
            playerHurtByObject(obj, gs);
            setAnimation(obj, 0, 0);
            obj->state() = BABY_CHASE;
        }
        return;
    }
    if (r->otherKind == CONTACT_TERRAIN || (r->other != nullptr && r->other->process == babyresProcess)) {
        // Steps back by its own chase speed first, then takes the push out of the other body.
        objectMoveForward(obj, -baby(obj).s[3]);
        pushOut(obj, r, gs);
    }
}

const ObjectScript kPulseRows[] = {
    {"pulse___", "circuit_", pulseInit, pulseProcess, pulseCollide},
    {"resist__", "circuit_", resistInit, resistProcess, resistCollide},
    {"babyres_", "circuit_", babyresInit, babyresProcess, babyresCollide},
    {},
};
