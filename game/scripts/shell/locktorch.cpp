/*
 * Runs a door that stays shut until the camera has looked at each torch it lists. Door and torches
 * share one record type: enter() sets a state with an entry flag, and the state's function takes
 * that flag on its first frame for one-off work. A torch goes from not lit through prelit to lit.
 * The closed door resets its torches on entry, then reads their states every frame; once all are
 * lit it runs its Signal, waits and swings a quarter turn.
 */
#include <algorithm>
#include <cstdlib>

#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/events/signal.h"
#include "game/objects/services.h"
#include "game/render/matrixrecord.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/shell/hubprops.h"

namespace {

constexpr uint32_t kGameFlagScripted = 0x10; // the hero's input is scripted while a torch lights
constexpr int32_t kLightSound = 2304, kFlameSound = 2306, kDoorSound = 2305;
constexpr int32_t kScaleStep = 512;

const char* const kTorchNames[3] = {"LKTORCH_LIT", "LKTORCH_NOT_LIT", "LKTORCH_PRELIT"};
// Indexed by the state value, so the order must follow the enum. LockDoorState has no value 2;
// that slot keeps the two names after it at 3 and 4.
const char* const kDoorNames[5] = {"LKDOOR_CLOSED", "LKDOOR_OPEN", "", "LKDOOR_OPENING", "LKDOOR_PREOPEN"};

// A lock's state name, a line of its own at the current text position: the door's and its torches'
// names of one frame stand one under another.
void printStateName(const char* name) {
    gScriptServices.text(0, 0, name);
}

// One record type for both kinds of object lets the door read and set a torch's state directly.
LockData& data(Object* obj) {
    return scriptData<LockData>(obj);
}

void enter(LockData& d, int32_t state) {
    d.state = state;
    d.entry = 1;
}

// Takes the entry flag: true on the first frame of a state.
bool entering(LockData& d) {
    const bool first = d.entry != 0;
    d.entry = 0;
    return first;
}

// The Signal is the first word of the block for torch and door alike; without a readable block the
// result is 0.
Addr32 signalOf(const Object* obj) {
    return obj->params != 0 && signalInImage(obj->params, 4) ? rd32(ptr32<uint8_t>(obj->params, 4)) : 0;
}

// The camera looks at the torch: the unit vector from the camera to the torch against the camera's
// view axis (its camera-to-world matrix applied to (0, 0, 4096)).
bool cameraLooksAt(const Object* torch, const GameState* gs) {
    const CameraState* cam = gs->camera;
    if (cam == nullptr || cam->inverseView == nullptr) return false;
    const int32_t d[3] = {torch->pos.x - cam->position.x, torch->pos.y - cam->position.y,
                          torch->pos.z - cam->position.z};
    const int32_t length = distanceEstimate(d[0], d[1], d[2]);
    // A camera standing on the torch has no direction to test, and the division below needs a
    // length above 0.
    if (length <= 0) return false;
    int32_t dot = 0;
    // In both vectors 4096 stands for 1. A torch straight ahead at length 1000 gives 1000 * 4096 /
    // 1000 = 4096; times an axis of 4096 and shifted by 12 that is 4096, above the limit of 3900.
    for (int k = 0; k < 3; ++k)
        dot += (d[k] * 4096 / length) * cam->inverseView->m[k][2];
    return (dot >> 12) > kTorchLookDot;
}

void torchNotLit(Object* obj, LockData& d, GameState* gs) {
    if (entering(d)) {
        obj->flags |= OBJ_HIDDEN;
        // The height from which torchLit grows the object.
        obj->scale.z = 0;
    }
    if (cameraLooksAt(obj, gs)) enter(d, LKTORCH_PRELIT);
}

void torchPrelit(Object* obj, LockData& d, GameState* gs) {
    if (entering(d)) {
        d.stateTimer = kTorchFrames;
        // Stays set through the prelit state and is cleared when torchLit's timer reaches 0.
        gs->gameFlags |= kGameFlagScripted;
    }
    // The entry frame counts as well: 30 becomes 29 at once, so the torch changes state on the
    // 30th frame.
    d.stateTimer -= 1;
    if (d.stateTimer >= 1) return;
    enter(d, LKTORCH_LIT);
    objectPlaySound(obj, kLightSound, 0);
    objectPlaySound(obj, kFlameSound, 0);
}

void torchLit(Object* obj, LockData& d, GameState* gs) {
    if (entering(d)) {
        obj->flags &= ~uint32_t(OBJ_HIDDEN);
        scriptSignalForced(obj, signalOf(obj));
        d.stateTimer = kTorchFrames;
    }
    // A timer at 0 marks the lighting as finished, so the scripted flag is not cleared again on
    // later frames.
    if (d.stateTimer <= 0) return;
    d.stateTimer -= 1;
    obj->scale.z = int16_t(std::min(obj->scale.z + kScaleStep, fx::kOne));
    if (d.stateTimer == 0) gs->gameFlags &= ~kGameFlagScripted;
}

// Calls f(torch object or null) for each torch the door lists.
template <class F> void forEachTorch(const Object* door, F f) {
    if (door->params == 0 || !signalInImage(door->params, kLockDoorParamBytes)) return;
    const LockDoorParams* p = ptr32<LockDoorParams>(door->params);
    const int32_t count = std::max<int32_t>(p->torchCount, 0);
    // The whole list has to lie in the level image; otherwise no torch is visited.
    if (!signalInImage(door->params, kLockDoorParamBytes + 4 * uint32_t(count))) return;
    for (int32_t i = 0; i < count; ++i) {
        const Addr32 at = rd32(ptr32<uint8_t>(door->params + kLockDoorParamBytes + 4 * uint32_t(i), 4));
        Object* torch = nullptr;
        if (at != 0 && ptr32<Placement>(at)->liveObject() != 0)
            torch = ptr32<Object>(ptr32<Placement>(at)->liveObject());
        // A killed torch is passed on as null, like an absent one, so doorClosed does not write to
        // its record and counts it as unlit.
        if (torch != nullptr && (torch->flags & OBJ_KILLED)) torch = nullptr;
        f(torch);
    }
}

void doorClosed(Object* obj, LockData& d) {
    if (entering(d)) {
        forEachTorch(obj, [](Object* torch) {
            if (torch != nullptr) enter(data(torch), LKTORCH_NOT_LIT);
        });
    }
    // Starts true, so a door that lists no torch passes on its first frame.
    bool all = true;
    forEachTorch(obj, [&](Object* torch) {
        if (torch == nullptr || data(torch).state != LKTORCH_LIT) all = false;
    });
    if (!all) return;
    scriptSignalForced(obj, signalOf(obj));
    enter(d, LKDOOR_PREOPEN);
}

void doorPreopen(Object* obj, LockData& d) {
    if (entering(d)) d.stateTimer = kLockDoorWait;
    // 45 drops to 44 on the entry frame and reaches -1 on the 46th, which starts the swing.
    d.stateTimer -= 1;
    if (d.stateTimer >= 0) return;
    enter(d, LKDOOR_OPENING);
    objectPlaySound(obj, kDoorSound, 0);
}

void doorOpening(Object* obj, LockData& d) {
    entering(d);
    const bool back = obj->params == 0 || !signalInImage(obj->params, kLockDoorParamBytes) ||
                      ptr32<LockDoorParams>(obj->params)->direction == 0;
    // Measured from the yaw stored at init, since the current yaw changes each frame. From yaw 0
    // with direction 0, steps of 32 reach -1024 on the 32nd frame.
    const int32_t end = d.startYaw + (back ? -1024 : 1024);
    int32_t yaw = obj->rot.z + (back ? -kLockDoorStep : kLockDoorStep);
    if (back ? yaw <= end : yaw >= end) {
        yaw = end;
        // Set without enter(), as the open state has no first-frame work.
        d.state = LKDOOR_OPEN;
    }
    obj->rot.z = int16_t(yaw);
}

} // namespace

void lktorchInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
    enter(data(obj), LKTORCH_NOT_LIT);
}

void lktorchProcess(Object* obj, GameState* gs) {
    LockData& d = data(obj);
    if (d.state >= 0 && d.state < 3) printStateName(kTorchNames[d.state]);
    switch (d.state) {
    case LKTORCH_NOT_LIT:
        torchNotLit(obj, d, gs);
        break;
    case LKTORCH_PRELIT:
        torchPrelit(obj, d, gs);
        break;
    case LKTORCH_LIT:
        torchLit(obj, d, gs);
        break;
    default:
        break;
    }
}

void lkdoorInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
    LockData& d = data(obj);
    d.startYaw = obj->rot.z;
    enter(d, LKDOOR_CLOSED);
}

void lkdoorProcess(Object* obj, GameState*) {
    LockData& d = data(obj);
    if (d.state >= 0 && d.state < 5) printStateName(kDoorNames[d.state]);
    switch (d.state) {
    case LKDOOR_CLOSED:
        doorClosed(obj, d);
        break;
    case LKDOOR_PREOPEN:
        doorPreopen(obj, d);
        break;
    case LKDOOR_OPENING:
        doorOpening(obj, d);
        break;
    default:
        break;
    }
}

const ObjectScript kLockRows[] = {
    {"lktorch_", "map_____", lktorchInit, lktorchProcess, nullptr},
    {"lkdoor__", "map_____", lkdoorInit, lkdoorProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
