/*
 * Runs two unrelated hazards. The eel is a timer-driven cycle of hiding, rising, biting and
 * sinking: eelProcess measures the hero's distance, may start a rise, then takes one step of the
 * current state. The steam vent counts frames through a quiet and a puffing stretch; while
 * puffing, stmventPuff spawns one spray particle a frame and keeps a hiss going. Harm comes from
 * the particles, not the vent: stmventSprayUpdate runs for each cloud and tests it against the
 * hero.
 */
#include "game/scripts/scifi/eel.h"

#include <cstdlib>

#include "game/audio/objsound.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/prehst/prehst.h"
#include "platform/sys/crt.h"

namespace {

EelData& eel(Object* obj) {
    return scriptData<EelData>(obj);
}

// The squared horizontal trigger distance: the i32 at offset 8 of the type data (0 without it).
int32_t triggerDistance(const Object* obj) {
    // A distance of 0 keeps the eel hidden, since even a hero right on top of it is not nearer
    // than 0.
    if (obj->typeData == 0) return 0;
    return rdI32(ptr32<uint8_t>(obj->typeData + 8, 4));
}

void startAnim(Object* obj, int32_t anim) {
    setAnimation(obj, anim, 0);
}

// Two frames a step while the animation is short of `frames`.
void advanceTwo(Object* obj, int32_t frames) {
    // The length is tested once for both steps, not between them.
    if (obj->frame < frames) {
        objectAnimate(obj, -1);
        objectAnimate(obj, -1);
    }
}

void eelSound() {
    gScriptServices.sfxPlay(0, 90, 64, 0);
}

} // namespace

void eelInit(Object* obj, GameState*) {
    EelData& e = eel(obj);
    obj->flags |= OBJ_HIDDEN;
    // This count limits the animation both on the way up and on the way down.
    e.riseFrames = animFramesOf(obj, 1);
    startAnim(obj, EEL_ANIM_RISE);
    e.timer = 0;
    obj->state() = EEL_HIDDEN;
    e.pause = 0;
}

void eelProcess(Object* obj, GameState* gs) {
    const Object* hero = gs->player;
    // Without a hero the whole cycle stands still, timers and pause included.
    if (hero == nullptr) return;
    EelData& e = eel(obj);
    // The offset runs from the hero to the eel: a quarter turn back from its bearing is the yaw whose
    // front (local -y) points at him.
    const int32_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y;
    e.distSq = dx * dx + dy * dy;
    const int32_t hp = objectYawFor(obj, ratan2(dy, dx) - 1024);
    const int32_t trigger = triggerDistance(obj);
    // A reference, so a state set by the trigger test below is already seen by the chain after it:
    // the eel takes its first rising step in the frame that wakes it.
    int32_t& state = obj->state();

    // Both sides are squared distances. A pause of 3 is counted down over three frames and the eel
    // can rise on the fourth.
    if (e.distSq < trigger && state == EEL_HIDDEN && e.pause == 0) {
        obj->flags &= ~uint32_t(OBJ_HIDDEN);
        state = EEL_RISING;
        startAnim(obj, EEL_ANIM_RISE);
        e.timer = kEelMoveFrames;
        eelSound();
    } else if (e.pause > 0) {
        e.pause -= 1;
    }
    if (state == EEL_RISING && e.timer > 0) {
        // Eight steps of 96 lift it 768 units. Sinking takes the same eight steps back, so step
        // and frame count must stay shared or the eel drifts from its hole with every cycle.
        obj->pos.z = int16_t(obj->pos.z + kEelStep);
        advanceTwo(obj, e.riseFrames);
        turnToward(&obj->rot.z, hp, kEelTurnStep);
        e.timer -= 1;
    } else if (state == EEL_RISING) {
        state = EEL_BITING;
        startAnim(obj, EEL_ANIM_BITE);
        // The timer counts game frames while the animation moves two frames at a time, so the
        // animation is through well before the timer runs out.
        e.timer = animFrameCount(obj);
    } else if (state == EEL_BITING && e.timer > 0) {
        advanceTwo(obj, animFrameCount(obj));
        turnToward(&obj->rot.z, hp, kEelTurnStep);
        e.timer -= 1;
        // The bite starts at frame 0 and moves by two, so it passes through even frames; an odd
        // sound frame would be stepped over.
        if (obj->frame == kEelBiteSoundFrame) eelSound();
    } else if (state == EEL_BITING) {
        // The hero is checked again only when a bite has run out; if he is still near, it bites
        // again without sinking.
        if (e.distSq < trigger) {
            startAnim(obj, EEL_ANIM_BITE);
            e.timer = animFrameCount(obj);
        } else {
            state = EEL_SINKING;
            startAnim(obj, EEL_ANIM_SINK);
            e.timer = kEelMoveFrames;
        }
    } else if (state == EEL_SINKING && e.timer > 0) {
        obj->pos.z = int16_t(obj->pos.z - kEelStep);
        advanceTwo(obj, e.riseFrames);
        e.timer -= 1;
    } else if (state == EEL_SINKING) {
        obj->flags |= OBJ_HIDDEN;
        state = EEL_HIDDEN;
        e.pause = crt::rand() % kEelPauses;
    }
}

void eelCollide(Object* obj, GameState* gs) {
    // One player attack is enough; no hits are counted.
    if (contactIsPlayerAttack(obj->collision, gs)) objectKillEx(obj, 5, 3);
}

// ---- Steam vent --------------------------------------------------------------------------------

namespace {

StmventData& vent(Object* obj) {
    return scriptData<StmventData>(obj);
}

// One wobble step of `step` between -limit and limit, reversing at either end.
void wobble(int32_t& value, int32_t& up, int32_t limit) {
    // Steps of 4096 reach a limit of 49152 in 12 and one of 40960 in 10, so full swings take 48
    // and 40 puffs and the pair repeats after 240.
    value += up ? kStmventWobbleStep : -kStmventWobbleStep;
    if (value >= limit) up = 0;
    if (value <= -limit) up = 1;
}

// The cloud's age and harmless word live in the particle's mode area: the clouds use no floor, drift or
// spin.
constexpr int kCloudAge = 0, kCloudHarmless = 1;

} // namespace

void stmventInit(Object* obj, GameState*) {
    StmventData& v = vent(obj);
    int16_t angles[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    // The placement's angles take precedence over the object's own.
    if (const Placement* p = obj->placement) {
        angles[0] = p->rotX();
        angles[1] = p->rotY();
        angles[2] = p->yaw();
    }
    int16_t m[3][3];
    rotMatrix(angles, m);
    // The matrix's third column is the up axis, with 4096 standing for 1. An unrotated vent gets
    // 0, 0 and 100.
    v.velocityXY[0] = (m[0][2] * 100) >> 12;
    v.velocityXY[1] = (m[1][2] * 100) >> 12;
    v.velocityZ = (m[2][2] * 100) >> 12;
    v.quietFrames = kStmventDefaultQuiet;
    v.puffFrames = kStmventDefaultPuff;
    v.flags = 0;
    v.counter = 0;
    v.harmlessModel = 0;
    if (obj->params != 0) {
        const uint8_t* b = ptr32<const uint8_t>(obj->params, kStmventParamsBytes);
        // The starting counter shifts the rhythm: with 60 quiet and 60 puff frames, vents starting
        // at 0 and 60 puff in turn. The word at offset 6 is not read.
        v.counter = rdI16(b);
        v.quietFrames = rdI16(b + 2);
        v.puffFrames = rdI16(b + 4);
        v.flags = rdI16(b + 8) != 0 ? 1 : 0;
        v.harmlessModel = rdI16(b + 10);
    }
    v.period = v.quietFrames + v.puffFrames;
    v.knockFrames = 0;
    v.wobbleXY = v.wobbleZ = 0;
    v.wobbleXYUp = v.wobbleZUp = 1;
    v.hiss = 0;
}

void stmventProcess(Object* obj, GameState* gs) {
    StmventData& v = vent(obj);
    if (v.flags & 1) {
        stmventPuff(obj, gs);
    } else {
        // A vent without a rhythm (quiet and puff frames adding up to 0 or less) stays quiet.
        const int32_t t = v.period > 0 ? v.counter % v.period : 0;
        // With 60 and 60, t from 0 to 60 is quiet and t from 61 to 119 puffs.
        if (v.period > 0 && t > v.quietFrames) {
            stmventPuff(obj, gs);
            if (gs->player != nullptr && (playerStateWord(gs->player) & PS_KNOCK_BACK)) {
                // The count carries over from one puff to the next and goes back to 0 only when it
                // restarts the rhythm, which puts the vent at the start of its quiet stretch.
                v.knockFrames += 1;
                if (v.knockFrames >= kStmventKnockRestart) {
                    v.counter = 0;
                    v.knockFrames = 0;
                }
            }
        }
        v.counter += 1;
    }
    // The handle is dropped once the voice has finished, and that lets the next puff start a new
    // hiss.
    if (v.hiss != 0 && gScriptServices.soundBusy(v.hiss))
        soundUpdateAt(obj, v.hiss, kStmventHissPitch, kStmventHissVolume, kStmventHissRange);
    else
        v.hiss = 0;
}

void stmventPuff(Object* obj, GameState*) {
    StmventData& v = vent(obj);
    // The wobble moves on even when no cloud can be spawned below.
    wobble(v.wobbleZ, v.wobbleZUp, kStmventWobbleZ);
    wobble(v.wobbleXY, v.wobbleXYUp, kStmventWobbleXY);
    const Model* model = defModel(objectDefFind("sprysht_"), v.harmlessModel != 0 ? 1 : 0);
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    // Half the axis velocity plus the wobble in whole units: an upright vent sends clouds up at 38
    // to 62. One wobble value feeds both x and y, so the spray sways along a diagonal.
    const SVector velocity{int16_t((v.wobbleXY >> 12) + v.velocityXY[0] / 2),
                           int16_t(v.velocityXY[1] / 2 + (v.wobbleXY >> 12)),
                           int16_t((v.wobbleZ >> 12) + v.velocityZ / 2)};
    FxParticle* p = fxSpawnShard(model, modelPolygon(model, 0), &obj->pos, &velocity, nullptr, gFxSystem,
                                 fxInitFromTriangle, stmventSprayUpdate, kStmventCloudLife);
    if (v.hiss == 0)
        v.hiss = gScriptServices.soundPlayAt(obj, kStmventHissSound, kStmventHissPitch, kStmventHissVolume,
                                             kStmventHissRange);
    if (p != nullptr) {
        p->modeArea[kCloudAge] = 0;
        p->modeArea[kCloudHarmless] = v.harmlessModel != 0 ? 1 : 0;
    }
}

void stmventSprayUpdate(FxParticle* p, FxSystem* fx) {
    for (auto& corner : p->vertices) {
        // Corners move away from the centre by sign: 5 becomes 15, -5 becomes -15, and 0 counts as
        // positive and becomes 10.
        corner[0] = int16_t(corner[0] + (corner[0] < 0 ? -kStmventCloudGrowth : kStmventCloudGrowth));
        corner[1] = int16_t(corner[1] + (corner[1] < 0 ? -kStmventCloudGrowth : kStmventCloudGrowth));
    }
    p->modeArea[kCloudAge] = int16_t(p->modeArea[kCloudAge] + 1);
    fxUpdateParticle(p, fx);
    if (p->modeArea[kCloudHarmless]) return;
    GameState* gs = gGameState;
    Object* hero = gs != nullptr ? gs->player : nullptr;
    if (hero == nullptr) return;
    // 64-bit differences keep the squares below from overflowing.
    const int64_t dx = hero->pos.x - p->position.x, dy = hero->pos.y - p->position.y;
    const int64_t dz = hero->pos.z - p->position.z;
    // A hero already being knocked back is passed over, so overlapping clouds do not hurt him
    // again during the same knock.
    if (dx * dx + dy * dy < kStmventReach2 && std::abs(dz) < kStmventReachZ &&
        !(playerStateWord(hero) & PS_KNOCK_BACK))
        playerHurtKnockback(gs, 120, 0);
}

// Both level names use the same functions. The vent's own collision does nothing.
const ObjectScript kEelRows[] = {
    {"eel_____", "scifi___", eelInit, eelProcess, eelCollide},
    {"eel_____", "prehst__", eelInit, eelProcess, eelCollide},
    {"stmvent_", "scifi___", stmventInit, stmventProcess, objectNullHandler},
    {"stmvent_", "prehst__", stmventInit, stmventProcess, objectNullHandler},
    {},
};
