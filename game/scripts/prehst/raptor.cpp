/*
 * Runs a ground hunter that stands or follows its key track until the hero is near, chases him,
 * and leaps when he is close and in front. raptorProcess measures the hero, runs the current state
 * and plays the step sounds; movement goes through move, which reports when the way is blocked.
 * raptorCollide either starts the death or hurts the hero. raptorInit must come first, since it
 * decides whether there is a track and fills in a leap range left at 0.
 */
#include "game/scripts/prehst/raptor.h"

#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/prehst/prehst.h"

namespace {

RaptorData& data(Object* obj) {
    return scriptData<RaptorData>(obj);
}

// The speed record handed to the mover is the type data itself; a type without it stands still.
TurnSpeed* speedRecord(Object* obj) {
    static TurnSpeed none{};
    // Cleared on each call, so nothing written through the returned pointer carries over to the
    // next object without type data.
    none = TurnSpeed{};
    return obj->typeData != 0 ? ptr32<TurnSpeed>(obj->typeData) : &none;
}

int32_t move(Object* obj, TurnSpeed* speed, int32_t turn, const SVector* target, int32_t options) {
    return objectPlayKeyframes(obj, speed, turn, kRaptorSlope, kRaptorStepHeight, target, options);
}

// Only turns toward the hero: the mover with the type's record but a step of 0.
void turnOnly(Object* obj, GameState* gs) {
    // A copy, because the record lives in the type data and a speed of 0 written there would stop
    // later moves too.
    TurnSpeed still = *speedRecord(obj);
    still.speed = 0;
    move(obj, &still, typeWord(obj, 1), &gs->player->pos, PLAY_OPT_STAY_ON_GROUND);
}

// Every return to standing comes through here; a raptor on a track stands in its run animation
// because RAPTOR_STAND moves it along the track.
void stand(Object* obj, RaptorData& r) {
    r.engine.state = RAPTOR_STAND;
    setAnimation(obj, r.onPath ? RAPTOR_RUN : RAPTOR_IDLE, 0);
}

} // namespace

void raptorInit(Object* obj, GameState*) {
    RaptorData& r = data(obj);
    const Addr32 set = obj->placement != nullptr ? obj->placement->keySet() : 0;
    r.onPath = set != 0 && ptr32<KeySet>(set)->track(kKeySetPosition) != nullptr;
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    keyCursorsReset(obj, &r.engine.keys[0], &r.engine.keys[1], nullptr);
    if (obj->typeData != 0 && typeWord(obj, 3) == 0) {
        // The ground a whole leap covers: 14 frames at 100 a frame give 1300. It is written back
        // as word 3 of the type data (byte 6), so the next raptor with that data finds it set and
        // skips this.
        const int32_t range = (animFramesOf(obj, RAPTOR_LEAP_ANIM) - 1) * typeWord(obj, 0);
        wr16(ptr32<uint8_t>(obj->typeData + 6, 2), uint16_t(int16_t(range)));
    }
    stand(obj, r);
    objectSetGroundHeight(obj);
}

void raptorProcess(Object* obj, GameState* gs) {
    if (obj->flags & OBJ_MARKED) return;
    RaptorData& r = data(obj);
    obj->flags &= ~uint32_t(OBJ_PROBE_ALWAYS);
    const Object* hero = gs->player;
    const int32_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y;
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    // 3072 is a quarter turn back, modulo 4096, so this is the yaw that faces the hero, relative
    // to the placement's yaw.
    const int32_t b = ratan2(dy, dx) + 3072 - yaw;
    const int64_t d2 = heroDistance2(obj, gs);
    const int64_t notice = typeWord(obj, 2), leap = typeWord(obj, 3);
    const bool near = d2 <= notice * notice;
    const bool inLeapRange = near && d2 <= leap * leap;
    // Word 4 is the full width of the view: 512 allows 256 to either side.
    const bool facing = std::abs(((b + 8192) & 4095) - ((obj->rot.z + 8192) & 4095)) <= typeWord(obj, 4) / 2;
    const int64_t cull = obj->def != nullptr ? obj->def->cullDistance() : 0;
    if (d2 > cull * cull) obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);

    switch (r.engine.state) {
    case RAPTOR_CHASE: {
        animAdvance(obj, 0);
        const int32_t moved = move(obj, speedRecord(obj), typeWord(obj, 1), &hero->pos, PLAY_OPT_STAY_ON_GROUND);
        if (moved & PLAY_BLOCKED) {
            // Blocked, it idles in place, and the idle animation also rules out a leap below.
            if (obj->anim != RAPTOR_IDLE || animEnded(obj)) setAnimation(obj, RAPTOR_IDLE, 0);
        } else if (obj->anim != RAPTOR_RUN) {
            setAnimation(obj, RAPTOR_RUN, 0);
        }
        if (animEnded(obj)) setAnimation(obj, RAPTOR_RUN, 0);
        if (inLeapRange && facing && obj->anim != RAPTOR_IDLE) {
            r.engine.state = RAPTOR_LEAP;
            setAnimation(obj, RAPTOR_LEAP_ANIM, kRaptorLeapStartFrame);
            prehstSound(obj, kRaptorLeapSound);
        } else if (!near) {
            stand(obj, r);
        }
        break;
    }
    case RAPTOR_STAND:
        animAdvance(obj, 1);
        if (near) {
            r.engine.state = RAPTOR_CHASE;
            setAnimation(obj, RAPTOR_RUN, 0);
            // Turns at once, but the first step of the chase comes on the next frame.
            turnOnly(obj, gs);
        } else if (!r.onPath) {
            // Without a track it keeps turning toward the hero even when he is out of notice.
            turnOnly(obj, gs);
        } else {
            move(obj, speedRecord(obj), typeWord(obj, 1), nullptr, PLAY_OPT_TRACK | PLAY_OPT_STAY_ON_GROUND);
        }
        break;
    case RAPTOR_LEAP: {
        obj->flags &= ~uint32_t(OBJ_GROUND_PROBED);
        animAdvance(obj, 0);
        // No turn and no target: a leap keeps the direction it started with.
        const int32_t moved = move(obj, speedRecord(obj), 0, nullptr, PLAY_OPT_STAY_ON_GROUND);
        if ((moved & PLAY_BLOCKED) || animEnded(obj) || obj->frame >= kRaptorLeapLastFrame) {
            stand(obj, r);
            prehstSound(obj, kRaptorStepSound);
        } else {
            // Cleared at the top of each frame, so a leap has to set it again each time.
            obj->flags |= OBJ_PROBE_ALWAYS;
        }
        break;
    }
    case RAPTOR_DYING:
        animAdvance(obj, 0);
        if (animEnded(obj)) objectKillEx(obj, 2, 3);
        break;
    default: break;
    }
    // Two footfalls in each run cycle.
    if (obj->anim == RAPTOR_RUN && (obj->frame == 4 || obj->frame == 10)) prehstSound(obj, kRaptorStepSound);
    if (obj->anim == RAPTOR_DEATH && obj->frame == 4) prehstSound(obj, kRaptorDeathSound);
}

void raptorCollide(Object* obj, GameState* gs) {
    RaptorData& r = data(obj);
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || r.engine.state == RAPTOR_DYING || c->other == nullptr || c->other != gs->player) return;
    // Only a hit of a higher class than the raptor's own kills it; any other touch by the hero
    // hurts him instead.
    if (c->otherKind == kContactHit && contactOwnClass(c) < contactClass(c)) {
        r.engine.state = RAPTOR_DYING;
        setAnimation(obj, RAPTOR_DEATH, 0);
        prehstSound(obj, kRaptorDeathSound);
        return;
    }
    playerHurtByObject(obj, gs);
}

const ObjectScript kRaptorRows[] = {
    {"raptor__", "prehst__", raptorInit, raptorProcess, raptorCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
