/*
 * Puts the hero on a keyframe path at a touch and waits for the landing afterwards. followCollide
 * makes the capture; when the ride lets go it leaves -1 in the state word, and followProcess then
 * sets the hold flag on the hero each frame until the hero is grounded, runs the landing signal if
 * there is one and returns to idle. A positive state is a separate route that runs the parameter
 * signal once.
 */
#include "game/scripts/routines/follow.h"

#include "game/core/gamestate.h"
#include "game/events/signal.h"
#include "game/objects/keytrack.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"

namespace {

FollowData& follow(Object* obj) {
    return scriptData<FollowData>(obj);
}

// Parameter word i of the object's block, or 0 when the block is missing or does not reach it.
uint32_t paramWord(const Object* obj, uint32_t i) {
    if (obj->params == 0 || !signalInImage(obj->params, 4 * (i + 1))) return 0;
    return rd32(ptr32<uint8_t>(obj->params + 4 * i, 4));
}

// The length is the start of the last key in the position track, or 0 when the placement, key set,
// track or keys are absent.
int16_t pathLength(const Placement* p) {
    const KeySet* keys = p != nullptr && p->keySet() != 0 ? ptr32<KeySet>(p->keySet()) : nullptr;
    const KeyTrack* track = keys != nullptr ? keys->track(kKeySetPosition) : nullptr;
    if (track == nullptr || track->count() <= 0) return 0;
    return int16_t(keyTrackKeyStart(track, track->count() - 1));
}

} // namespace

void objectRunParamEventList(Object* obj, GameState*) {
    const uint32_t w0 = paramWord(obj, 0);
    if (w0 == 0) return;
    // For word 0 values of 1 to 10 the signal is in word 1; from 11 up, word 0 is the signal.
    scriptSignalForced(obj, w0 < kParamCountLimit ? paramWord(obj, 1) : w0);
}

void followInit(Object* obj, GameState*) {
    obj->flags |= OBJ_HIDDEN | OBJ_NOT_KEY_DRIVEN;
    if (obj->placement == nullptr || !(obj->placement->flags() & PLACE_REMOVE_AT_ONCE)) obj->flags |= OBJ_KEEP_ALIVE;
    follow(obj).active = 1;
}

void followProcess(Object* obj, GameState* gs) {
    if (obj->placement != nullptr && (obj->placement->flags() & PLACE_REMOVE_AT_ONCE)) {
        obj->flags &= ~OBJ_KEEP_ALIVE;
        return;
    }
    obj->flags |= OBJ_KEEP_ALIVE;
    FollowData& f = follow(obj);
    if (f.lockOut > 0) f.lockOut -= 1;
    int32_t& state = f.engine.state;
    // The increment at the end of this call turns state 1 into 2, so the signal runs only once per
    // request.
    if (state == FOLLOW_RUN_SIGNAL) objectRunParamEventList(obj, gs);
    if (state == FOLLOW_ON_PATH && gs->player != nullptr) {
        if (objectIsGrounded(gs->player)) {
            // Only the form with word 0 equal to 3 has a landing signal, kept in word 3.
            if (paramWord(obj, 0) == kParamLandingForm) scriptSignalForced(obj, paramWord(obj, 3));
            state = FOLLOW_IDLE;
        } else {
            gs->player->flags |= kPlayerHoldFlag;
        }
    }
    if (state > 0) state += 1;
}

void followCollide(Object* obj, GameState* gs) {
    FollowData& f = follow(obj);
    if (f.lockOut > 0 || gs->player == nullptr) return;
    // Set before the path is checked, so a touch that captures nothing also blocks further ones
    // until followProcess has counted 30 calls.
    f.lockOut = kFollowLockOut;
    if (obj->placement == nullptr || obj->placement->keySet() == 0) return;
    // A hero already on a ride (player flag 0x1) stays on it; the capture sets flag 0x2 (follow a path).
    const int16_t length = pathLength(obj->placement);
    if (playerFollowCapture(gs->player, obj, obj->placement->keySet(), length)) f.pathLength = length;
}

const ObjectScript kFollowRows[] = {
    {"follow__", "circuit_", followInit, followProcess, followCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
