/*
 * Runs the walker and both parts it can split into from one state switch. alienInit copies the
 * type words and lifts the object above its spot; alienProcess then takes it through drop, landing
 * and patrol, and from patrol into an attack or a turn back home. Outside the leap, a state fills
 * in a Walk and the objectPlayKeyframes call at the end of the frame does the walking; its result
 * stays in lastWalk for the return state to read a frame later. alienCollide starts a split, in
 * which the struck alien plays out its own animation and a child carries on with a copy of its
 * script words.
 */
#include "game/scripts/scifi/alien.h"

#include <algorithm>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/prehst/prehst.h"

namespace {

constexpr int32_t kAlienSlope = 1000, kAlienStepHeight = 512;

AlienData& alien(Object* obj) {
    return scriptData<AlienData>(obj);
}

// 64 bits are needed: two 16-bit coordinates can lie 65535 apart, and that squared no longer fits
// an int32_t.
int64_t square(int64_t v) {
    return v * v;
}

int64_t distance2(const SVector& a, const SVector& b) {
    return square(a.x - b.x) + square(a.y - b.y) + square(a.z - b.z);
}

// Without a placement, home is wherever the object stands, so its distance from home is 0 and it
// never turns back.
SVector homeOf(const Object* obj) {
    const Placement* p = obj->placement;
    return p != nullptr ? SVector{p->x(), p->y(), p->z()} : obj->pos;
}

// Works only for states whose number is also their animation's number. The turn back and the
// return play animations 1 and 0, so they set state and animation separately.
void enter(Object* obj, int32_t state) {
    obj->state() = state;
    setAnimation(obj, state, 0);
}

// The walk's choice for this frame.
struct Walk {
    int16_t speed = 0;
    int32_t turnStep = 0;
    SVector target{};
    int32_t mode = 0;
    bool home = false; // the speed record's own speed word (homeSpeed) drives it
};

// The body's leap: it eases from where it split to the hero's ground, following him for 25 frames.
void leap(Object* obj, GameState* gs, AlienData& a, bool ended) {
    if (!ended && obj->frame < kAlienLeapFrames + 1) {
        const int32_t f = obj->frame;
        SVector target{a.trackPoint[0], a.trackPoint[1], a.trackPoint[2]};
        if (f < kAlienLeapFollow && gs->player != nullptr) target = gs->player->pos;
        // The probe runs from 1024 below the target to 128 above it. On a hit the target takes
        // what the query left in from.
        SVector from{target.x, target.y, int16_t(target.z - kAlienSnapBelow)};
        const SVector to{target.x, target.y, int16_t(target.z + kAlienSnapAbove)};
        if (terrainLineQuery(levelWorld(gs), &from, &to, obj) != 0) target = from;
        // Stored back every frame, so from frame 25 on the leap keeps heading for the last spot it
        // followed.
        a.trackPoint[0] = target.x;
        a.trackPoint[1] = target.y;
        a.trackPoint[2] = target.z;
        // The blend starts from the current position, not from the start of the leap. With the
        // target at x 350, a body at 0 moves to 70 on frame 7 and to 134 on frame 8. On frame 35
        // its own weight is 0 and it lands exactly.
        const int32_t g = std::min(f, kAlienLeapFrames);
        obj->pos.x = int16_t((obj->pos.x * (kAlienLeapFrames - g) + target.x * g) / kAlienLeapFrames);
        obj->pos.y = int16_t((obj->pos.y * (kAlienLeapFrames - g) + target.y * g) / kAlienLeapFrames);
        obj->pos.z = int16_t((obj->pos.z * (kAlienLeapFrames - g) + target.z * g) / kAlienLeapFrames);
        obj->rot.z = 0;
        return;
    }
    // The countdown starts once the leap is over. A linger of 30 lasts 30 frames and the body dies
    // on the next.
    a.linger = int16_t(a.linger - 1);
    if (a.linger < 0) objectKillEx(obj, 6, 1);
}

// Expects part 0 or 1: part 0 gives state 5 (head), part 1 state 4 (body). The child's state is
// two higher, 7 for a head and 6 for a body.
void split(Object* obj, int32_t part) {
    AlienData& a = alien(obj);
    a.split = 1;
    // Cleared before the script words are copied: the splitting alien stops hurting the hero, and
    // the head's ALIEN_POP count starts from 0.
    a.armed = 0;
    enter(obj, ALIEN_SPLIT_HEAD - part);
    const bool head = obj->state() == ALIEN_SPLIT_HEAD;
    Object* child = objectSpawnChild(obj, objectDefFind(head ? "ahead___" : "aliens__"));
    if (child == nullptr) return;
    // The copy includes the state in word 9, so the child's own state has to be set after it.
    std::memcpy(child->script, obj->script, sizeof obj->script);
    child->flags |= OBJ_NOT_KEY_DRIVEN;
    child->state() = obj->state() + 2;
    child->process = obj->process;
    child->collide = obj->collide;
    child->pos = obj->pos;
    if (head) child->pos.z = int16_t(child->pos.z + kAlienHeadRise);
    AlienData& c = alien(child);
    c.linger = int16_t(a.words[ALIEN_LINGER_SECONDS] * 30);
    // The leap target starts as the child's own position, which is where it stays if there is no
    // hero to follow.
    c.trackPoint[0] = child->pos.x;
    c.trackPoint[1] = child->pos.y;
    c.trackPoint[2] = child->pos.z;
}

} // namespace

void alienInit(Object* obj, GameState*) {
    AlienData& a = alien(obj);
    // The same function also serves the cleanup call, which must leave before the set-up below
    // lifts and restarts the object.
    if (obj->flags & OBJ_IN_CLEANUP) {
        // A split alien's placement counts as spawned: it does not come back.
        if (a.split && obj->placement != nullptr)
            obj->placement->setFlags(obj->placement->flags() | PLACE_SPAWNED);
        return;
    }
    for (int32_t i = 0; i < ALIEN_WORDS; ++i)
        a.words[i] = typeWord(obj, i);
    obj->flags |= OBJ_CLEANUP_INIT;
    enter(obj, ALIEN_DROP);
    obj->pos.z = int16_t(obj->pos.z + a.words[ALIEN_DROP_HEIGHT]);
    objectSetGroundHeight(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    const int16_t walk = a.words[ALIEN_WALK_SPEED];
    // A walk speed of 40 gives the record 40, 21, 40.
    a.home = TurnSpeed{walk, int16_t(walk / 2 + 1), walk};
}

void alienProcess(Object* obj, GameState* gs) {
    AlienData& a = alien(obj);
    Object* hero = gs->player;
    animAdvance(obj, 0);
    const bool ended = animEnded(obj);
    const bool blocked = (gs->gameFlags & 0x4) != 0;
    // The alien's own position stands in for an absent hero, so the code below needs no null
    // check.
    const SVector heroPos = hero != nullptr ? hero->pos : obj->pos;
    const int64_t d2 = distance2(obj->pos, heroPos);
    const int64_t range2 = square(a.words[ALIEN_ATTACK_RANGE]);
    const int16_t walkSpeed = a.words[ALIEN_WALK_SPEED];
    const int16_t turnStep = a.words[ALIEN_TURN_STEP];
    const SVector home = homeOf(obj);
    Walk w;
    w.turnStep = turnStep;
    w.target = heroPos;

    switch (obj->state()) {
    case ALIEN_PATROL:
        w.mode = PLAY_OPT_STAY_ON_GROUND;
        // turned stays set after a return until one walk animation has ended; until then the alien
        // neither attacks nor turns back again.
        if (!a.turned && d2 <= range2) {
            enter(obj, ALIEN_ATTACK);
            break;
        }
        w.speed = walkSpeed;
        if (objectKeyTrack(obj) != nullptr) {
            w.target = SVector{a.trackPoint[0], a.trackPoint[1], a.trackPoint[2]};
            w.mode |= PLAY_OPT_TRACK;
        } else if (!a.turned && distance2(obj->pos, home) > square(a.words[ALIEN_HOME_RANGE])) {
            // Only the state changes here; ALIEN_TURN_BACK starts its animation itself on its
            // first frame, while turned is still 0.
            obj->state() = ALIEN_TURN_BACK;
        }
        if (ended) {
            a.turned = 0;
            setAnimation(obj, 0, 0);
        }
        break;
    case ALIEN_ATTACK:
        a.home.speed = walkSpeed;
        w.mode = PLAY_OPT_STAY_ON_GROUND;
        if (blocked || ended) {
            if (d2 > range2) obj->state() = ALIEN_PATROL;
            // State and animation share numbers here, so this restarts the attack (1) or starts
            // the walk (0).
            setAnimation(obj, obj->state(), 0);
        }
        break;
    case ALIEN_DROP:
        if (!a.dropped) {
            const int16_t base = home.z;
            // An empty drop-in animation drops the whole height in one frame.
            const int32_t frames = animFramesOf(obj, ALIEN_DROP);
            const int32_t height = a.words[ALIEN_DROP_HEIGHT];
            // A height of 900 over 30 frames falls 30 a frame. The minimum of 1 keeps it falling
            // when the height is less than the frame count.
            const int32_t step = std::max(frames > 0 ? height / frames : height, 1);
            if (obj->pos.z > base)
                obj->pos.z = int16_t(std::max<int32_t>(obj->pos.z - step, base));
            else
                a.dropped = 1;
        }
        if (a.dropped) w.mode = PLAY_OPT_STAY_ON_GROUND;
        if (ended) enter(obj, ALIEN_LAND);
        break;
    case ALIEN_LAND:
        w.mode = PLAY_OPT_STAY_ON_GROUND;
        if (ended) {
            // From here on a touch can hurt the hero; during the drop and the landing it does not.
            a.armed = 1;
            enter(obj, ALIEN_PATROL);
        }
        break;
    case ALIEN_SPLIT_BODY:
    case ALIEN_SPLIT_HEAD:
        if (ended) objectKillEx(obj, 6, 3);
        break;
    case ALIEN_LEAP:
        leap(obj, gs, a, ended);
        // The leap has set the position itself, so the keyframe walk below must not move it again.
        return;
    case ALIEN_POP:
        // armed serves as a frame counter here: it goes from 0 to 1 to 2, and the third frame
        // removes the head.
        if (a.armed > 1)
            objectKillEx(obj, 6, -1);
        else
            a.armed = uint8_t(a.armed + 1);
        break;
    case ALIEN_TURN_BACK:
        if (!a.turned) {
            a.turned = 1;
            setAnimation(obj, 1, 0);
            // Half a turn on the 4096 scale, wrapped: 3000 becomes 952.
            a.turnHeading = int16_t((obj->rot.z + 2048) & 4095);
            a.home.speed = walkSpeed;
        }
        turnToward(&obj->rot.z, a.turnHeading, turnStep);
        if (ended) {
            obj->state() = ALIEN_RETURN;
            setAnimation(obj, 0, 0);
        }
        break;
    case ALIEN_RETURN:
        w.home = true;
        if (!blocked && d2 <= range2) {
            enter(obj, ALIEN_ATTACK);
            w.mode = kAlienModeAttackReturn;
            break;
        }
        w.target = home;
        // lastWalk holds the previous frame's result. The walk home also ends within attack range
        // of home, not just on the exact spot.
        if (!(a.lastWalk & kAlienWalkHomeEnded) && distance2(obj->pos, home) > range2) {
            w.mode = kAlienModeWalkHome;
        } else {
            obj->state() = ALIEN_PATROL;
            w.mode = kAlienModePatrol;
        }
        w.mode |= PLAY_OPT_STAY_ON_GROUND;
        if (ended) setAnimation(obj, 0, 0);
        break;
    default: break;
    }

    // A copy, so a state's own speed does not overwrite the record. In the return the driver works
    // from the record's speed, and its change is written back below.
    TurnSpeed speed = a.home;
    if (!w.home) speed.speed = w.speed;
    a.lastWalk = uint8_t(objectPlayKeyframes(obj, &speed, w.turnStep, kAlienSlope, kAlienStepHeight, &w.target, w.mode));
    if (w.home) a.home.speed = speed.speed;
}

void alienCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    Object* other = c->other;
    // A body that has split off only dies on an air pod.
    if (objectIsNamed(obj, "aliens__")) {
        if (other != nullptr && objectIsNamed(other, "apod____")) objectKillEx(obj, 6, 0);
        return;
    }
    const int32_t state = obj->state();
    if (other == nullptr || state == ALIEN_SPLIT_BODY || state == ALIEN_SPLIT_HEAD) return;
    const int32_t part = contactOwnPart(c);
    if (objectIsNamed(other, "rtblast_")) {
        if (part < 2) split(obj, part);
        return;
    }
    if (other != gs->player || c->otherKind != kContactHit) return;
    const int32_t strength = contactClass(c);
    const uint32_t heroState = playerStateWord(other);
    // The struck part's number is weighed against the strength of the hero's contact. Part 2
    // against strength 0 can hurt him, part 1 against 7 splits the alien, and part 1 against 3
    // does nothing.
    if (part >= strength) {
        if (alien(obj).armed && !playerIsInvulnerable() && !(gs->gameFlags & 0x4) &&
            !(heroState & kAlienDuckStates))
            playerHurtByObject(obj, gs);
    } else if (strength >= kAlienSplitStrength && part < 2) {
        split(obj, part);
    }
}

// The split-off parts need no rows here, because split() hands them the process and collide
// functions directly.
const ObjectScript kAlienRows[] = {
    {"alien___", "scifi___", alienInit, alienProcess, alienCollide},
    {},
};
