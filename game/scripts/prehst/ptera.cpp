/*
 * Runs a flyer as a state machine with one handler per state or mirrored pair of states.
 * pteraProcess measures the hero, home and the group once a frame into a Frame, may turn a chase
 * into a dodge, runs the handler for the current state and then pushes the flyer out of terrain.
 * pteraCollide changes the same state from contacts, and the next frame picks it up there.
 * pteraInit has to run first, because it sets home and the start state. PteraData fields change
 * meaning with the state: pitch is a bank angle in a dive but a heading in the chase, and step
 * counts something different in each state that uses it.
 */
#include "game/scripts/prehst/ptera.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/orient.h"

namespace {

// Segments of the hero's model: the first gives the height to chase at, the second carries a
// riding flyer.
constexpr int32_t kHeroUpperSegment = 21, kHeroBackSegment = 20;
constexpr int32_t kAboveHero = 200, kRideHeight = 28;
// Angles run 0..4095 for a full turn, so 32 is about 2.8 degrees.
constexpr int32_t kAngleStep = 32;

PteraData& data(Object* obj) {
    return scriptData<PteraData>(obj);
}

int32_t w(const Object* obj, PteraWord word) {
    return typeWord(obj, word);
}

int64_t sq(int64_t v) {
    return v * v;
}

// What every state reads about the hero and home, worked out before the state switch.
struct Frame {
    // Flyer minus hero, so a step toward him subtracts a share of these.
    int32_t dx, dy, dz;
    int32_t b; // the hero's bearing, 0..4095
    int64_t flat2, dist2;
    // Unlike b, this is not wrapped into 0..4095.
    int32_t hb; // the bearing of home
    int64_t home2;
    bool attack;   // a member of the group swoops or rides the hero
    bool pursuit;  // the hero within attention and pursuit not stopped by the game flag
};

// The height the chase keeps: 200 above the hero's upper body (his position without that segment).
int16_t chaseHeight(const GameState* gs) {
    // The segment has no transform at times; his own position then stands in, so the chase still
    // has a height.
    const MatrixRecord* s = heroSegmentXform(gs, kHeroUpperSegment);
    const int32_t z = s != nullptr ? s->t[2] : gs->player->pos.z;
    return int16_t(z + kAboveHero);
}

// Banked by `bank` about y, heading `yaw` about z.
void bankedRotation(Object* obj, int32_t bank, int32_t yaw) {
    int16_t out[3];
    anglesFromPitchYaw(bank, yaw, out);
    obj->rot = SVector{out[0], out[1], out[2]};
}

// Looks at the state as it is now, so a member that began its swoop earlier in the same frame
// already counts.
bool groupAttacking(const Object* obj) {
    bool attack = false;
    forEachLiveGroupMember(obj, [&](Object* m) {
        if (m->state() == PTERA_SWOOP || m->state() == PTERA_LATCHED) attack = true;
    });
    return attack;
}

// Leaves the animation alone: callers set PTERA_FLY or PTERA_KNOCK themselves, and levelOutFrame
// lets the latter run to its last frame before the wings beat again.
void levelOutThenLeave(Object* obj, PteraData& p) {
    obj->state() = PTERA_LEVEL_OUT;
    p.side = 0;
}

void dive(Object* obj, GameState* gs, PteraData& p, bool animation) {
    // Starts a dive from level flight. A pitch of 2048 means no bank, because diveFrame adds
    // another 2048 and the sum is a full turn. The heading is frozen here and held until the bank
    // is complete. `animation` is false for a caller that has just restarted PTERA_FLY itself.
    obj->state() = objectPlayerAheadFlat(obj, gs) == 0 ? PTERA_DIVE_RIGHT : PTERA_DIVE_LEFT;
    p.pitch = 2048;
    p.side = 1;
    p.heading = obj->rot.z;
    if (animation) setAnimation(obj, PTERA_FLY, 0);
}

// One step of the dive's bank: 32 toward the bank angle; a step that would pass it stops on it, so a
// bank angle that is not a multiple of 32 still ends the dive. True once the bank is reached.
bool bankStep(PteraData& p, int32_t target, int32_t direction) {
    // The angle still to go in the direction of travel, wrapped to 0..4095. From 2048 to 2448
    // going up, twelve steps reach 2432, 16 are left, and the thirteenth step lands on 2448.
    const int32_t left = ((target - p.pitch) * direction) & 4095;
    if (left < kAngleStep) {
        p.pitch = int16_t(target & 4095);
        // A step that snaps onto the target still returns false, so diveFrame moves the flyer on
        // that frame too and finds the bank complete on the next one.
        return left == 0;
    }
    p.pitch = int16_t((p.pitch + direction * kAngleStep) & 4095);
    return false;
}

// Two phases: the bank grows by a step a frame while the flyer moves along the frozen heading,
// then it flies on until the wing beat ends and the chase starts on the same side.
void diveFrame(Object* obj, GameState* gs, PteraData& p) {
    const bool left = obj->state() == PTERA_DIVE_LEFT;
    const int32_t bank = w(obj, PTERA_BANK);
    // The bank is measured from 2048: a PTERA_BANK of 400 gives 2448 on the left and 1648 on the
    // right.
    const int32_t target = (left ? 2048 + bank : 2048 - bank) & 4095;
    // Each way into a dive sets side to 1, which makes a left dive count up and a right one count
    // down; another value would reverse both.
    const int32_t direction = (left ? 1 : -1) * (p.side == 1 ? 1 : -1);
    const int16_t s = objectApproachSpeed(obj, gs, int16_t(w(obj, PTERA_BASE_SPEED)), int16_t(w(obj, PTERA_MIN_SPEED)),
                                          obj->rot.z);
    p.pitch = int16_t(p.pitch & 4095);
    if (p.pitch != target && !bankStep(p, target, direction)) {
        int16_t m[3][3];
        matrixIdentity(m);
        rotMatrixY(p.pitch + 2048, m);
        rotMatrixZ(p.heading, m);
        // Forward is -y in the flyer's own axes. The same matrix turns this step and sets the
        // rotation, so the path and the attitude agree.
        const int32_t v[3] = {0, -s, 0};
        int32_t d[3];
        matrixApply12(m, v, d);
        obj->pos = SVector{int16_t(obj->pos.x + d[0]), int16_t(obj->pos.y + d[1]), int16_t(obj->pos.z + d[2])};
        objectSetRotationFromMatrix(obj, m);
        animAdvance(obj, 1);
    } else {
        animAdvance(obj, 0);
        if (animEnded(obj)) {
            obj->state() = left ? PTERA_CHASE_LEFT : PTERA_CHASE_RIGHT;
            setAnimation(obj, PTERA_FLY, 0);
            // From here pitch carries the heading that the chase turns, no longer the bank, so it
            // must be loaded before chaseFrame first reads it.
            p.pitch = obj->rot.z;
        }
        objectMoveForward(obj, s);
    }
    objectApproachHeight(obj, chaseHeight(gs), 8);
}

void chaseHeightAndWings(Object* obj, GameState* gs, const Frame& f) {
    objectApproachHeight(obj, chaseHeight(gs), 8);
    // The advance changes at the same range at which chaseFrame begins to wait for animEnded to
    // swoop.
    animAdvance(obj, f.dist2 < sq(w(obj, PTERA_SWOOP_RANGE)) ? 0 : 1);
}

// The tests run in order of weight: pursuit given up, another member attacking, a swoop, the
// leash, the hero on the wrong side, and only then the ordinary turn. A swoop in range therefore
// wins over a leash already passed.
void chaseFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    const bool left = obj->state() == PTERA_CHASE_LEFT;
    // Keeps the heading before pitch can be overwritten with a bank below; diveFrame steers by it,
    // and rideHero later adds it to the yaw of the hero's back.
    p.heading = p.pitch;
    const int16_t s = objectApproachSpeed(obj, gs, int16_t(w(obj, PTERA_BASE_SPEED)), int16_t(w(obj, PTERA_MIN_SPEED)),
                                          obj->rot.z);
    if (!f.pursuit) {
        setAnimation(obj, PTERA_FLY, 0);
        levelOutThenLeave(obj, p);
        return;
    }
    // Group members take turns: while one swoops or rides, this one goes aside, even when the hero
    // is within its swoop range.
    if (f.attack) {
        obj->state() = left ? PTERA_ASIDE_LEFT : PTERA_ASIDE_RIGHT;
    } else if (f.dist2 < sq(w(obj, PTERA_SWOOP_RANGE)) && animEnded(obj)) {
        obj->state() = PTERA_SWOOP;
        setAnimation(obj, PTERA_SWOOP_ANIM, 1);
        // swoopFrame works out its animation frame from step, so a swoop has to start from 0.
        p.step = 0;
        prehstSound(obj, kPteraSound, 0);
        return;
    } else if (f.home2 > sq(w(obj, PTERA_LEASH))) {
        levelOutThenLeave(obj, p);
    } else if (objectPlayerAheadFlat(obj, gs) == (left ? 0 : 1) && animEnded(obj)) {
        obj->state() = left ? PTERA_DIVE_LEFT : PTERA_DIVE_RIGHT;
        // The flyer is already banked, so the dive begins 320 to its own side of level (2048 + 320
        // or 2048 - 320) instead of from 2048.
        p.pitch = left ? 2368 : 1728;
        p.side = 1;
    } else {
        objectMoveForward(obj, s);
        // Aiming 768 (67.5 degrees) to one side of the hero's bearing makes the chaser curve round
        // him. After a terrain contact in the last check it heads straight for him instead.
        const int32_t offset = p.terrainFrames != 0 ? 0 : 768;
        turnAngleWrapped(&p.pitch, left ? f.b - offset : f.b + offset, 96);
        const int32_t bank = w(obj, PTERA_BANK);
        // 4096 - bank is the same bank to the other side.
        bankedRotation(obj, left ? bank : 4096 - bank, p.pitch);
    }
    chaseHeightAndWings(obj, gs, f);
}

// Waits its turn by circling the hero. It needs both the pursuit and another attacker to go on:
// without the first it leaves, without the second it returns to the chase on the same side,
// spending that frame without moving.
void asideFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    const bool left = obj->state() == PTERA_ASIDE_LEFT;
    p.heading = p.pitch;
    if (!f.pursuit) {
        setAnimation(obj, PTERA_FLY, 0);
        levelOutThenLeave(obj, p);
        return;
    }
    if (!f.attack) {
        obj->state() = left ? PTERA_CHASE_LEFT : PTERA_CHASE_RIGHT;
        animAdvance(obj, 1);
        return;
    }
    if ((objectPlayerAheadFlat(obj, gs) == 0) == left) {
        // Unlike the chase, this dives to the opposite side from the same starting bank, so it
        // rolls through level. With a bank of 400 a left flyer goes from 2368 down to 1648: 22
        // steps of 32 and a last one of 16.
        obj->state() = left ? PTERA_DIVE_RIGHT : PTERA_DIVE_LEFT;
        p.pitch = left ? 2368 : 1728;
        p.side = 1;
    } else {
        const int16_t s = objectApproachSpeed(obj, gs, int16_t(w(obj, PTERA_BASE_SPEED)),
                                              int16_t(w(obj, PTERA_MIN_SPEED)), obj->rot.z);
        objectMoveForward(obj, s);
        // A quarter turn off the hero's bearing keeps him abeam, so the flyer goes round him and
        // does not close in as the chase does.
        turnAngleWrapped(&p.pitch, left ? f.b - 1024 : f.b + 1024, 128);
        const int32_t bank = w(obj, PTERA_BANK);
        bankedRotation(obj, left ? bank : 4096 - bank, p.pitch);
    }
    chaseHeightAndWings(obj, gs, f);
}

void circleFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    const int32_t r = w(obj, PTERA_RADIUS);
    const Placement* pl = obj->placement;
    // A radius of 0 has no circle: the flyer hovers where it is.
    if (r > 0 && pl != nullptr) {
        // The yaw is also the polar angle on the circle, so position and heading stay in step. 6 *
        // r stands for the circumference, which makes the arc per frame about PTERA_CRUISE units:
        // a cruise of 30 on a radius of 1000 turns 20 a frame. The angle goes down because forward
        // at yaw 0 is -y.
        obj->rot.z = int16_t((obj->rot.z - w(obj, PTERA_CRUISE) * 4096 / (6 * r)) & 4095);
        // rcos and rsin are scaled by 4096, hence the division.
        obj->pos.x = int16_t(pl->x() + r * rcos(obj->rot.z) / 4096);
        obj->pos.y = int16_t(pl->y() + r * rsin(obj->rot.z) / 4096);
    }
    if (pl != nullptr) objectApproachHeight(obj, pl->z(), 8);
    if (animEnded(obj))
        setAnimation(obj, PTERA_FLY, 0);
    else
        animAdvance(obj, 0);
    // 8448 is 8192 + 256, so the window is centred 256 past the yaw. At yaw 1000 the dive needs a
    // bearing of 1000 to 1512. The 8192 only keeps both sums positive before the mask.
    const int32_t off = std::abs(((f.b + 8192) & 4095) - ((obj->rot.z + 8448) & 4095));
    if (f.dist2 <= sq(w(obj, PTERA_ATTENTION)) && !(gs->gameFlags & kPteraStopsPursuit) && off <= 256) {
        obj->state() = objectPlayerAhead(obj, gs) ? PTERA_DIVE_RIGHT : PTERA_DIVE_LEFT;
        p.pitch = 2048;
        p.heading = obj->rot.z;
        p.side = 1;
        animAdvance(obj, 1);
        // pteraInit set this flag; leaving the circle in a dive clears it, and no later state sets
        // it again.
        objectClearFlags(obj, OBJ_NO_BUCKET_1);
    }
}

// While the animation runs, each frame closes a share of the distance along an arc. Once it has
// ended, the distance to the hero decides between latching on and flying away.
void swoopFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    p.step = int16_t(p.step + 1);
    if (obj->anim == PTERA_SWOOP_ANIM && !animEnded(obj)) {
        const int32_t n = animFramesOf(obj, PTERA_SWOOP_ANIM);
        const int32_t frames = w(obj, PTERA_SWOOP_FRAMES);
        // A swoop of no frames from the data ends at once.
        int32_t frame = frames > 0 ? n * p.step / frames : n - 1;
        if (frame > n - 1) frame = n - 1;
        obj->frame = int16_t(frame);
        const int32_t left = n - frame; // at least 1
        const int32_t cap = w(obj, PTERA_SWOOP_STEP);
        // Sharing the distance among the frames left brings the flyer to the hero on the last
        // frame, even if he moves, unless the cap holds it back: 600 with 6 frames left asks for
        // 100, and a cap of 80 allows 80. The cap must not be negative, since std::clamp needs its
        // low bound no higher than its high one.
        obj->pos.x = int16_t(obj->pos.x - std::clamp(f.dx / left, -cap, cap));
        obj->pos.y = int16_t(obj->pos.y - std::clamp(f.dy / left, -cap, cap));
        const int32_t half2 = n * n / 2;
        // n * n / 2 is 0 when the animation has fewer than two frames, and it is the divisor
        // below.
        if (half2 > 0) {
            // Positive before the middle frame, zero on it and negative after, where it is half as
            // strong again. With n = 20 and a rise word of 400, frame 5 climbs 10 and frame 15
            // sinks 15.
            int32_t rise = w(obj, PTERA_SWOOP_RISE) * (n / 2 - frame) / half2;
            if (frame > n / 2) rise = rise * 3 / 2;
            obj->pos.z = int16_t(obj->pos.z + rise);
        }
        turnToward(&obj->rot.z, f.b, std::abs(f.b / left));
        animAdvance(obj, 0);
        return;
    }
    // A miss: the hero is out of reach when the swoop ends, so the flyer breaks off without
    // hurting him.
    if (f.dist2 > sq(w(obj, PTERA_GRAB_REACH))) {
        levelOutThenLeave(obj, p);
        setAnimation(obj, PTERA_KNOCK, 0);
        return;
    }
    // With PTERA_HURTS set, the latch that follows lasts until the next latchedFrame, which sends
    // the flyer off at once. Without it the hero is not hurt and the ride begins.
    if (w(obj, PTERA_HURTS) != 0) playerHurtByObject(obj, gs);
    obj->state() = PTERA_LATCHED;
    setAnimation(obj, PTERA_RIDE, 0);
    // From here step counts tail whips, no longer swoop frames.
    p.step = 0;
}

void rideHero(Object* obj, GameState* gs, PteraData& p) {
    const MatrixRecord* s = heroSegmentXform(gs, kHeroBackSegment);
    // Without the segment's transform the flyer sits at the hero's position and keeps its own
    // rotation.
    if (s == nullptr) {
        obj->pos = gs->player->pos;
        return;
    }
    objectSetRotationFromMatrix(obj, s->m);
    // heading still holds the yaw from the chase before the swoop, so the rider keeps an angle of
    // its own on the hero's back.
    obj->rot.z = int16_t((obj->rot.z + p.heading) & 4095);
    // The offset is along the segment's own z axis, so the rider leans with the hero's back
    // instead of hovering straight above it.
    const int32_t v[3] = {0, 0, kRideHeight};
    int32_t d[3];
    matrixApply12(s->m, v, d);
    obj->pos = SVector{int16_t(s->t[0] + d[0]), int16_t(s->t[1] + d[1]), int16_t(s->t[2] + d[2])};
}

void latchedFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    // A type that hurts does not ride: it rises 128 and leaves on its first latched frame.
    if (w(obj, PTERA_HURTS) != 0) {
        obj->pos.z = int16_t(obj->pos.z + 128);
        objectClearFlags(obj, OBJ_ASLEEP);
        levelOutThenLeave(obj, p);
        setAnimation(obj, PTERA_KNOCK, 0);
        return;
    }
    if (f.home2 > sq(w(obj, PTERA_LEASH)) || (gs->gameFlags & kPteraStopsPursuit)) {
        obj->pos.z = int16_t(obj->pos.z + 128);
        obj->state() = PTERA_LET_GO;
        // Starts on the last swoop frame because letGoFrame plays the swoop backwards.
        setAnimation(obj, PTERA_SWOOP_ANIM, animFramesOf(obj, PTERA_SWOOP_ANIM) - 1);
        return;
    }
    const int32_t whips = w(obj, PTERA_WHIPS);
    if (p.step < whips) {
        Object* hero = gs->player;
        // Counted on the hero's frame 0 alone, so the later frames of the same whip do not count
        // again.
        if ((playerStateWord(hero) & (PS_TAIL_WHIP | PS_DUCK_WHIP)) && hero->frame == 0) p.step += 1;
        p.whipFrames += 1;
        // The window is in units of 30 frames: 5 means 150 frames for all the whips. When it runs
        // out the count starts over, even if the last whip needed landed on that very frame.
        if (p.whipFrames >= w(obj, PTERA_WHIP_WINDOW) * 30) {
            p.whipFrames = 0;
            p.step = 0;
        }
        rideHero(obj, gs, p);
    }
    // Tested outside the block above, so a PTERA_WHIPS of 0 throws the flyer off on its first
    // latched frame.
    if (p.step >= whips) {
        obj->state() = PTERA_SHAKEN_OFF;
        setAnimation(obj, PTERA_KNOCK, 0);
        p.step = 0;
    }
    animAdvance(obj, 1);
}

void shakenOffFrame(Object* obj, PteraData& p) {
    if (obj->anim == PTERA_KNOCK && !animEnded(obj)) {
        objectMoveForward(obj, w(obj, PTERA_FLY_OFF));
        // Steps 10 to 26 are 17 frames of 184, together 3128 or about 275 degrees, so it spins
        // most of the way round as it climbs away.
        if (p.step >= 10 && p.step < 27) obj->rot.z = int16_t((obj->rot.z - 184) & 4095);
        p.step += 1;
        obj->pos.z = int16_t(obj->pos.z + 16);
        animAdvance(obj, 0);
        return;
    }
    obj->state() = PTERA_RECOVER;
    objectClearFlags(obj, OBJ_ASLEEP);
    p.step = 0;
    setAnimation(obj, PTERA_FLY, 0);
}

// Flies on while step counts the times frame 1 is shown. It turns by 8 a frame until the first of
// these, then goes straight until the animation ends, so a decision never comes before one pass
// through frame 1.
void recoverFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    if (!animEnded(obj) || p.step < 1) {
        if (p.step < 1) {
            animAdvance(obj, 1);
            objectMoveForward3D(obj, int16_t(w(obj, PTERA_CRUISE)));
            obj->rot.z = int16_t((obj->rot.z + 8) & 4095);
        } else {
            animAdvance(obj, 0);
            objectMoveForward3D(obj, int16_t(w(obj, PTERA_CRUISE)));
        }
        if (obj->frame == 1) p.step += 1;
        return;
    }
    // A new dive needs the hero within attention, pursuit allowed and home inside the leash;
    // otherwise the flyer goes home.
    if (!f.pursuit || f.home2 >= sq(w(obj, PTERA_LEASH)))
        levelOutThenLeave(obj, p);
    else
        dive(obj, gs, p, true);
}

// An angle 32 closer to 0 (snapped within 32); angles up to 2048 go down, the others up.
int16_t levelled(int16_t angle) {
    const int32_t a = angle & 4095;
    // Without the snap the angle would swing round zero for ever: 4070 + 32 wraps to 6, and 6 - 32
    // wraps back to 4070. Elsewhere 1000 becomes 968 and 3000 becomes 3032.
    if (a < kAngleStep || a > 4096 - kAngleStep) return 0;
    return int16_t((a <= 2048 ? a - kAngleStep : a + kAngleStep) & 4095);
}

// Brings x to zero first and then y, while z, the heading, stays as it is. The way home starts
// only when both are 0, since returnFrame turns nothing but z.
void levelOutFrame(Object* obj, PteraData& p) {
    obj->rot.x = levelled(obj->rot.x);
    if (obj->rot.x == 0) {
        p.side = 1;
        obj->rot.y = levelled(obj->rot.y);
    }
    objectMoveForward3D(obj, int16_t(w(obj, PTERA_CRUISE)));
    // Another animation, such as the knock, plays to its last frame before the wing beat takes
    // over.
    if (obj->anim != PTERA_FLY && obj->frame == animFramesOf(obj, obj->anim) - 1)
        setAnimation(obj, PTERA_FLY, 0);
    else
        animAdvance(obj, 1);
    if (obj->rot.x == 0 && obj->rot.y == 0) {
        obj->state() = PTERA_RETURN;
        p.side = 1;
    }
}

void returnFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    const int32_t r = w(obj, PTERA_RADIUS);
    if (const Placement* pl = obj->placement) {
        // Home follows the yaw: it is the point of the circle where circleFrame would put a flyer
        // with this heading, so going back to circling causes no jump. Without a placement the
        // home from pteraInit stays.
        p.home[0] = int16_t(pl->x() + r * rcos(obj->rot.z) / 4096);
        p.home[1] = int16_t(pl->y() + r * rsin(obj->rot.z) / 4096);
    }
    const int32_t hx = obj->pos.x - p.home[0], hy = obj->pos.y - p.home[1];
    // 144 is 12 squared: closer than 12 units it snaps onto home, where a cruise step might carry
    // it past.
    if (hx * hx + hy * hy < 144) {
        obj->pos.x = p.home[0];
        obj->pos.y = p.home[1];
    } else {
        turnAngleWrapped(&obj->rot.z, f.hb, 32);
        objectMoveForward3D(obj, int16_t(w(obj, PTERA_CRUISE)));
    }
    objectApproachHeight(obj, p.home[2], 8);
    animAdvance(obj, 0);
    // The state changes only at the end of a wing beat, for the circle and for a new dive alike.
    if (!animEnded(obj)) return;
    setAnimation(obj, PTERA_FLY, 0);
    if (f.dist2 > sq(w(obj, PTERA_ATTENTION)) || (gs->gameFlags & kPteraStopsPursuit)) {
        // Circling resumes at exactly home's height and within about 1.41 radii of home: 1414
        // units for a radius of 1000.
        if (obj->pos.z == p.home[2] && f.home2 <= 2 * sq(r)) obj->state() = PTERA_CIRCLING;
    } else {
        dive(obj, gs, p, false);
    }
}

// Lasts one frame: it moves on along the heading that pteraCollide turned, corrects its height by
// 16, twice the usual 8, and then levels out.
void bouncedFrame(Object* obj, GameState* gs, PteraData& p, const Frame& f) {
    objectMoveForward(obj, objectApproachSpeed(obj, gs, int16_t(w(obj, PTERA_BASE_SPEED)),
                                               int16_t(w(obj, PTERA_MIN_SPEED)), obj->rot.z));
    const bool chase = f.dist2 < sq(w(obj, PTERA_ATTENTION)) && f.home2 <= sq(w(obj, PTERA_LEASH)) &&
                       !(gs->gameFlags & kPteraStopsPursuit);
    objectApproachHeight(obj, chase ? chaseHeight(gs) : p.home[2], 16);
    levelOutThenLeave(obj, p);
    objectClearFlags(obj, OBJ_ASLEEP);
}

void knockedFrame(Object* obj, PteraData& p) {
    if (obj->anim == PTERA_KNOCK && !animEnded(obj)) {
        // knockAngle is the direction from the hero to the flyer plus a quarter turn, so (sin,
        // -cos) points straight away from him. A flyer on his +x side has 1024 and moves 40 a
        // frame along +x.
        obj->pos.x = int16_t(obj->pos.x + 40 * rsin(p.knockAngle) / 4096);
        obj->pos.y = int16_t(obj->pos.y - 40 * rcos(p.knockAngle) / 4096);
        obj->pos.z = int16_t(obj->pos.z + 8);
        animAdvance(obj, 0);
        return;
    }
    obj->state() = PTERA_RECOVER;
    p.step = 0;
    setAnimation(obj, PTERA_FLY, 0);
}

// Undoes the swoop: the animation runs backwards from its last frame while the flyer backs off 8 a
// frame, until frame 0 hands over to levelling out.
void letGoFrame(Object* obj, PteraData& p) {
    if (obj->frame == 0) {
        setAnimation(obj, PTERA_FLY, 0);
        objectClearFlags(obj, OBJ_ASLEEP);
        levelOutThenLeave(obj, p);
        return;
    }
    objectMoveForward(obj, -8);
    animRetreat(obj, 0);
}

void dodgeFrame(Object* obj, PteraData& p, const Frame& f) {
    const bool left = obj->state() == PTERA_DODGE_LEFT;
    // For 11 frames it turns toward the bearing opposite the hero, then goes aside rather than
    // straight back to the chase. step has to be 0 on entry, which pteraProcess sees to.
    if (p.step < 11) {
        turnAngleWrapped(&p.pitch, f.b + 2048, 96);
        const int32_t bank = w(obj, PTERA_BANK);
        bankedRotation(obj, left ? bank : 4096 - bank, p.pitch);
        objectMoveForward(obj, w(obj, PTERA_BASE_SPEED));
        p.step += 1;
    } else {
        obj->state() = left ? PTERA_ASIDE_LEFT : PTERA_ASIDE_RIGHT;
    }
    animAdvance(obj, 1);
}

void terrainCheck(Object* obj, GameState* gs, PteraData& p) {
    const Addr32 world = levelWorld(gs);
    const Model* m = objectModel(obj);
    if (world == 0 || m == nullptr) {
        p.terrainFrames = 0;
        return;
    }
    // A sphere of half the model's radius, given at both the current and the reference position so
    // the query knows where the flyer came from.
    const int32_t r = m->radius() / 2;
    CollisionQuery q{};
    q.current = QuerySphere{obj->pos.x, obj->pos.y, obj->pos.z, r, uint32_t(r * r)};
    q.previous = QuerySphere{obj->refPos.x, obj->refPos.y, obj->refPos.z, r, uint32_t(r * r)};
    // The push comes through this callback during the query, so the position may already have
    // changed when it returns.
    q.collide = pteraFxCallback;
    q.owner = obj;
    // Counts frames of terrain contact in a row; the first clear frame sets it back to 0. The next
    // chaseFrame reads it.
    p.terrainFrames = queryVsTerrain(&q, world) != 0 ? int16_t(p.terrainFrames + 1) : 0;
}

} // namespace

void pteraInit(Object* obj, GameState*) {
    PteraData& p = data(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    obj->refPos = obj->pos;
    if (Placement* pl = obj->placement) {
        // The rotation is copied out before the three words are cleared. The clearing writes to
        // the placement itself, not to a copy.
        obj->rot = SVector{pl->rotX(), pl->rotY(), pl->yaw()};
        for (uint32_t off : {8u, 10u, 12u})
            wr16(pl->raw + off, 0);
    }
    objectSetFlags(obj, OBJ_NO_BUCKET_1);
    const int32_t r = w(obj, PTERA_RADIUS);
    if (objectIsFlipped(obj)) {
        // Home lies two radii from the placed position: at radius 500 an upright flyer placed at z
        // 100 has home at 1100, a flipped one at -900. For other attitudes it is one radius along
        // the object's up axis and then one radius lower.
        p.home[0] = obj->pos.x, p.home[1] = obj->pos.y, p.home[2] = int16_t(obj->pos.z - 2 * r);
    } else if (objectIsUpright(obj)) {
        p.home[0] = obj->pos.x, p.home[1] = obj->pos.y, p.home[2] = int16_t(obj->pos.z + 2 * r);
    } else {
        SVector up{};
        objectPointAlongUp(&up, obj, int16_t(r));
        p.home[0] = up.x, p.home[1] = up.y, p.home[2] = int16_t(up.z - r);
    }
    p.side = 0;
    p.hits = 0;
    p.pitch = 0;
    obj->state() = PTERA_START;
    setAnimation(obj, PTERA_FLY, 0);
}

void pteraProcess(Object* obj, GameState* gs) {
    PteraData& p = data(obj);
    const Object* hero = gs->player;
    Frame f{};
    f.dx = obj->pos.x - hero->pos.x, f.dy = obj->pos.y - hero->pos.y, f.dz = obj->pos.z - hero->pos.z;
    // ratan2 gives the direction from the hero to the flyer; taking off a quarter turn makes it
    // the yaw that faces him. A flyer straight to his +y side gets 0, and yaw 0 looks along -y.
    f.b = (ratan2(f.dy, f.dx) - 1024) & 4095;
    f.flat2 = sq(f.dx) + sq(f.dy);
    f.dist2 = f.flat2 + sq(f.dz);
    const int32_t hx = obj->pos.x - p.home[0], hy = obj->pos.y - p.home[1], hz = obj->pos.z - p.home[2];
    f.hb = ratan2(hy, hx) - 1024;
    f.home2 = sq(hx) + sq(hy) + sq(hz);
    f.attack = groupAttacking(obj);
    f.pursuit = f.dist2 <= sq(w(obj, PTERA_ATTENTION)) && !(gs->gameFlags & kPteraStopsPursuit);
    // A reference into the object, so the dodge below takes effect in this frame's switch.
    int32_t& state = obj->state();
    if ((playerStateWord(gs->player) & (PS_TAIL_WHIP | PS_DUCK_WHIP)) && hero->frame == 0 &&
        f.flat2 < sq(w(obj, PTERA_DODGE_RANGE)) && std::abs(f.dz) < 256) {
        if (state == PTERA_CHASE_LEFT || state == PTERA_ASIDE_LEFT) state = PTERA_DODGE_LEFT, p.step = 0;
        if (state == PTERA_CHASE_RIGHT || state == PTERA_ASIDE_RIGHT) state = PTERA_DODGE_RIGHT, p.step = 0;
    }
    const int64_t cull = obj->def != nullptr ? obj->def->cullDistance() : 0;
    if (f.dist2 > cull * cull) {
        // Beyond the cull distance the flyer stops asking to be kept alive, except while dying, so
        // that its death can play out. Without a type definition the distance is 0.
        if (state != PTERA_DYING) obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
    } else {
        obj->flags |= OBJ_KEEP_ALIVE;
    }

    switch (state) {
    case PTERA_START: state = PTERA_CIRCLING; break;
    case PTERA_CIRCLING: circleFrame(obj, gs, p, f); break;
    case PTERA_DIVE_LEFT:
    case PTERA_DIVE_RIGHT: diveFrame(obj, gs, p); break;
    case PTERA_CHASE_LEFT:
    case PTERA_CHASE_RIGHT: chaseFrame(obj, gs, p, f); break;
    case PTERA_SWOOP: swoopFrame(obj, gs, p, f); break;
    case PTERA_LATCHED: latchedFrame(obj, gs, p, f); break;
    case PTERA_SHAKEN_OFF: shakenOffFrame(obj, p); break;
    case PTERA_RECOVER: recoverFrame(obj, gs, p, f); break;
    case PTERA_LEVEL_OUT: levelOutFrame(obj, p); break;
    case PTERA_RETURN: returnFrame(obj, gs, p, f); break;
    case PTERA_BOUNCED: bouncedFrame(obj, gs, p, f); break;
    case PTERA_KNOCKED: knockedFrame(obj, p); break;
    case PTERA_LET_GO: letGoFrame(obj, p); break;
    case PTERA_ASIDE_LEFT:
    case PTERA_ASIDE_RIGHT: asideFrame(obj, gs, p, f); break;
    case PTERA_DODGE_LEFT:
    case PTERA_DODGE_RIGHT: dodgeFrame(obj, p, f); break;
    case PTERA_DYING:
        animAdvance(obj, 0);
        objectDropToGround(obj, gs, obj->frame);
        if (animEnded(obj)) {
            if (obj->placement != nullptr && obj->placement->group() != 0) obj->flags |= OBJ_KILLED;
            objectKillEx(obj, 5, 3);
        }
        // Returns before terrainCheck: objectDropToGround is what places a dying flyer.
        return;
    default: break;
    }
    terrainCheck(obj, gs, p);
}

void pteraFxCallback(Object* obj, GameState*) {
    const CollisionRecord* c = obj->collision;
    // Contacts of other kinds have no part in the terrain push; pteraCollide deals with those.
    if (c == nullptr || c->otherKind != CONTACT_TERRAIN) return;
    obj->pos = SVector{int16_t(obj->pos.x + c->push.x), int16_t(obj->pos.y + c->push.y),
                       int16_t(obj->pos.z + c->push.z)};
}

void pteraCollide(Object* obj, GameState* gs) {
    PteraData& p = data(obj);
    const CollisionRecord* c = obj->collision;
    int32_t& state = obj->state();
    // A flyer already knocked back or dying ignores contacts, so one whip cannot score on each
    // frame it touches.
    if (c == nullptr || state == PTERA_KNOCKED || state == PTERA_DYING) return;
    Object* hero = gs->player;
    const bool whip = (playerStateWord(hero) & (PS_TAIL_WHIP | PS_DUCK_WHIP)) != 0;
    // A hit needs a whip under way, the hero's attack contact and a contact class above the
    // flyer's own. Other touches by him fall through to the swoop test at the end.
    if (whip && c->other == hero && c->otherKind == kContactHit && contactIsPlayerAttack(c, gs) &&
        contactOwnClass(c) < contactClass(c)) {
        p.hits += 1;
        // With a PTERA_HITS of 3 the first two hits knock it back and the third kills; with 1 the
        // first one kills.
        if (p.hits < w(obj, PTERA_HITS)) {
            if (Object* bub = objectSpawnChild(obj, objectDefFind("bub_____")))
                bub->script[0] = uint32_t(w(obj, PTERA_BUBBLE_VALUE));
            p.knockAngle = int16_t((ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x) + 1024) & 4095);
            // The flyer also faces away from the hero, along the path that knockedFrame moves it.
            obj->rot.z = p.knockAngle;
            state = PTERA_KNOCKED;
            setAnimation(obj, PTERA_KNOCK, 0);
        } else {
            state = PTERA_DYING;
            setAnimation(obj, PTERA_DEATH, 0);
            prehstSound(obj, kPteraSound, 300);
        }
        return;
    }
    if (c->other != hero) {
        if (c->other != nullptr && objectIsNamed(c->other, "rtblast_")) {
            // This blast breaks only a swoop or a ride; in other states it has no effect and does
            // not push.
            if (state == PTERA_SWOOP || state == PTERA_LATCHED) {
                state = PTERA_SHAKEN_OFF;
                setAnimation(obj, PTERA_KNOCK, 0);
                p.step = 0;
            }
            return;
        }
        if (c->otherKind != 1 && c->otherKind != 2 && c->otherKind != 5) return;
        // A rider's position comes from the hero's back each frame, so it is not bounced.
        if (state == PTERA_LATCHED) return;
        obj->pos = SVector{int16_t(obj->pos.x + c->push.x), int16_t(obj->pos.y + c->push.y),
                           int16_t(obj->pos.z + c->push.z)};
        state = PTERA_BOUNCED;
        // Measured again because the push has just moved the flyer.
        const int32_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y, dz = obj->pos.z - hero->pos.z;
        const int32_t hx = obj->pos.x - p.home[0], hy = obj->pos.y - p.home[1], hz = obj->pos.z - p.home[2];
        const bool toHero = sq(dx) + sq(dy) + sq(dz) <= sq(w(obj, PTERA_ATTENTION)) &&
                            sq(hx) + sq(hy) + sq(hz) <= sq(w(obj, PTERA_LEASH)) &&
                            !(gs->gameFlags & kPteraStopsPursuit);
        const int32_t target = toHero ? (ratan2(dy, dx) - 1024) & 4095 : (ratan2(hy, hx) - 1024) & 4095;
        turnAngleWrapped(&obj->rot.z, target, 32);
        if (obj->anim != PTERA_FLY && obj->frame == animFramesOf(obj, obj->anim) - 1)
            setAnimation(obj, PTERA_FLY, 0);
        else
            animAdvance(obj, 1);
        moveCollisionFaces(obj, c->push, gs);
        return;
    }
    // Touching the hero counts as a catch only from the middle of the swoop on, from frame 10 of
    // 20; earlier contact is ignored.
    if (state == PTERA_SWOOP && obj->frame >= animFramesOf(obj, obj->anim) / 2) {
        if (w(obj, PTERA_HURTS) != 0) playerHurtByObject(obj, gs);
        state = PTERA_LATCHED;
        objectSetFlags(obj, OBJ_ASLEEP);
        setAnimation(obj, PTERA_RIDE, 0);
    }
}

// The row of nulls closes the table.
const ObjectScript kPteraRows[] = {
    {"ptera___", "prehst__", pteraInit, pteraProcess, pteraCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
