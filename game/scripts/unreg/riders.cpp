/*
 * Moves objects along position keyframe tracks. An init rewinds the cursor in the object's script
 * area and puts the object on the point it gets back; the process advances the same cursor and
 * copies the new point into the position. The two child types look the track up through their
 * parent each frame and ask for their own removal on its last key. A missing point leaves the
 * object where it is.
 */
#include "game/scripts/unreg/riders.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/carry.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"

namespace {

// Z-Y-X and X-Y-Z in the rotating frame.
constexpr uint32_t kOrderZYX = 1, kOrderXYZ = 21;

// Works for each type here because their data structs begin with the ScriptWords block that holds
// the cursor; a new type must keep that block first.
KeyCursor* cursorOf(Object* obj) {
    return &scriptData<ScriptWords>(obj).keys[0];
}

const KeyTrack* parentTrack(const Object* obj) {
    const Object* parent = objectParent(obj);
    return parent != nullptr ? placementTrack(parent->placement) : nullptr;
}

void moveTo(Object* obj, const int16_t* p) {
    if (p != nullptr) obj->pos = SVector{p[0], p[1], p[2]};
}

// True when the object stands on the position of the track's last key.
bool atLastKey(const Object* obj, const KeyTrack* track) {
    // No track means not finished, so a lift or light without one stays in place instead of being
    // removed.
    if (track == nullptr || track->count() <= 0) return false;
    const uint8_t* key = track->key(track->count() - 1);
    // Compares exact positions, not the cursor, so an earlier point of the track that coincides
    // with the last key counts as the end too.
    return obj->pos.x == rdI16(key + 2) && obj->pos.y == rdI16(key + 4) && obj->pos.z == rdI16(key + 6);
}

} // namespace

const KeyTrack* placementTrack(const Placement* p) {
    if (p == nullptr || p->keySet() == 0) return nullptr;
    const KeyTrack* t = ptr32<KeySet>(p->keySet())->track(kKeySetPosition);
    return t != nullptr && !t->isRotation() && t->count() > 0 ? t : nullptr;
}

void splineFlyerInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    moveTo(obj, keyTrackRewindA(placementTrack(obj->placement), cursorOf(obj)));
}

void splineFlyerProcess(Object* obj, GameState*) {
    const KeyTrack* track = placementTrack(obj->placement);
    if (track == nullptr) return;
    const SVector before = obj->pos;
    obj->refPos = before;
    const int16_t* p = keyTrackForward(track, cursorOf(obj));
    // Without a point the flyer stays where it is and keeps its facing.
    if (p == nullptr) return;
    moveTo(obj, p);
    // Old minus new, so the vector points backward along the flight. The 1024 added to the yaw and
    // the minus on the pitch go with that direction and must change with it.
    const int32_t dx = before.x - obj->pos.x, dy = before.y - obj->pos.y, dz = before.z - obj->pos.z;
    const int32_t yaw = ratan2(dy, dx) + 1024;
    const int32_t pitch = -ratan2(dz, int32_t(isqrt(uint32_t(dx * dx + dy * dy))));
    EulerAngles e = {fx::trunc16(pitch), 0, fx::trunc16(yaw), int16_t(kOrderZYX)};
    int16_t q[4];
    // The quaternion carries the same orientation over to the other axis order. The outer angles
    // then go into rot crosswise, and the middle one is dropped.
    eulerToQuat(e, q);
    EulerAngles out = {0, 0, 0, 0};
    quatToEuler(q, out, kOrderXYZ);
    obj->rot = SVector{out[2], 0, out[0]};
}

void splineFlyerCollide(Object*, GameState*) {}

void trackLiftInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    moveTo(obj, keyTrackRewindA(parentTrack(obj), cursorOf(obj)));
}

void trackLiftCollide(Object* obj, GameState*) {
    if (unreg::contactKind(obj, unreg::kStoodOn)) scriptData<TrackLiftData>(obj).rider = 1;
}

// The start position is taken after animating, so the carry covers the track step alone. Carrying
// comes before the end test, so the rider gets the final step too.
void trackLiftProcess(Object* obj, GameState* gs) {
    TrackLiftData& d = scriptData<TrackLiftData>(obj);
    objectAnimate(obj, -1);
    const KeyTrack* track = parentTrack(obj);
    const int16_t* p = track != nullptr ? evalPositionTrack(track, trackLiftRate, cursorOf(obj)) : nullptr;
    const SVector before = obj->pos;
    obj->refPos = before;
    moveTo(obj, p);
    if (d.rider == 1) carryRiderBy(gs, before, obj->pos, true);
    if (atLastKey(obj, track)) objectKillUnlessDead(obj);
    d.rider = 0;
}

// Serves two calls, told apart by OBJ_IN_CLEANUP. The cleanup call must return early, or it would
// add a second light after removing the first.
void trackLightInit(Object* obj, GameState*) {
    TrackLightData& d = scriptData<TrackLightData>(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        gScriptServices.lightRemove(d.handle);
        d.handle = 0;
        return;
    }
    d.light = TrackLightRecord{};
    d.light.colour[0] = 255;
    d.light.colour[2] = 255;
    unreg::notePosition(d.light.position, obj->pos);
    const Object* parent = objectParent(obj);
    const Addr32 block = parent != nullptr ? parent->params : 0;
    const int32_t r = block != 0 ? unreg::word(block, 3) : 0;
    d.light.radius = int16_t(r);
    d.light.radiusSquared = fx::mulWrap(r, r);
    // The record lies in the object's own script area, and the process goes on rewriting its
    // position there without another call to the service. The removal in the cleanup branch pairs
    // with this add.
    d.handle = gScriptServices.lightAdd(&d.light);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    moveTo(obj, keyTrackRewindA(parentTrack(obj), cursorOf(obj)));
    obj->flags |= OBJ_CLEANUP_INIT;
}

void trackLightProcess(Object* obj, GameState*) {
    TrackLightData& d = scriptData<TrackLightData>(obj);
    const KeyTrack* track = parentTrack(obj);
    if (track != nullptr) moveTo(obj, keyTrackForward(track, cursorOf(obj)));
    if (d.handle != 0) unreg::notePosition(d.light.position, obj->pos);
    if (atLastKey(obj, track)) objectKillUnlessDead(obj);
}

const ObjectScript kRiderRows[] = {
    {"splinfly", nullptr, splineFlyerInit, splineFlyerProcess, splineFlyerCollide},
    {"trklift_", nullptr, trackLiftInit, trackLiftProcess, trackLiftCollide},
    {"trklight", nullptr, trackLightInit, trackLightProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
