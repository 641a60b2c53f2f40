/*
 * Moves an object along its placement keys, forward or backward, and reverses it when a death
 * signal arrives. Each process call takes the signal first, then counts down the start delay,
 * evaluates the keys or runs the pause, and carries the player last. When a backward run ends, the
 * object is put on its last keys.
 */
#include "game/scripts/kungfu/oneway.h"

#include "game/core/rotation.h"
#include "game/objects/keytrack.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/kungfu/kfcommon.h"

namespace {

struct Keys {
    KeySet* set = nullptr;
    KeyCursor* a = nullptr;
    KeyCursor* b = nullptr;
    KeyCursor* c = nullptr;
};

Keys keysOf(Object* obj) {
    Keys k;
    int32_t perObject = 0, relative = 0;
    k.set = objectKeySet(obj, &perObject, &relative);
    if (k.set == nullptr) return k;
    k.a = keyCursorA(obj, k.set, perObject, relative);
    k.b = keyCursorB(obj, k.set, perObject, relative);
    k.c = keyCursorC(obj, k.set, perObject, relative);
    return k;
}

// Cursor B stands exactly on key `key` of the rotation track (none: never).
bool cursorBOn(const Keys& k, bool last) {
    const KeyTrack* t = k.set != nullptr ? k.set->track(kKeySetRotation) : nullptr;
    if (t == nullptr || k.b == nullptr) return false;
    const int32_t key = last ? t->count() - 1 : 0;
    // The lowest bit of the time word is ignored, so 0 and 1 both count as on the key while 2 is
    // already past it.
    return k.b->key() == key && (k.b->timeWord() >> 1) == 0;
}

} // namespace

void onewayApplyKey(Object* obj) {
    const Keys k = keysOf(obj);
    if (k.set == nullptr) return;
    if (const KeyTrack* t = k.set->track(kKeySetRotation)) {
        // Rotation keys are quaternions and become Euler angles here; a missing track or key
        // leaves that part of the pose as it was.
        if (const int16_t* q = keyTrackToLastShort(t, k.b)) {
            EulerAngles e{};
            quatToEuler(q, e, keyRotationOrder());
            obj->rot = SVector{e[0], e[1], e[2]};
        }
    }
    if (const KeyTrack* t = k.set->track(kKeySetPosition)) {
        if (const int16_t* p = keyTrackToLast(t, k.a)) obj->pos = SVector{p[0], p[1], p[2]};
    }
}

void onewayInit(Object* obj, GameState* gs) {
    OnewayData& o = scriptData<OnewayData>(obj);
    o.direction = 1;
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    o.pause = blockI16(obj->typeData, 0, 60);
    const int16_t multiplier = blockI16(obj->typeData, 1, 10);
    int32_t index = 0;
    for (int32_t i = 1; i <= groupCount(obj->placement); ++i)
        if (groupEntry(obj->placement, i) == obj->placement) index = i - 1;
    // The third of a group with multiplier 10 has index 2 and waits 20 frames. A placement not
    // found in its group keeps index 0.
    o.startDelay = int16_t(index * multiplier);
    objectApplyPlacementKeys(obj, gs);
}

void onewayProcess(Object* obj, GameState* gs) {
    OnewayData& o = scriptData<OnewayData>(obj);
    const Keys k = keysOf(obj);
    // The lock is tested first, so a signal is not taken while it runs. It drops once per call,
    // starting with this one, so the next nine calls ignore the signal.
    if (o.triggerLock == 0 && deathSignalTake(obj)) {
        if (o.direction < 1) {
            o.direction = 1;
            if (cursorBOn(k, true)) objectApplyPlacementKeys(obj, gs);
        } else {
            o.direction = -1;
            // On its first key there is nothing left to run back over, so the mover goes to its
            // last keys.
            if (cursorBOn(k, false)) onewayApplyKey(obj);
        }
        o.triggerLock = kOnewayTriggerLock;
    }
    if (o.startDelay != 0) {
        o.startDelay = int16_t(o.startDelay - 1);
    } else if (o.pauseCounter == 0) {
        if (k.set != nullptr && objectEvalKeys(obj, k.a, k.b, k.c, o.direction) > 0) {
            if (o.direction < 0) {
                // Backward, the pause counts up and wraps to 0; forward, it counts down. With 60
                // that is 1, 2 up to 59, then 0, or 60, 59 down to 0.
                o.pauseCounter = 1;
                onewayApplyKey(obj);
            } else {
                o.pauseCounter = o.pause;
                objectApplyPlacementKeys(obj, gs);
            }
        }
    } else {
        // A pause of 0 from the data ends the wait at once.
        o.pauseCounter = o.pause > 0 ? int16_t(((o.pauseCounter - o.direction) % o.pause + o.pause) % o.pause) : 0;
    }
    objectCarryPlayer(obj, gs);
    if (o.triggerLock > 0) o.triggerLock -= 1;
}

const ObjectScript kOnewayRows[] = {
    {"oneway__", "kungfu__", onewayInit, onewayProcess, objectTouchPlayer},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
