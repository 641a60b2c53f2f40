// The bomb-laying robot, woken by a charged hero, walks the points of its group under a small program of
// steps, drops bombs and can be knocked over and destroyed; its bombs arm near the hero, tick down and
// burst into a cluster of explosions.
#include <algorithm>

#include "game/audio/objsound.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/explode.h"
#include "game/scripts/unreg/unreg.h"

namespace {

constexpr uint32_t kSavedMark = 0x1000000; // a saved word is never 0
constexpr int32_t kMaxSteps = 256;         // a program walk never looks further
constexpr int16_t kBurstOffsets[kBombBursts][2] = {{0, 0}, {-60, -60}, {60, 60}, {-60, 60}, {60, -60}};

RoboData& robo(Object* obj) {
    return scriptData<RoboData>(obj);
}

// The path: the robot's group, whose entries after its own are the points (point i is entry i + 2).
int32_t pointCount(const Object* obj) {
    return obj->placement != nullptr ? std::max(groupCount(obj->placement) - 1, 0) : 0;
}
// A live object at the point wins over its placement, so the path follows markers that move. If
// neither exists the robot's own position is used, and the leg goes nowhere.
SVector pointAt(const Object* obj, int32_t i) {
    if (const Object* o = groupEntryObject(obj->placement, i + 2)) return o->pos;
    const Placement* p = groupEntry(obj->placement, i + 2);
    return p != nullptr ? SVector{p->x(), p->y(), p->z()} : obj->pos;
}

// A missing step reads as zeros, which means no flags and, through framesPerLeg, legs of one
// frame.
uint32_t stepWord(Addr32 step, uint32_t i) {
    return step != 0 ? rd32(ptr32<uint8_t>(step + 4 * i, 4)) : 0;
}
Addr32 stepOf(const Object* obj, int32_t point) {
    return obj->params != 0 && point >= 0 && point < pointCount(obj) ? roboStepAt(obj->params, point) : 0;
}
uint32_t stepFlags(const Object* obj, int32_t point) {
    return stepWord(stepOf(obj, point), 1);
}
// At least 1, because walkStep divides by it.
int32_t framesPerLeg(const Object* obj, int32_t point) {
    return std::max<int32_t>(int32_t(stepWord(stepOf(obj, point), 2)), 1);
}

// Points from 32 on have no bit of their own: their bomb always reads as out, so none is dropped there.
bool bombOut(const RoboData& d, int32_t point) {
    return point < 0 || point >= kRoboMaskPoints || (d.bombMask & (1u << point)) != 0;
}
void toggleBomb(RoboData& d, int32_t point) {
    // The same flip serves both ends of a bomb's life: the robot sets the bit when the drop is
    // finished, and the bomb clears it after its last burst.
    if (point >= 0 && point < kRoboMaskPoints) d.bombMask ^= 1u << point;
}

void saveState(Object* obj) {
    RoboData& d = robo(obj);
    // The first save wins. A robot knocked over while dropping a bomb still returns to the walk it
    // was on before the drop, not to the drop.
    if (d.saved != 0) return;
    // State sits in bits 0 to 7, substate in 8 to 15 and animation from 16: state 2, substate 3
    // and animation 1 give 0x1010302.
    d.saved = kSavedMark | uint32_t(uint8_t(obj->state())) | uint32_t(uint8_t(obj->subState())) << 8 |
              uint32_t(obj->anim) << 16;
}
void restoreState(Object* obj) {
    RoboData& d = robo(obj);
    if (d.saved == 0) return;
    obj->state() = int32_t(d.saved & 0xFF);
    obj->subState() = int32_t((d.saved >> 8) & 0xFF);
    setAnimation(obj, int32_t((d.saved >> 16) & 0xFF), 0);
    // Clearing the word lets the next interruption save again.
    d.saved = 0;
}

void faceLeg(Object* obj) {
    const RoboData& d = robo(obj);
    const SVector a = pointAt(obj, d.legFrom), b = pointAt(obj, d.legTo);
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    // A leg with no x difference is settled without ratan2; two points in the same place count as
    // heading toward higher y.
    const int32_t bearing = dx != 0 ? ratan2(dy, dx) : (dy >= 0 ? 1024 : -1024);
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    // The placement's yaw is taken off the heading. With yaw 0, a leg toward higher x gives 1024
    // and one toward higher y gives 2048.
    obj->rot.z = fx::trunc16((1024 - yaw + bearing) & 4095);
}

void walkLeg(Object* obj, int32_t a, int32_t b) {
    RoboData& d = robo(obj);
    obj->state() = ROBO_WALKING;
    // Substate 2 means walking up the point numbers and 3 walking down; roboNextPoint switches
    // between them.
    obj->subState() = 2;
    setAnimation(obj, 1, 0);
    d.legFrom = int16_t(a);
    d.legTo = int16_t(b);
    d.frames = 0;
    d.stepFlags = int16_t(d.stepFlags & ~ROBO_STEP_SLEEP);
    // Reads legFrom and legTo, so both must be set by now.
    faceLeg(obj);
}

void dropBomb(Object* obj) {
    // Must come before the state changes, so that the walk is what restoreState brings back.
    saveState(obj);
    obj->state() = ROBO_DROPPING;
    setAnimation(obj, 0, 0);
}

// The point after a leg that ended at `i`, under that point's step; the robot may stop or turn round.
int32_t roboNextPoint(Object* obj, int32_t i) {
    const int32_t points = pointCount(obj);
    const Addr32 s = stepOf(obj, i);
    const uint32_t flags = stepWord(s, 1);
    // A jump is decided before the turn and end tests, so it also works at the last point. The
    // target is kept within the path.
    if (flags & ROBO_STEP_JUMP) return std::clamp(int32_t(stepWord(s, 3)), 0, std::max(points - 1, 0));
    if (flags & ROBO_STEP_TURN) {
        obj->subState() = obj->subState() == 2 ? 3 : 2;
    } else if (i >= points - 1) {
        obj->state() = ROBO_STOPPED;
        setAnimation(obj, 7, 0);
        return i;
    }
    if (obj->subState() == 2) {
        // Running off either end turns the robot round: on 4 points, going down past 0 leads to 1,
        // and going up past 3 leads to 2.
        if (i + 1 > points - 1) {
            obj->subState() = 3;
            return std::max(points - 2, 0);
        }
        return i + 1;
    }
    if (i <= 0) {
        obj->subState() = 2;
        return std::min(1, std::max(points - 1, 0));
    }
    return i - 1;
}

// A new leg from `d.legFrom`: bombs first, then a turn or the new heading.
void startLeg(Object* obj) {
    RoboData& d = robo(obj);
    const uint32_t flags = stepFlags(obj, d.legFrom);
    // No second bomb is dropped at a point until the first one there has burst.
    if ((flags & ROBO_STEP_BOMBS) && !bombOut(d, d.legFrom)) {
        dropBomb(obj);
        return;
    }
    // A first leg that ends at point 0 gets its heading at once, without the slow turn; walkStep
    // clears firstPass right after.
    if ((flags & ROBO_STEP_TURN) && !(d.firstPass != 0 && d.legFrom == 0)) {
        obj->state() = ROBO_TURNING;
        d.turn = 0;
    } else {
        faceLeg(obj);
    }
}

void walkStep(Object* obj) {
    RoboData& d = robo(obj);
    d.frames = int16_t(d.frames + 1);
    // The duration belongs to the point the leg starts from, so it is read before legFrom moves on
    // and again afterwards for the interpolation.
    const int32_t perLeg = framesPerLeg(obj, d.legFrom);
    if (d.frames >= perLeg) {
        d.frames = int16_t(d.frames - perLeg);
        d.legFrom = d.legTo;
        d.stepFlags = int16_t(stepFlags(obj, d.legFrom));
        d.legTo = int16_t(roboNextPoint(obj, d.legFrom));
        // A robot that stops here still takes its place on the point below.
        if (obj->state() == ROBO_WALKING) {
            startLeg(obj);
            d.firstPass = 0;
        }
    }
    const SVector a = pointAt(obj, d.legFrom), b = pointAt(obj, d.legTo);
    const int64_t f = d.frames, n = framesPerLeg(obj, d.legFrom);
    // Linear between the points: from 100 to 160 with 30 frames per leg, frame 15 gives 130. The
    // 64-bit product cannot overflow before the division.
    obj->pos.x = fx::trunc16(int32_t(a.x + (b.x - a.x) * f / n));
    obj->pos.y = fx::trunc16(int32_t(a.y + (b.y - a.y) * f / n));
    obj->pos.z = fx::trunc16(int32_t(a.z + (b.z - a.z) * f / n));
}

void startFromSleep(Object* obj) {
    RoboData& d = robo(obj);
    const int32_t start = obj->params != 0 ? unreg::word(obj->params, 0) : 0;
    const uint32_t first = stepWord(obj->params != 0 ? obj->params + 4 : 0, 1);
    if (first & ROBO_STEP_DESCEND) {
        obj->state() = ROBO_DESCENDING;
        obj->subState() = 0;
        return;
    }
    walkLeg(obj, start, std::min(start + 1, std::max(pointCount(obj) - 1, 0)));
    // Comes after walkLeg, because dropBomb saves the current state and that must be the walk.
    if ((first & ROBO_STEP_BOMBS) && !bombOut(d, start)) dropBomb(obj);
}

void descend(Object* obj, GameState* gs) {
    RoboData& d = robo(obj);
    const int16_t offset = typeWord(obj, 1);
    // The first call only sets up the placement's keys; playing them starts with the next one.
    if (obj->subState() == 0) {
        setAnimation(obj, 6, 0);
        objectApplyPlacementKeys(obj, gs);
        obj->pos.z = fx::trunc16(obj->pos.z + offset);
        obj->subState() = 1;
        return;
    }
    KeyCursor* k = obj->keyCursors();
    objectEvalKeys(obj, &k[0], &k[1], &k[2], 1);
    const KeyTrack* track = objectKeyTrack(obj);
    // When the keys run out, or there are none, the robot walks on from point 1, at most to the
    // last point.
    if (track == nullptr || keyCursorAtEnd(track, &k[0])) {
        walkLeg(obj, 1, std::min(2, std::max(pointCount(obj) - 1, 0)));
        return;
    }
    // The keys set the height afresh each frame, so the offset has to be added each time. It is
    // left out once the animation has ended.
    if (!animEnded(obj))
        obj->pos.z = fx::trunc16(obj->pos.z + offset);
    else
        d.stepFlags = int16_t(d.stepFlags | ROBO_STEP_SLEEP); // hold the last frame
}

Object* spawnBomb(Object* obj) {
    return objectSpawnFromTable(obj, kRoboBombRow);
}

} // namespace

// Finds the step by adding up how many points each one covers: with counts 3 and 2, points 0 to 2
// use the first step and 3 and 4 the second. Returns 0 when kMaxSteps steps do not reach the
// point.
Addr32 roboStepAt(Addr32 params, int32_t point) {
    int64_t covered = 0;
    for (int32_t s = 0; s < kMaxSteps; ++s) {
        const Addr32 step = params + 4 + kRoboStepBytes * uint32_t(s);
        covered += rd32(ptr32<uint8_t>(step, 4));
        if (point < covered) return step;
    }
    return 0;
}

void roboInit(Object* obj, GameState*) {
    RoboData& d = robo(obj);
    obj->state() = ROBO_STOPPED;
    setAnimation(obj, 7, 0);
    obj->flags |= kNotKeyDriven | OBJ_KEEP_ALIVE;
    d.bombMask = 0;
    d.firstPass = 1;
    const int32_t start = obj->params != 0 ? unreg::word(obj->params, 0) : 0;
    // Without a step for the start point, or with fewer than two points, the robot stays in the
    // stopped state set above.
    if (stepOf(obj, start) == 0 || pointCount(obj) < 2) return;
    const uint32_t first = stepFlags(obj, start);
    d.stepFlags = int16_t(first);
    // Sleep is tested before descending; a robot with both flags descends once it is woken,
    // through startFromSleep.
    if (first & ROBO_STEP_SLEEP) {
        obj->state() = ROBO_ASLEEP;
        obj->subState() = 0;
        setAnimation(obj, 8, 0);
    } else if (first & ROBO_STEP_DESCEND) {
        obj->state() = ROBO_DESCENDING;
        obj->subState() = 0;
    } else {
        walkLeg(obj, start, start + 1);
    }
}

void roboProcess(Object* obj, GameState* gs) {
    RoboData& d = robo(obj);
    // At run time this bit holds the animation for one frame. It is used up here, so a state that
    // wants a longer hold sets it again each frame.
    if (d.stepFlags & ROBO_STEP_SLEEP)
        d.stepFlags = int16_t(d.stepFlags & ~ROBO_STEP_SLEEP);
    else
        animAdvance(obj, 1);
    if (d.countdown > 0) d.countdown = int16_t(d.countdown - 1);
    // Taken before the switch, so the cases judge the animation that has just played and not one
    // they start.
    const bool wrapped = animEnded(obj);
    switch (obj->state()) {
    case ROBO_WALKING:
        walkStep(obj);
        break;
    case ROBO_TURNING:
        obj->rot.z = fx::trunc16((obj->rot.z + kRoboTurnStep) & 4095);
        d.turn += kRoboTurnStep;
        // After half a turn faceLeg sets the exact heading, removing what the steps left over.
        if (d.turn >= 2048) {
            d.turn = 0;
            faceLeg(obj);
            obj->state() = ROBO_WALKING;
        }
        break;
    case ROBO_DROPPING:
        // Twice the pace: one more step each frame, the bomb leaving at its frame on either step.
        if (obj->frame == kRoboBombFrame) spawnBomb(obj);
        // The second step is skipped at the end of the animation, so that the end is not run past
        // and missed below.
        if (!wrapped) {
            animAdvance(obj, 0);
            if (obj->frame == kRoboBombFrame) spawnBomb(obj);
        }
        if (animEnded(obj)) {
            toggleBomb(d, d.legFrom);
            restoreState(obj);
        }
        break;
    case ROBO_ASLEEP:
        if (obj->subState() == 1 && wrapped) startFromSleep(obj);
        break;
    case ROBO_DESCENDING:
        descend(obj, gs);
        break;
    case ROBO_KNOCKED:
        // Substate 4 is falling over, 5 lying down for the type's first word in frames, and 6
        // getting up.
        if (obj->subState() == 4 && wrapped) {
            obj->subState() = 5;
            d.countdown = typeWord(obj, 0);
            d.stepFlags = int16_t(d.stepFlags | ROBO_STEP_SLEEP);
        } else if (obj->subState() == 5) {
            if (d.countdown > 0) {
                d.stepFlags = int16_t(d.stepFlags | ROBO_STEP_SLEEP);
            } else {
                setAnimation(obj, 5, 0);
                obj->subState() = 6;
            }
        } else if (obj->subState() == 6 && wrapped) {
            restoreState(obj);
            // While this countdown runs, touching the robot does not hurt the hero, which gives
            // him time to get away.
            d.countdown = kRoboGetUpFrames;
        }
        break;
    case ROBO_BUMPING:
        if (wrapped) restoreState(obj);
        break;
    case ROBO_DESTROYED:
        if (wrapped) objectKillEx(obj, 5, 3);
        break;
    default:
        break;
    }
}

void roboCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || gs == nullptr || gs->player == nullptr || r->other != gs->player) return;
    RoboData& d = robo(obj);
    const int32_t state = obj->state();
    if (state == ROBO_ASLEEP) {
        // Substate 1 means that the waking animation is already playing, so further contacts do
        // not restart it.
        if (r->otherKind == kContactHit && obj->subState() != 1 && circuitHeroCharged(gs)) {
            setAnimation(obj, 9, 0);
            obj->subState() = 1;
        }
        return;
    }
    if (state == ROBO_DESTROYED) return;
    if (contactIsPlayerAttack(r, gs)) {
        // Only a robot lying down can be destroyed. An attack at other times knocks it over again
        // from the start, and saveState keeps what was saved first.
        if (state == ROBO_KNOCKED && obj->subState() == 5) {
            obj->state() = ROBO_DESTROYED;
            setAnimation(obj, 3, kRoboDestroyFrame);
        } else {
            saveState(obj);
            obj->state() = ROBO_KNOCKED;
            obj->subState() = 4;
            setAnimation(obj, 4, 0);
        }
        return;
    }
    if (state == ROBO_KNOCKED || state == ROBO_BUMPING || playerIsInvulnerable() || d.countdown > 0) return;
    playerHurtByObject(obj, gs);
    // Only a walking robot is interrupted by the bump; in other states it hurts the hero and
    // carries on.
    if (state == ROBO_WALKING) {
        saveState(obj);
        obj->state() = ROBO_BUMPING;
        setAnimation(obj, 2, 0);
    }
}

// ---- bomb --------------------------------------------------------------------------------------------

namespace {

BombData& bomb(Object* obj) {
    return scriptData<BombData>(obj);
}

struct Flipbook {
    int32_t frames, rate;
};
Flipbook flipbook(const Object* obj) {
    const Model* m = obj->def != nullptr ? defModel(obj->def, 0) : nullptr;
    // At least one frame, since the tick timing divides by the count.
    return {std::max(modelTextureFrames(m), 1), modelTextureRate(m)};
}

// The texture frame at which tick `ticks` sounds.
int32_t tickFrame(const Flipbook& f, int32_t ticks) {
    // Fewer ticks left means a later frame. With 30 frames and rate 30, tick 5 sounds at frame 24,
    // tick 4 at 26 and tick 1 at 32.
    return f.rate * (f.frames + 2 - (2 * ticks - 2)) / f.frames;
}

// The reference may no longer lead to a robot, and only a robot has a bomb mask to update.
Object* bombOwner(const BombData& b) {
    Object* o = objectRefGet(b.owner);
    return o != nullptr && o->process == roboProcess ? o : nullptr;
}

void burst(Object* obj) {
    BombData& b = bomb(obj);
    const int32_t n = std::clamp<int32_t>(b.burst, 1, kBombBursts) - 1;
    // Packs x into the low half and y into the high half, so (-60, -60) becomes 0xFFC4FFC4. It is
    // set before the spawn so that it is there when the explosion is created.
    b.offsets = uint32_t(uint16_t(kBurstOffsets[n][0])) | uint32_t(uint16_t(kBurstOffsets[n][1])) << 16;
    objectSpawnFromTable(obj, kBombExplodeRow);
    // Hidden from the first burst on, yet kept alive to spawn the remaining ones.
    obj->flags |= OBJ_HIDDEN;
    b.burst = int16_t(b.burst + 1);
    if (b.burst <= kBombBursts) return;
    scriptSoundRelease(&b.sound);
    // Gives the point back to the robot, which may then drop another bomb there.
    if (Object* owner = bombOwner(b)) toggleBomb(robo(owner), b.ownerPoint);
    obj->flags &= ~OBJ_KEEP_ALIVE;
    objectKill(obj);
}

} // namespace

void bombInit(Object* obj, GameState*) {
    static_assert(offsetof(BombData, offsets) == 4 * kBombOffsetsWord);
    BombData& b = bomb(obj);
    // Starts as the arming delay and later counts the ticks; bombProcess tells the two apart by
    // comparing it with b.ticks.
    b.ticksLeft = typeWord(obj, 0);
    b.range = typeWord(obj, 1);
    b.sink = typeWord(obj, 2);
    b.ownerPoint = kRoboNoPoint;
    Object* parent = objectParent(obj);
    if (parent != nullptr && parent->process == roboProcess) {
        const RoboData& r = robo(parent);
        b.ticks = int16_t(stepWord(stepOf(parent, r.legFrom), 4));
        // legFrom does not change during a drop, so this is the same point whose bit the robot
        // flips when the drop ends.
        b.ownerPoint = r.legFrom;
        objectRefSet(&b.owner, parent);
    } else if (obj->params != 0) {
        b.ticks = int16_t(unreg::word(obj->params, 0));
    }
    if (b.ticks <= 0) b.ticks = kBombDefaultTicks;
    // Without an arming delay the bomb is armed from the start.
    if (b.ticksLeft <= 0) b.ticksLeft = b.ticks;
    const Flipbook f = flipbook(obj);
    b.budget = int16_t((f.frames - 1) * f.rate);
    b.frame = 0;
    obj->texFrame = 0;
    b.burst = 1;
    b.pitch = kBombTickPitch;
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | kNotKeyDriven | OBJ_KEEP_ALIVE;
}

void bombProcess(Object* obj, GameState* gs) {
    BombData& b = bomb(obj);
    const Flipbook f = flipbook(obj);
    // From 1 to b.ticks the bomb is ticking, above that it waits to be armed, and at 0 it bursts.
    if (b.ticksLeft > 0 && b.ticksLeft <= b.ticks) {
        b.frame = int16_t(b.frame + 1);
        if (b.frame >= tickFrame(f, b.ticksLeft)) {
            b.sound = gScriptServices.soundPlayAt(obj, kBombTickSound, b.pitch, kBombTickVolume, kBombTickRange);
            b.ticksLeft = int16_t(b.ticksLeft - 1);
            if (b.ticksLeft == 0) b.frame = 0; // the bursts count their own frames
        }
        // The length of the countdown in frames: 5 ticks with 30 frames and rate 30 give 10, so a
        // sink of 40 lowers the bomb by 4 a frame.
        const int32_t per = 2 * b.ticks * f.rate / f.frames;
        if (per > 0) obj->pos.z = fx::trunc16(obj->pos.z - b.sink / per);
    } else if (b.ticksLeft > b.ticks) {
        if (circuitHeroWithin(obj, gs, b.range)) {
            b.ticksLeft = b.ticks;
            // Starts where the tick before the first would have been, so the first tick comes
            // after a normal interval.
            b.frame = int16_t(std::max(0, tickFrame(f, b.ticks + 1)));
        } else {
            // The delay also arms the bomb without the hero: with 5 ticks and a delay of 100 it
            // starts ticking after 95 frames.
            b.ticksLeft = int16_t(b.ticksLeft - 1);
        }
    } else {
        b.frame = int16_t(b.frame + 1);
        // The count restarted at 0 with the last tick, so the first burst comes on the next frame
        // and the others one period apart.
        if ((b.frame - 1) % kBombBurstPeriod == 0) {
            burst(obj);
            // The last burst kills the bomb, and nothing below may run for it then.
            if (obj->flags & OBJ_KILLED) return;
        }
    }
    obj->texFrame = int16_t(std::clamp<int32_t>(b.frame, 0, std::max<int32_t>(b.budget, 0)));
    if (b.sound != 0) {
        if (gScriptServices.soundBusy(b.sound)) {
            soundUpdateAt(obj, b.sound, b.pitch, kBombTickVolume, kBombTickRange);
        } else {
            // The pitch shifts only when a tick has finished sounding, so the one being heard
            // keeps its pitch.
            b.sound = 0;
            b.pitch = int16_t(b.pitch + kBombPitchStep);
        }
    }
}

const ObjectScript kRoboRows[] = {
    {"robo____", "circuit_", roboInit, roboProcess, roboCollide},
    {"bomb____", "circuit_", bombInit, bombProcess, nullptr},
    {},
};
