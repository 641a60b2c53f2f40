/*
 * Drives a flying creature that perches, takes off in a loop when the hero comes into view,
 * circles him, leaps and clings to him to drain his air, and flies home when he gets away. Every
 * frame mylotProcess works out distances and facing yaws in a Frame, hands it to the current
 * state's function, and then lets terrainAxes undo movement into terrain. mylotCollide sets states
 * from outside that cycle, for strikes, shots and obstacles. The fields steer, heading, hand and
 * counter are shared by the states and change meaning between them, so a state that hands over
 * must set what the next one reads.
 */
#include "game/scripts/scifi/mylot.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerpower.h"
#include "game/player/playerservices.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/orient.h"
#include "game/scripts/scifi/air.h"

namespace {

constexpr int32_t kHeadSegment = 21, kClingSegment = 20;
constexpr int32_t kAboveHead = 200, kClingLift = 28;
constexpr int32_t kLoopStep = 64, kPitchStep = 32;
constexpr int64_t kWhipReach2 = 768 * 768;
constexpr int32_t kWhipHeight = 256;
// Second flag word bit set by a strike that knocks the creature away.
constexpr uint32_t kObj2Knocked = 0x200;

MylotData& data(Object* obj) {
    return scriptData<MylotData>(obj);
}

int32_t w(const Object* obj, MylotWord word) {
    return typeWord(obj, word);
}

// Squared in 64 bits, because sums of squared coordinate differences overflow 32.
int64_t sq(int64_t v) {
    return v * v;
}

// What the states read, worked out before the state step.
struct Frame {
    // The offsets run from the hero to the creature, so moving toward him means subtracting them.
    // hx, hy and hz run from home in the same way.
    int32_t dx, dy, dz;
    int32_t hp; // the yaw that faces the hero
    int64_t d2;
    int32_t hx, hy, hz;
    int32_t hh; // the yaw that faces home
    int64_t h2;
    // far compares the hero's distance with the sight word, offLeash the distance from home with
    // the leash word.
    bool far, offLeash, blocked;
    bool leaping, clinging;
    // Set when a live member of the group is leaping or clinging; the others then circle wide
    // instead of leaping too.
    bool busy() const { return leaping || clinging; }
    bool leaving() const { return far || offLeash || blocked; }
};

// Falls back on the hero's own height when the head segment has no transform. The hero must exist,
// which mylotProcess checks before any state runs.
int16_t headHeight(const GameState* gs) {
    const MatrixRecord* s = heroSegmentXform(gs, kHeadSegment);
    return int16_t((s != nullptr ? s->t[2] : gs->player->pos.z) + kAboveHead);
}

// With three hit points this is true from the second hit on, and it switches flight, rest and
// attack to their second animations.
bool lastHitPoint(Object* obj) {
    return data(obj).hits >= w(obj, MYLOT_HIT_POINTS) - 1;
}
int32_t flightAnim(Object* obj) {
    return lastHitPoint(obj) ? MYLOT_ANIM_FLIGHT2 : MYLOT_ANIM_FLIGHT;
}
int32_t restAnim(Object* obj) {
    return lastHitPoint(obj) ? MYLOT_ANIM_REST2 : MYLOT_ANIM_REST;
}
int32_t attackAnim(Object* obj) {
    return lastHitPoint(obj) ? MYLOT_ANIM_ATTACK2 : MYLOT_ANIM_ATTACK;
}
bool frameLast(const Object* obj) {
    return obj->frame >= animFrameCount(obj) - 1;
}

// M = Rz(yaw) Ry(pitch).
void yawPitch(int32_t yaw, int32_t pitch, int16_t m[3][3]) {
    matrixIdentity(m);
    rotMatrixY(pitch, m);
    rotMatrixZ(yaw, m);
}

void bank(Object* obj, int32_t yaw, int32_t pitch) {
    int16_t m[3][3];
    yawPitch(yaw, pitch, m);
    objectSetRotationFromMatrix(obj, m);
}

uint32_t packXY(const int16_t p[3]) {
    // The 16-bit casts keep a negative x from spilling into y's half: x -1 and y 2 pack to
    // 0x0002ffff.
    return uint32_t(uint16_t(p[0])) | uint32_t(uint16_t(p[1])) << 16;
}
void setPivot(MylotData& m, const SVector& v) {
    m.pivot[0] = v.x, m.pivot[1] = v.y, m.pivot[2] = v.z;
}
void pivotUp(Object* obj, MylotData& m) {
    // The pivot lies one arm length away along the creature's own up axis. The loop steps turn
    // about it, so it has to be set before the first of them.
    SVector v{};
    setPivot(m, *objectPointAlongUp(&v, obj, int16_t(w(obj, MYLOT_ARM))));
}
void pivotDown(Object* obj, MylotData& m) {
    SVector v{};
    setPivot(m, *objectPointAlongDown(&v, obj, int16_t(w(obj, MYLOT_ARM))));
}
void loopBackward(Object* obj, MylotData& m) {
    // A step of 64 makes 16 calls a quarter turn and 32 calls half a turn.
    objectLoopBackward(obj, packXY(m.pivot), m.pivot[2], int16_t(w(obj, MYLOT_ARM)), kLoopStep);
}
void loopForward(Object* obj, MylotData& m) {
    objectLoopForward(obj, packXY(m.pivot), m.pivot[2], int16_t(w(obj, MYLOT_ARM)), kLoopStep);
}
// The manoeuvre counter: 127 marks a fresh start and wraps to 0.
void countOn(MylotData& m) {
    // Starting from 127, the first call gives 0, so the loops count their steps from 0.
    m.counter = m.counter == 127 ? 0 : int16_t(m.counter + 1);
}
int16_t approachSpeed(Object* obj, GameState* gs, int32_t yaw) {
    return objectApproachSpeed(obj, gs, int16_t(w(obj, MYLOT_SPEED)), int16_t(w(obj, MYLOT_MIN_SPEED)), int16_t(yaw));
}

// Take-off over: the pitch-over toward the side the hero lies.
void takeOff(Object* obj, MylotData& m, int32_t state, bool firstHand) {
    obj->state() = state;
    // pitchOver poses the creature at steer + 2048, so 2048 starts it level at its present yaw and
    // 0 starts it turned over by half a turn.
    m.steer = firstHand ? 0 : 2048;
    m.heading = int16_t(firstHand ? (2048 - obj->rot.z) & 4095 : obj->rot.z);
    // hand picks the sense of rotation in pitchOver.
    m.hand = firstHand ? 0 : 1;
    objectClearFlags(obj, OBJ_NO_BUCKET_1);
}

void levelOut(Object* obj, MylotData& m) {
    obj->state() = MYLOT_LEVEL_OUT;
    // levelling reads hand as the angle to work on, and 0 makes it begin with rot.x.
    m.hand = 0;
}

// A fresh attack from level flight: it sets the same steer, hand and heading as takeOff does for
// an upright creature.
void pitchOverAgain(Object* obj, GameState* gs, MylotData& m) {
    obj->state() = objectPlayerAheadFlat(obj, gs) ? MYLOT_PITCH_OVER : MYLOT_PITCH_OVER_OTHER;
    m.steer = 2048;
    m.hand = 1;
    setAnimation(obj, attackAnim(obj), 0);
    m.heading = obj->rot.z;
}

void perched(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    // The creature stays perched while the hero is out of sight or sheltered. After that it still
    // waits for the rest animation to end.
    if (f.far || f.blocked) {
        animAdvance(obj, 1);
        return;
    }
    animAdvance(obj, 0);
    if (!animEnded(obj)) return;
    switch (m.perchKind) {
    // The choice is mirrored: with the hero on the side the test looks for, a ceiling perch uses
    // the half loop and a floor perch the S-bend.
    case MYLOT_CEILING:
        obj->state() = objectPlayerOnSide(obj, gs) ? MYLOT_CEILING_HALF_LOOP : MYLOT_CEILING_S_BEND;
        break;
    case MYLOT_FLOOR:
        obj->state() = objectPlayerOnSide(obj, gs) ? MYLOT_FLOOR_S_BEND : MYLOT_FLOOR_HALF_LOOP;
        break;
    default: obj->state() = MYLOT_WALL_TAKE_OFF; break;
    }
    setAnimation(obj, flightAnim(obj), 0);
    // Both kinds of take-off begin with loopBackward, which turns about this point.
    pivotUp(obj, m);
}

// A quarter turn one way and a quarter turn back about a second pivot. The creature ends up
// displaced but with its first orientation.
void sBend(Object* obj, GameState* gs, MylotData& m) {
    countOn(m);
    if (m.counter < 16) {
        loopBackward(obj, m);
        // Moved after the last backward step, so that step 16 already turns about the new pivot.
        if (m.counter == 15) pivotDown(obj, m);
    } else if (m.counter < 32) {
        loopForward(obj, m);
    }
    animAdvance(obj, 1);
    if (m.counter < 32) return;
    const bool ahead = objectPlayerAhead(obj, gs) != 0;
    // The S-bend does not turn it over, so from the ceiling it is still upside down and takes the
    // first hand; from the floor it is upright and takes the second.
    if (obj->state() == MYLOT_CEILING_S_BEND)
        takeOff(obj, m, ahead ? MYLOT_PITCH_OVER_OTHER : MYLOT_PITCH_OVER, true);
    else
        takeOff(obj, m, ahead ? MYLOT_PITCH_OVER : MYLOT_PITCH_OVER_OTHER, false);
}

// Half a turn about one pivot turns the creature over, so the hands are the reverse of the
// S-bend's: from the ceiling it comes out upright, from the floor upside down.
void halfLoop(Object* obj, GameState* gs, MylotData& m) {
    countOn(m);
    if (m.counter < 32) loopBackward(obj, m);
    animAdvance(obj, 1);
    if (m.counter < 32) return;
    const bool ahead = objectPlayerAhead(obj, gs) != 0;
    if (obj->state() == MYLOT_CEILING_HALF_LOOP)
        takeOff(obj, m, ahead ? MYLOT_PITCH_OVER : MYLOT_PITCH_OVER_OTHER, false);
    else
        takeOff(obj, m, ahead ? MYLOT_PITCH_OVER_OTHER : MYLOT_PITCH_OVER, true);
}

// One step of the pitch toward its target; a step that would pass the target stops on it, so a climb
// pitch that is not a multiple of the step still ends the manoeuvre.
void pitchStep(MylotData& m, int32_t target, int32_t direction) {
    // The angle left is measured in the direction of travel and wrapped. From 0 down to 2368 that
    // is 1728, or 54 steps of 32. At 2350 going up to 2368 only 18 are left, so it stops on the
    // target.
    const int32_t left = ((target - m.steer) * direction) & 4095;
    m.steer = int16_t(left < kPitchStep ? target & 4095 : (m.steer + direction * kPitchStep) & 4095);
}

void pitchOver(Object* obj, GameState* gs, MylotData& m) {
    const bool first = obj->state() == MYLOT_PITCH_OVER;
    const int32_t climb = w(obj, MYLOT_CLIMB_PITCH);
    // A climb pitch of 320 gives 2368 for the first side and 1728 for the other.
    const int32_t target = (first ? climb + 2048 : 2048 - climb) & 4095;
    const int32_t direction = (m.hand == 0 ? -1 : 1) * (first ? 1 : -1);
    // The target lies in 0 to 4095, so steer must be wrapped too or the equality test below could
    // miss it.
    m.steer = int16_t(m.steer & 4095);
    const int16_t s = approachSpeed(obj, gs, obj->rot.z);
    const bool reached = m.steer == target;
    if (!reached) {
        pitchStep(m, target, direction);
        int16_t mat[3][3];
        yawPitch(m.heading, m.steer + 2048, mat);
        // Forward is local -y. The pitch turns about y and leaves this vector alone, so the move
        // stays level along heading; height is handled separately by objectApproachHeight.
        const int32_t v[3] = {0, -s, 0};
        int32_t d[3];
        matrixApply12(mat, v, d);
        obj->pos = SVector{int16_t(obj->pos.x + d[0]), int16_t(obj->pos.y + d[1]), int16_t(obj->pos.z + d[2])};
        objectSetRotationFromMatrix(obj, mat);
        animAdvance(obj, 1);
    } else if (!animEnded(obj)) {
        objectMoveForward(obj, s);
        animAdvance(obj, 0);
    }
    objectApproachHeight(obj, headHeight(gs), 8);
    // reached was taken before this frame's step, so circling starts a frame after the target
    // pitch is met at the earliest.
    if (reached && animEnded(obj)) {
        obj->state() = first ? MYLOT_CIRCLE_FIRST : MYLOT_CIRCLE_SECOND;
        setAnimation(obj, attackAnim(obj), 0);
        // From here steer holds a yaw, no longer a pitch, because circle turns it toward the hero.
        m.steer = obj->rot.z;
    }
}

// Circling (8, 9) and circling wide while a group member is busy (22, 23).
void circle(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    const int32_t state = obj->state();
    const bool first = state == MYLOT_CIRCLE_FIRST || state == MYLOT_WIDE_FIRST;
    const bool wide = state == MYLOT_WIDE_FIRST || state == MYLOT_WIDE_SECOND;
    m.heading = m.steer;
    const int16_t s = approachSpeed(obj, gs, m.steer);
    const bool leapRange = f.d2 < sq(w(obj, MYLOT_LEAP_RANGE));
    const bool aheadFlat = objectPlayerAheadFlat(obj, gs) != 0;
    if (f.leaving()) {
        setAnimation(obj, flightAnim(obj), 0);
        levelOut(obj, m);
    } else if (!wide && f.busy()) {
        obj->state() = first ? MYLOT_WIDE_FIRST : MYLOT_WIDE_SECOND;
    } else if (wide && !f.busy()) {
        obj->state() = first ? MYLOT_CIRCLE_FIRST : MYLOT_CIRCLE_SECOND;
        animAdvance(obj, 1);
    } else if (!wide && leapRange && animEnded(obj)) {
        obj->state() = MYLOT_LEAP;
        setAnimation(obj, MYLOT_ANIM_LEAP, 0);
    } else if (first ? !aheadFlat : aheadFlat) {
        obj->state() = first ? MYLOT_PITCH_OVER_OTHER : MYLOT_PITCH_OVER;
        // steer becomes a pitch again. These are 2048 plus and minus 320, and with pitchOver's
        // added 2048 they give 320 and 3776, the two banks used below, so the pose does not jump.
        m.steer = first ? 2368 : 1728;
        m.hand = 1;
    } else {
        objectMoveForward(obj, s);
        // Aiming beside the hero makes the path curve round him: 768 is 67.5 degrees off his
        // direction and still closes in, while 1024 is a right angle and keeps its distance.
        const int32_t offset = wide ? 1024 : 768;
        turnAngleWrapped(&m.steer, first ? f.hp - offset : f.hp + offset, wide ? 128 : 96);
        bank(obj, m.steer, first ? 320 : 3776);
    }
    objectApproachHeight(obj, headHeight(gs), 8);
    animAdvance(obj, leapRange ? 0 : 1);
}

void landingEntry(Object* obj, MylotData& m, int32_t state) {
    obj->state() = state;
    m.hand = 0;
    m.steer = 2048;
    // land counts from 0 and does its own counting, without the 127 start the take-offs use.
    m.counter = 0;
    objectSetFlags(obj, OBJ_NO_BUCKET_1);
    animAdvance(obj, 1);
    // land turns backward first for the ceiling and forward first for the floor, so each begins
    // about the pivot on its own side.
    if (state == MYLOT_LAND_CEILING) pivotUp(obj, m);
    if (state == MYLOT_LAND_FLOOR) pivotDown(obj, m);
}

void flyHome(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    const int64_t flat2 = sq(obj->pos.x - m.home[0]) + sq(obj->pos.y - m.home[1]);
    // Exact equality can be met because the position snaps to home's x and y below.
    const bool atHome = obj->pos.x == m.home[0] && obj->pos.y == m.home[1] && obj->pos.z == m.home[2];
    if (m.perchKind == MYLOT_CEILING && atHome) return landingEntry(obj, m, MYLOT_LAND_CEILING);
    if (m.perchKind == MYLOT_WALL && atHome) return landingEntry(obj, m, MYLOT_LAND_WALL);
    // The landing S-bend also carries the creature sideways, so the floor approach may begin
    // anywhere within two arm lengths of home.
    if (m.perchKind == MYLOT_FLOOR && obj->pos.z == m.home[2] && flat2 <= 4 * sq(w(obj, MYLOT_ARM)))
        return landingEntry(obj, m, MYLOT_LAND_FLOOR);
    // Closer than 12 units horizontally (144 squared) it is set onto home; a full step could
    // overshoot the spot again and again.
    if (flat2 < 144) {
        obj->pos.x = m.home[0];
        obj->pos.y = m.home[1];
    } else {
        turnAngleWrapped(&obj->rot.z, f.hh, 32);
        objectMoveForward3D(obj, int16_t(w(obj, MYLOT_RETURN_SPEED)));
    }
    objectApproachHeight(obj, m.home[2], 8);
    const bool last = frameLast(obj);
    const bool awayFromHero = f.far || f.h2 >= sq(w(obj, MYLOT_LEASH)) || f.blocked;
    if (!last)
        animAdvance(obj, awayFromHero && obj->anim != 0 && obj->anim != MYLOT_ANIM_ATTACK ? 1 : 0);
    else
        setAnimation(obj, flightAnim(obj), 0);
    // The flight home can be broken off for another attack, but only on the animation's last frame
    // and with the creature inside its leash. The attack animation then replaces the flight
    // animation set just above.
    if (f.d2 <= sq(w(obj, MYLOT_SIGHT)) && last && f.h2 < sq(w(obj, MYLOT_LEASH)) && !f.blocked)
        pitchOverAgain(obj, gs, m);
}

void leap(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    // Another member already clinging also ends the leap.
    if (f.leaving() || f.clinging) {
        obj->state() = MYLOT_BACK_OFF;
        return;
    }
    // A leap animation longer than 25 frames takes its last frames one at a time.
    const int32_t n = std::max(kMylotLeapFrames - obj->frame, 1);
    // What is left of the distance is shared out over the frames left. At frame 0 a dx of 1000
    // gives 40 a frame, while 5000 would give 200 and is held to 124.
    const int32_t mx = std::clamp(f.dx / n, -124, 124), my = std::clamp(f.dy / n, -124, 124);
    // An arc by frame number: 100 up at the start, 0 at frame 12, and 100 down at frame 24.
    const int32_t mz = std::clamp((12 - obj->frame) * 10, -100, 100);
    turnToward(&obj->rot.z, f.hp, std::abs(f.hp / n));
    obj->rot.z = int16_t(obj->rot.z & 4095);
    obj->pos = SVector{int16_t(obj->pos.x - mx), int16_t(obj->pos.y - my), int16_t(obj->pos.z + mz)};
    animAdvance(obj, 0);
    if (!animEnded(obj)) return;
    // Measured to a point the cling height above the hero's position, with the offsets from before
    // this frame's move.
    const int64_t reach = sq(f.dx) + sq(f.dy) + sq(f.dz - w(obj, MYLOT_CLING_HEIGHT));
    if (reach > sq(w(obj, MYLOT_CLING_RADIUS))) {
        obj->state() = MYLOT_BACK_OFF;
        return;
    }
    obj->state() = MYLOT_CLING;
    // backOff, thrownOff and pushed clear this flag again.
    objectSetFlags(obj, OBJ_ASLEEP);
    setAnimation(obj, MYLOT_ANIM_CLING, 0);
    m.counter = 0;
    m.drainCount = 0;
    m.lastAir = airFramesLeft();
    int16_t yaw = 0;
    if (const MatrixRecord* s = heroSegmentXform(gs, kClingSegment)) {
        EulerAngles a;
        matrixToEuler(s->m, a, kEulerRotMatrixOrder);
        yaw = a[2];
    }
    // heading becomes the yaw relative to the hero's segment, so the creature turns with him. Yaw
    // 300 on a segment at 3900 stores 496, and 3900 + 496 wraps back to 300.
    m.heading = int16_t((obj->rot.z - yaw) & 4095);
}

bool heroWhips(const GameState* gs) {
    // Counts a whip only while the hero's animation stands on frame 0, so the rest of the swing
    // adds nothing.
    Object* hero = gs->player;
    return (playerStateWord(hero) & (PS_TAIL_WHIP | PS_DUCK_WHIP)) != 0 && hero->frame == 0;
}

void cling(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    if (f.offLeash || f.blocked) {
        obj->state() = MYLOT_BACK_OFF;
        obj->pos.z = int16_t(obj->pos.z + 128);
        // The leap animation is put on its last frame because backOff plays it in reverse down to
        // frame 0.
        setAnimation(obj, MYLOT_ANIM_LEAP, std::max(animFramesOf(obj, MYLOT_ANIM_LEAP) - 1, 0));
        return;
    }
    // Tested before this frame's whip is counted, so the whip that reaches the limit throws the
    // creature off a frame later.
    if (m.counter >= w(obj, MYLOT_SHAKE_COUNT)) {
        obj->state() = MYLOT_THROWN_OFF;
        setAnimation(obj, MYLOT_ANIM_STRUCK, 0);
        m.counter = 0;
        return;
    }
    const int32_t air = airFramesLeft();
    // If the air has not gone down since the last frame, the wait for the next drain starts over.
    if (m.lastAir <= air) m.drainCount = 0;
    m.lastAir = air;
    if (heroWhips(gs)) m.counter = int16_t(m.counter + 1);
    // The whips must fall within one time window. With three seconds the timer runs to 90 frames,
    // and then both it and the whip count go back to 0.
    if (m.shakeTimer / 30 < w(obj, MYLOT_SHAKE_SECONDS)) {
        m.shakeTimer = int16_t(m.shakeTimer + 1);
    } else {
        m.shakeTimer = 0;
        m.counter = 0;
    }
    if (const MatrixRecord* s = heroSegmentXform(gs, kClingSegment)) {
        // The lift is turned by the segment's matrix, so the creature stays 28 units along the
        // segment's own up axis however the hero leans.
        const int32_t up[3] = {0, 0, kClingLift};
        int32_t o[3];
        matrixApply12(s->m, up, o);
        obj->pos = SVector{int16_t(s->t[0] + o[0]), int16_t(s->t[1] + o[1]), int16_t(s->t[2] + o[2])};
        EulerAngles a;
        matrixToEuler(s->m, a, kEulerRotMatrixOrder);
        obj->rot = SVector{a[0], a[1], int16_t((a[2] + m.heading) & 4095)};
    }
    m.drainCount = int16_t(m.drainCount + 1);
    if (m.drainCount > kMylotDrainFrames) {
        airAddPercent(-1);
        m.drainCount = 0;
    }
    animAdvance(obj, 1);
}

void thrownOff(Object* obj, MylotData& m) {
    if (animEnded(obj)) {
        obj->state() = MYLOT_RECOVER;
        objectClearFlags(obj, OBJ_ASLEEP);
        m.counter = 0;
        setAnimation(obj, flightAnim(obj), 0);
        return;
    }
    objectMoveForward(obj, 90);
    // Steps 10 to 26 are 17 turns of 184, together 3128 or about three quarters of a full turn.
    if (m.counter >= 10 && m.counter <= 26) obj->rot.z = int16_t((obj->rot.z - 184) & 4095);
    m.counter = int16_t(m.counter + 1);
    obj->pos.z = int16_t(obj->pos.z + 16);
    animAdvance(obj, 0);
}

void recover(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    // counter rises below when the flight animation stands on frame 1, so recovery cannot end
    // before the animation has got that far.
    if (animEnded(obj) && m.counter >= 1) {
        if (f.far || f.h2 >= sq(w(obj, MYLOT_LEASH)) || f.blocked) {
            levelOut(obj, m);
            animAdvance(obj, 1);
        } else {
            pitchOverAgain(obj, gs, m);
        }
        return;
    }
    const int16_t speed = int16_t(w(obj, MYLOT_RETURN_SPEED));
    if (m.counter < 1) {
        animAdvance(obj, 1);
        objectMoveForward3D(obj, speed);
        obj->rot.z = int16_t((obj->rot.z + 8) & 4095);
    } else {
        animAdvance(obj, 0);
        objectMoveForward3D(obj, speed);
    }
    if (obj->frame == 1) m.counter = int16_t(m.counter + 1);
}

void land(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    // A hero who comes back into view breaks off the landing at any stage.
    if (!f.far && !f.blocked) {
        levelOut(obj, m);
        animAdvance(obj, 1);
        return;
    }
    const bool floor = obj->state() == MYLOT_LAND_FLOOR;
    if (m.counter < 32) {
        // The ceiling landing is 32 backward steps. The floor landing is the take-off S-bend run
        // back: 16 forward, the pivot moved up, then 16 backward.
        if (!floor || m.counter >= 16) {
            loopBackward(obj, m);
        } else {
            loopForward(obj, m);
            if (m.counter == 15) pivotUp(obj, m);
        }
        animAdvance(obj, 1);
    } else if (obj->rot.z != m.homeYaw) {
        turnAngleWrapped(&obj->rot.z, m.homeYaw, 32);
        animAdvance(obj, 1);
    } else {
        animAdvance(obj, 0);
        if (animEnded(obj)) {
            m.hand = 0;
            m.steer = 0;
            // The increment at the end of this function makes it 127, the fresh start countOn
            // expects at the next take-off.
            m.counter = 126;
            obj->state() = MYLOT_PERCHED;
            setAnimation(obj, restAnim(obj), 0);
        }
    }
    m.counter = int16_t(m.counter + 1);
    (void)gs;
}

// One angle of the levelling: 32 the near way, snapping to 0 from within 32.
int16_t levelStep(int32_t a) {
    a &= 4095;
    // 100 goes to 68, 36, 4 and 0; 4000 goes to 4032, 4064 and 0.
    if ((a >= 1 && a <= 32) || a >= 4064) return 0;
    return int16_t((a <= 2048 ? a - 32 : a + 32) & 4095);
}

void levelling(Object* obj, MylotData& m) {
    obj->rot.x = int16_t(obj->rot.x & 4095);
    obj->rot.y = int16_t(obj->rot.y & 4095);
    // Tested before the step, so the flight home starts on the frame after both angles have
    // reached 0.
    if (obj->rot.x == 0 && obj->rot.y == 0) {
        obj->state() = MYLOT_FLY_HOME;
        animAdvance(obj, 1);
        m.hand = 1;
        return;
    }
    // One angle at a time: rot.x first, and rot.y once hand is 1.
    if (m.hand == 0) {
        obj->rot.x = levelStep(obj->rot.x);
        if (obj->rot.x == 0) m.hand = 1;
    } else {
        obj->rot.y = levelStep(obj->rot.y);
    }
    objectMoveForward3D(obj, int16_t(w(obj, MYLOT_RETURN_SPEED)));
    if (!frameLast(obj))
        animAdvance(obj, 1);
    else
        setAnimation(obj, flightAnim(obj), 0);
}

void pushed(Object* obj, GameState* gs, MylotData& m, const Frame& f) {
    objectMoveForward(obj, approachSpeed(obj, gs, obj->rot.z));
    // The same test as in mylotCollide, so the height chosen here agrees with the yaw and
    // animation chosen there.
    const bool toHero = f.d2 < sq(w(obj, MYLOT_SIGHT)) && f.h2 <= sq(w(obj, MYLOT_LEASH)) && !f.blocked;
    objectApproachHeight(obj, toHero ? headHeight(gs) : m.home[2], 16);
    // The pushed state lasts a single frame and then hands over to levelling.
    levelOut(obj, m);
    objectClearFlags(obj, OBJ_ASLEEP);
}

void struck(Object* obj, MylotData& m) {
    if (animEnded(obj)) {
        obj->state() = MYLOT_RECOVER;
        m.counter = 0;
        setAnimation(obj, flightAnim(obj), 0);
        return;
    }
    // Rz(strikeHeading) (0, -40, 0): 40 along the knock's forward axis.
    obj->pos.x = int16_t(obj->pos.x + ((40 * rsin(m.strikeHeading)) >> 12));
    // At heading 0 this moves it by -40 in y and leaves x alone, which matches the local forward
    // axis.
    obj->pos.y = int16_t(obj->pos.y - ((40 * rcos(m.strikeHeading)) >> 12));
    obj->pos.z = int16_t(obj->pos.z + 8);
    animAdvance(obj, 0);
}

void backOff(Object* obj, MylotData& m) {
    // Runs the leap animation backward while drifting away, so a leap broken off early also backs
    // off for a shorter time.
    if (obj->frame > 0) {
        objectMoveForward(obj, -8);
        animRetreat(obj, 0);
        return;
    }
    setAnimation(obj, flightAnim(obj), 0);
    objectClearFlags(obj, OBJ_ASLEEP);
    levelOut(obj, m);
}

void knocked(Object* obj, MylotData& m, const Frame& f) {
    const bool first = obj->state() == MYLOT_KNOCKED_FIRST;
    // Eleven frames of flight away from the hero, then the wide circle of the same hand.
    // mylotProcess sets counter to 0 on entry.
    if (m.counter >= 11) {
        obj->state() = first ? MYLOT_WIDE_FIRST : MYLOT_WIDE_SECOND;
        animAdvance(obj, 1);
        return;
    }
    turnAngleWrapped(&m.steer, f.hp + 2048, 96);
    bank(obj, m.steer, first ? 320 : 3776);
    objectMoveForward(obj, w(obj, MYLOT_SPEED));
    m.counter = int16_t(m.counter + 1);
    animAdvance(obj, 1);
}

// The move of this frame against the terrain, one axis at a time: an axis whose segment meets terrain
// goes back to its start-of-frame value, unless an obstacle pushed the creature this frame.
void terrainAxes(Object* obj, GameState* gs, MylotData& m) {
    const Addr32 world = levelWorld(gs);
    const SVector start = obj->refPos, end = obj->pos;
    if (world != 0 && m.pushed == 0) {
        // The end points build up: x alone, then x and y, then the full move. Each is tested from
        // the start position, and undoing one axis does not change the later tests.
        const SVector steps[3] = {{end.x, start.y, start.z}, {end.x, end.y, start.z}, end};
        for (int axis = 0; axis < 3; ++axis) {
            // Copied afresh for each test, since the query is given its address and may change it.
            SVector from = start;
            if (terrainLineQuery(world, &from, &steps[axis], obj) == 0) continue;
            if (axis == 0) obj->pos.x = start.x;
            if (axis == 1) obj->pos.y = start.y;
            if (axis == 2) obj->pos.z = start.z;
        }
    }
    // The mark counts for one pass, so the next move is tested against the terrain again.
    m.pushed = 0;
}

Frame frameOf(Object* obj, GameState* gs, const MylotData& m) {
    const Object* hero = gs->player;
    Frame f{};
    f.dx = obj->pos.x - hero->pos.x, f.dy = obj->pos.y - hero->pos.y, f.dz = obj->pos.z - hero->pos.z;
    // Yaw 0 faces -y. For a creature 100 units along +y from the hero, ratan2 gives 1024 and the
    // yaw comes out as 0, straight at him.
    f.hp = (ratan2(f.dy, f.dx) - 1024) & 4095;
    f.d2 = sq(f.dx) + sq(f.dy) + sq(f.dz);
    f.hx = obj->pos.x - m.home[0], f.hy = obj->pos.y - m.home[1], f.hz = obj->pos.z - m.home[2];
    f.hh = (ratan2(f.hy, f.hx) - 1024) & 4095;
    f.h2 = sq(f.hx) + sq(f.hy) + sq(f.hz);
    f.far = f.d2 > sq(w(obj, MYLOT_SIGHT));
    f.offLeash = f.h2 > sq(w(obj, MYLOT_LEASH));
    f.blocked = (gs->gameFlags & kGameHeroSheltered) != 0;
    forEachLiveGroupMember(obj, [&](Object* o) {
        if (o->state() == MYLOT_LEAP) f.leaping = true;
        if (o->state() == MYLOT_CLING) f.clinging = true;
    });
    return f;
}

} // namespace

void mylotInit(Object* obj, GameState*) {
    MylotData& m = data(obj);
    obj->refPos = obj->pos;
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    // 127 makes the first take-off count from 0.
    m.hand = 0, m.hits = 0, m.steer = 0, m.counter = 127, m.pushed = 0;
    obj->state() = MYLOT_PERCHED;
    if (Placement* pl = obj->placement) {
        obj->rot = SVector{pl->rotX(), pl->rotY(), pl->yaw()};
        for (uint32_t off : {8u, 10u, 12u})
            wr16(pl->raw + off, 0);
    }
    objectSetFlags(obj, OBJ_NO_BUCKET_1);
    const int32_t arm = w(obj, MYLOT_ARM);
    if (objectIsFlipped(obj)) {
        m.perchKind = MYLOT_CEILING;
        // The half loop about a pivot one arm away ends two arms from where it began, so home lies
        // two arms below a ceiling perch and, in the floor case, two arms above it.
        m.home[0] = obj->pos.x, m.home[1] = obj->pos.y, m.home[2] = int16_t(obj->pos.z - 2 * arm);
        m.homeYaw = obj->rot.z;
    } else if (objectIsUpright(obj)) {
        m.perchKind = MYLOT_FLOOR;
        m.home[0] = obj->pos.x, m.home[1] = obj->pos.y, m.home[2] = int16_t(obj->pos.z + 2 * arm);
        m.homeYaw = obj->rot.z;
    } else {
        m.perchKind = MYLOT_WALL;
        SVector up{};
        objectPointAlongUp(&up, obj, int16_t(arm));
        m.home[0] = up.x, m.home[1] = up.y, m.home[2] = int16_t(obj->pos.z - arm);
        m.homeYaw = 2048;
    }
    setAnimation(obj, MYLOT_ANIM_REST, 0);
}

void mylotProcess(Object* obj, GameState* gs) {
    MylotData& m = data(obj);
    if (gs->player == nullptr) return;
    // Worked out once before the state step, so the states see the distances from the start of the
    // frame even after they have moved.
    const Frame f = frameOf(obj, gs, m);
    int32_t& state = obj->state();
    // A whip drives off only a creature that is circling, within 768 units across and 256 in
    // height. The new state already takes its first step this frame.
    if (heroWhips(gs) && sq(f.dx) + sq(f.dy) < kWhipReach2 && std::abs(f.dz) < kWhipHeight) {
        if (state == MYLOT_CIRCLE_FIRST || state == MYLOT_WIDE_FIRST) state = MYLOT_KNOCKED_FIRST, m.counter = 0;
        if (state == MYLOT_CIRCLE_SECOND || state == MYLOT_WIDE_SECOND) state = MYLOT_KNOCKED_SECOND, m.counter = 0;
    }
    const int64_t keep = obj->def != nullptr ? obj->def->altCullDistance() : 0;
    // Four times the squared distance means twice the cull distance: with 3000 the flag is dropped
    // beyond 6000.
    if (f.d2 > 4 * sq(keep))
        obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
    else
        obj->flags |= OBJ_KEEP_ALIVE;

    switch (state) {
    case MYLOT_PERCHED: perched(obj, gs, m, f); break;
    case MYLOT_CEILING_S_BEND:
    case MYLOT_FLOOR_S_BEND: sBend(obj, gs, m); break;
    case MYLOT_CEILING_HALF_LOOP:
    case MYLOT_FLOOR_HALF_LOOP: halfLoop(obj, gs, m); break;
    case MYLOT_PITCH_OVER:
    case MYLOT_PITCH_OVER_OTHER: pitchOver(obj, gs, m); break;
    case MYLOT_CIRCLE_FIRST:
    case MYLOT_CIRCLE_SECOND:
    case MYLOT_WIDE_FIRST:
    case MYLOT_WIDE_SECOND: circle(obj, gs, m, f); break;
    case MYLOT_FLY_HOME: flyHome(obj, gs, m, f); break;
    case MYLOT_LEAP: leap(obj, gs, m, f); break;
    case MYLOT_CLING: cling(obj, gs, m, f); break;
    case MYLOT_THROWN_OFF: thrownOff(obj, m); break;
    case MYLOT_RECOVER: recover(obj, gs, m, f); break;
    case MYLOT_LAND_FLOOR:
    case MYLOT_LAND_CEILING: land(obj, gs, m, f); break;
    case MYLOT_LEVEL_OUT: levelling(obj, m); break;
    case MYLOT_PUSHED: pushed(obj, gs, m, f); break;
    case MYLOT_STRUCK: struck(obj, m); break;
    case MYLOT_BACK_OFF: backOff(obj, m); break;
    case MYLOT_KNOCKED_FIRST:
    case MYLOT_KNOCKED_SECOND: knocked(obj, m, f); break;
    default: break; // the wall perch's take-off and landing do nothing
    }
    // Runs after whichever state moved the creature, so the states need no terrain test of their
    // own.
    terrainAxes(obj, gs, m);
}

void mylotCollide(Object* obj, GameState* gs) {
    MylotData& m = data(obj);
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || (obj->flags & OBJ_KILLED)) return;
    Object* hero = gs->player;
    int32_t& state = obj->state();
    Object* other = c->other;
    const bool shot = other != nullptr && objectIsNamed(other, "rtblast_");
    // A strike counts when the hero's contact class beats the creature's own. One that is leaping
    // or still reeling from a strike cannot be struck.
    if (contactIsPlayerAttack(c, gs) && other == hero && c->otherKind == kContactHit &&
        contactOwnClass(c) < contactClass(c) && state != MYLOT_LEAP && state != MYLOT_STRUCK) {
        bubSpawn(obj, w(obj, MYLOT_BUBBLE_AIR), kBubDefaultDelay);
        m.hits = int16_t(m.hits + 1);
        // With three hit points the first two strikes knock it away and the third kills it.
        if (m.hits < w(obj, MYLOT_HIT_POINTS)) {
            const int32_t a = ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x);
            state = MYLOT_STRUCK;
            setAnimation(obj, MYLOT_ANIM_STRUCK, 0);
            // The hero's bearing plus 1024, half a turn from the yaw that faces him, so the knock
            // carries the creature directly away.
            m.strikeHeading = int16_t((a + 1024) & 4095);
            obj->rot.z = m.strikeHeading;
            obj->flags2 |= kObj2Knocked;
        } else {
            // A grouped creature is marked killed before the kill call.
            if (obj->placement != nullptr && obj->placement->group() != 0) obj->flags |= OBJ_KILLED;
            objectKillEx(obj, 5, 1);
        }
        return;
    }
    // A robot's shot makes a leaping or clinging creature let go but takes no hit point.
    if (shot && (state == MYLOT_LEAP || state == MYLOT_CLING)) {
        state = MYLOT_THROWN_OFF;
        setAnimation(obj, MYLOT_ANIM_STRUCK, 0);
        m.counter = 0;
        return;
    }
    if (other == hero && other != nullptr) return;
    const int16_t kind = c->otherKind;
    if (kind != CONTACT_FACE && kind != CONTACT_BOX && kind != kContactHit) return;
    if (state == MYLOT_CLING || (shot && state == MYLOT_THROWN_OFF)) return;
    // Tells terrainAxes to leave the next move alone; otherwise it could put the creature back
    // where the obstacle pushed it from.
    m.pushed = 1;
    obj->pos = SVector{int16_t(obj->pos.x + c->push.x), int16_t(obj->pos.y + c->push.y), int16_t(obj->pos.z + c->push.z)};
    state = MYLOT_PUSHED;
    // Worked out again after the push, since the position has just changed.
    const Frame f = frameOf(obj, gs, m);
    const bool toHero = f.d2 < sq(w(obj, MYLOT_SIGHT)) && f.h2 <= sq(w(obj, MYLOT_LEASH)) && !f.blocked;
    turnAngleWrapped(&obj->rot.z, toHero ? f.hp : f.hh, 32);
    if (frameLast(obj))
        setAnimation(obj, toHero ? attackAnim(obj) : flightAnim(obj), 0);
    else
        animAdvance(obj, 1);
    moveCollisionFaces(obj, c->push, gs);
}

const ObjectScript kMylotRows[] = {
    {"mylot___", "scifi___", mylotInit, mylotProcess, mylotCollide},
    {},
};
