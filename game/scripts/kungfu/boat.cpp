/*
 * Moves a boat along its placement's position track. boatInit sets the speed and the starting
 * point; boatProcess then advances the key cursor by that speed and copies the point reached into
 * the position. The cursor carries the progress from frame to frame.
 */
#include "game/scripts/kungfu/boat.h"

#include "game/objects/keytrack.h"

namespace {

BoatData& data(Object* obj) {
    return scriptData<BoatData>(obj);
}

// The boat's position track and its cursor (null without a key set).
KeyCursor* pathCursor(Object* obj, KeyTrack** track) {
    int32_t perObject = 0, relative = 0;
    KeySet* keys = objectKeySet(obj, &perObject, &relative);
    *track = keys != nullptr ? objectKeyTrack(obj) : nullptr;
    return *track != nullptr ? keyCursorA(obj, keys, perObject, relative) : nullptr;
}

} // namespace

void boatInit(Object* obj, GameState*) {
    BoatData& b = data(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    b.speed = obj->params != 0 ? rdI16(ptr32<uint8_t>(obj->params + 2, 2)) : kBoatDefaultSpeed;
    KeyTrack* track = nullptr;
    KeyCursor* cursor = pathCursor(obj, &track);
    // Without this a backward run would begin at the first key, with no path behind it.
    if (b.speed < 0 && cursor != nullptr) keyTrackToLast(track, cursor);
}

void boatProcess(Object* obj, GameState*) {
    KeyTrack* track = nullptr;
    KeyCursor* cursor = pathCursor(obj, &track);
    if (cursor == nullptr) return;
    // When the track gives no point, the boat keeps its last position.
    if (const int16_t* at = evalPositionTrack(track, data(obj).speed, cursor))
        obj->pos = SVector{at[0], at[1], at[2]};
}

void boatCollide(Object*, GameState*) {}

const ObjectScript kBoatRows[] = {
    {"boat____", "kungfu__", boatInit, boatProcess, boatCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
