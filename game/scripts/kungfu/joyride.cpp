/*
 * Runs the ride as a small state machine: a contact in joyrideCollide fixes the seat and starts
 * boarding, joyrideProcess draws the hero in and steps the keys, and joyrideLaunchPlayer throws
 * him off. The callbacks share the touched flag, which a contact sets and the end of
 * joyrideProcess clears, so it tells whether the hero touched the car since the previous call.
 * While riding, the hero borrows the car's placement and OBJ_KEY_MATRIX, and the launch gives both
 * up. Going idle again reverses the direction for the next ride.
 */
#include "game/scripts/kungfu/joyride.h"

#include "game/core/gamestate.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/helpers.h"

namespace {

JoyrideData& data(Object* obj) {
    return scriptData<JoyrideData>(obj);
}

// Without a key set all three cursors stay null, so callers test the set or the cursor first.
struct Cursors {
    KeySet* set = nullptr;
    KeyCursor* c[3] = {nullptr, nullptr, nullptr};
    int32_t perObject = 0, relative = 0;
};

Cursors cursorsOf(Object* obj) {
    Cursors k;
    k.set = objectKeySet(obj, &k.perObject, &k.relative);
    if (k.set == nullptr) return k;
    k.c[0] = keyCursorA(obj, k.set, k.perObject, k.relative);
    k.c[1] = keyCursorB(obj, k.set, k.perObject, k.relative);
    k.c[2] = keyCursorC(obj, k.set, k.perObject, k.relative);
    return k;
}

// The point is kept in the script data because boarding moves the hero toward it over several
// later frames.
void seatPoint(Object* car, JoyrideData& j, int16_t up) {
    SVector p{};
    aimSegments(car, 0, 0, up, &p);
    j.seat[0] = p.x, j.seat[1] = p.y, j.seat[2] = p.z;
}

} // namespace

// Reads the car's current pose, so it has to follow objectEvalKeys in the same frame; called
// earlier, it would seat the hero where the car was before.
void joyrideAimSegments(Object* car, GameState* gs) {
    JoyrideData& j = data(car);
    seatPoint(car, j, kJoyrideSeatUp);
    gs->player->pos = SVector{j.seat[0], j.seat[1], j.seat[2]};
}

// Starts the ride from whichever end the car waits at, once boarding has put the hero on the seat.
void joyrideAtPathEnd(Object* car, GameState* gs) {
    JoyrideData& j = data(car);
    Object* hero = gs->player;
    hero->flags &= ~OBJ_HIDDEN;
    if (car->params != 0) {
        const Cursors k = cursorsOf(car);
        // Key 0, or no cursor at all, counts as the start and picks the Signal at +0; any other
        // key picks +4.
        const bool atStart = k.c[0] == nullptr || k.c[0]->key() == 0;
        scriptSignalForced(car, rd32(ptr32<uint8_t>(car->params + (atStart ? 0 : 4), 4)));
    }
    j.engine.state = JOYRIDE_RIDING;
    gs->gameFlags |= GAME_RIDE_HOLDS_HERO;
    hero->flags |= OBJ_KEY_MATRIX;
    hero->placement = car->placement;
    setAnimation(hero, kJoyrideRideAnim, 0);
}

void joyrideLaunchPlayer(Object* car, GameState* gs) {
    JoyrideData& j = data(car);
    Object* hero = gs->player;
    j.engine.state = JOYRIDE_THROWN;
    gs->gameFlags &= ~GAME_RIDE_HOLDS_HERO;
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    playerStateWord(hero) = PS_IDLE;
    SVector launch{};
    aimSegments(car, 0, 0, kJoyrideLaunchUp, &launch);
    hero->pos = hero->refPos = launch;
    const SVector d{int16_t(launch.x - car->pos.x), int16_t(launch.y - car->pos.y), int16_t(launch.z - car->pos.z)};
    moveCollisionFaces(hero, d, gs);
    playerEnterLaunch(gs);
    if (PlayerState* ps = playerStateOf(hero)) {
        // The impulse is a sixteenth of the launch offset, and x and y are damped by an eighth of
        // the impulse with the opposite sign. An offset of 256 gives 16 with damping -2 along x,
        // but 16 with damping 0 along z.
        const int16_t impulse[3] = {int16_t(d.x >> 4), int16_t(d.y >> 4), int16_t(d.z >> 4)};
        for (uint32_t i = 0; i < 3; ++i) {
            ps->setI16(pst::kImpulse + 2 * i, impulse[i]);
            ps->setI16(pst::kImpulseDamping + 2 * i, i < 2 ? -(impulse[i] >> 3) : 0);
        }
    }
    hero->placement = j.heroPlacement != 0 ? ptr32<Placement>(j.heroPlacement) : nullptr;
    hero->flags &= ~OBJ_KEY_MATRIX;
}

void joyrideInit(Object* obj, GameState* gs) {
    JoyrideData& j = data(obj);
    Placement* p = obj->placement;
    // The pre-init call only resets the car to the start of its path; all other set-up waits for a
    // call without this flag.
    if (p != nullptr && (p->flags() & PLACE_PRE_INIT)) {
        p->setFlags(p->flags() & ~PLACE_KEYS_AT_END);
        return;
    }
    j.heroPlacement = gs != nullptr && gs->player != nullptr ? addr32(gs->player->placement) : 0;
    j.engine.state = JOYRIDE_IDLE;
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    if (p == nullptr || !(p->flags() & PLACE_KEYS_AT_END)) {
        j.direction = 1;
        objectApplyPlacementKeys(obj, gs);
        return;
    }
    Cursors k = cursorsOf(obj);
    // Only a key set that is neither per-object nor relative gets its matrix from the rotation
    // track here.
    if (k.set != nullptr && k.perObject == 0 && k.relative == 0 && p->keySet() != 0) {
        if (const KeyTrack* t = k.set->track(kKeySetRotation)) {
            if (const int16_t* q = t->isRotation() ? keyTrackToLastShort(t, k.c[1]) : nullptr) {
                int16_t m[3][3];
                quatToMatrix(m, q);
                k.set->setMatrix(m);
                obj->flags |= OBJ_KEY_MATRIX;
            }
        }
    }
    // A car left at the far end runs its keys backwards, so it is first sought forward by their
    // whole duration.
    j.direction = -1;
    if (k.set != nullptr) objectSeekKeys(obj, objectKeyDuration(obj), k.c[0], k.c[1], k.c[2]);
}

void joyrideCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr || c->other != hero) return;
    JoyrideData& j = data(obj);
    j.flags |= kJoyrideTouched;
    if (j.engine.state == JOYRIDE_IDLE && c->otherKind == kContactHit) {
        seatPoint(obj, j, kJoyrideSeatUp);
        j.engine.state = JOYRIDE_BOARDING;
        gs->gameFlags |= GAME_RIDE_HOLDS_HERO;
        playerMovementMode(hero) = PLAYER_MODE_HELD;
    } else if (j.engine.state == JOYRIDE_RIDING) {
        callObjectTouchPlayer(obj, gs);
    }
}

void joyrideProcess(Object* obj, GameState* gs) {
    JoyrideData& j = data(obj);
    Object* hero = gs->player;
    j.touchFrames = (j.flags & kJoyrideTouched) ? j.touchFrames + 1 : 0;
    if (j.engine.state == JOYRIDE_BOARDING) {
        gs->gameFlags |= GAME_RIDE_HOLDS_HERO;
        const int32_t dx = j.seat[0] - hero->pos.x, dy = j.seat[1] - hero->pos.y, dz = j.seat[2] - hero->pos.z;
        // Each frame covers half the remaining way. From 400 units off along x the hero moves 200,
        // and at 200, under the 224 limit, he is seated; 16 touching frames in a row seat him
        // regardless.
        if (j.touchFrames < kJoyrideBoardFrames && int64_t(dx) * dx + int64_t(dy) * dy + int64_t(dz) * dz >= kJoyrideSeatNear2) {
            objectAnimate(hero, -1);
            hero->pos = SVector{int16_t(hero->pos.x + dx / 2), int16_t(hero->pos.y + dy / 2), int16_t(hero->pos.z + dz / 2)};
        } else {
            hero->pos = SVector{j.seat[0], j.seat[1], j.seat[2]};
            joyrideAtPathEnd(obj, gs);
        }
    } else if (j.engine.state == JOYRIDE_RIDING) {
        const Cursors k = cursorsOf(obj);
        // A result of 1 or more ends the ride, as does a missing key set.
        if (k.set != nullptr && objectEvalKeys(obj, k.c[0], k.c[1], k.c[2], j.direction) < 1) {
            joyrideAimSegments(obj, gs);
            objectAnimate(hero, -1);
        } else {
            hero->flags |= kPlayerHoldFlag;
            joyrideLaunchPlayer(obj, gs);
        }
    }
    // Also ends a ride early when the hero stands on ground without touching the car; the launch
    // then runs here, before the state goes idle.
    if (j.engine.state != JOYRIDE_IDLE && !(j.flags & kJoyrideTouched) && objectIsGrounded(hero)) {
        if (j.engine.state != JOYRIDE_THROWN) joyrideLaunchPlayer(obj, gs);
        j.direction = int16_t(-j.direction);
        if (Placement* p = obj->placement) {
            // The placement remembers the end reached, so a later joyrideInit puts the car there.
            p->setFlags(j.direction == -1 ? p->flags() | PLACE_KEYS_AT_END : p->flags() & ~PLACE_KEYS_AT_END);
        }
        j.engine.state = JOYRIDE_IDLE;
    }
    j.flags &= uint16_t(~kJoyrideTouched);
}

const ObjectScript kJoyrideRows[] = {
    {"joyride_", "kungfu__", joyrideInit, joyrideProcess, joyrideCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
