/*
 * Gives the hero's camera, sound, music and voice calls their default functions and keeps a ring
 * of what was asked. The hero's code calls through gPlayerNeighbours; a default notes the call
 * with record, and the pad input, look release and look cancel entries then pass it on to the
 * camera. The two queries, music on and lip sync, answer false and log nothing.
 * playerNeighboursReset restores the table and empties the log, which playerCall reads from the
 * oldest kept entry.
 */
#include "game/player/playerhooks.h"

#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/object.h"
#include "game/player/playerstates.h"

namespace {

PlayerCallRecord gLog[kPlayerCallLogSize];
int32_t gLogCount = 0; // calls recorded since the reset; the ring keeps the last kPlayerCallLogSize

// Stores the name pointer itself, so the string must outlive the log; the defaults here pass
// literals.
void record(const char* name, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    gLog[gLogCount % kPlayerCallLogSize] = {name, a, b, c};
    ++gLogCount;
}

// The camera's pad input, look release and look cancel are the camera's own; the calls are recorded as
// well.
void recCameraPlayerInput(GameState* gs) {
    record("cameraPlayerInput");
    if (gs != nullptr && gs->camera != nullptr && gs->player != nullptr) cameraPlayerInput(gs->player, gs);
}
void recCameraLookRelease(GameState* gs) {
    record("cameraLookRelease");
    if (gs != nullptr && gs->camera != nullptr) cameraLookRelease(gs->camera);
}
void recCameraLookCancel(GameState* gs) {
    record("cameraLookCancel");
    if (gs != nullptr && gs->camera != nullptr) cameraLookCancel(gs->camera);
}
void recCameraSetMovedWord(GameState*, int32_t value) {
    record("cameraSetMovedWord", value);
}
uint32_t recSoundPlayAt(int32_t id, const Object*, int32_t pitch, int32_t volume, int32_t range) {
    record("soundPlayAt", id, pitch, volume);
    (void)range;
    return 0;
}
void recMusicPause() {
    record("musicPause");
}
void recMusicSetState(int32_t a, int32_t b) {
    record("musicSetState", a, b);
}
bool recMusicOn() {
    return false;
}
void recVoiceMaybePlay(int32_t category, int32_t chance) {
    record("voiceMaybePlay", category, chance);
}
bool recVoiceLipSync(const uint8_t**, int32_t*, uint32_t*) {
    return false;
}

constexpr PlayerNeighbours kRecorders = {
    recCameraPlayerInput, recCameraLookRelease, recCameraLookCancel, recCameraSetMovedWord, recSoundPlayAt,
    recMusicPause,        recMusicSetState,     recMusicOn,          recVoiceMaybePlay,     recVoiceLipSync};

} // namespace

PlayerNeighbours gPlayerNeighbours = kRecorders;

void playerRecordCall(const char* name, int32_t a, int32_t b, int32_t c) {
    record(name, a, b, c);
}

void playerNeighboursReset() {
    gPlayerNeighbours = kRecorders;
    playerStatesReset();
    gLogCount = 0;
}

int32_t playerCallCount() {
    return gLogCount < kPlayerCallLogSize ? gLogCount : kPlayerCallLogSize;
}

const PlayerCallRecord& playerCall(int32_t i) {
    // Once the ring has wrapped, the oldest kept call sits at the count modulo the size: after 70
    // calls first is 6, so index 0 reads slot 6 and index 63 reads slot 5.
    const int32_t first = gLogCount < kPlayerCallLogSize ? 0 : gLogCount - kPlayerCallLogSize;
    return gLog[(first + i) % kPlayerCallLogSize];
}

int32_t playerCallsNamed(const char* name) {
    int32_t n = 0;
    for (int32_t i = 0; i < playerCallCount(); ++i)
        if (std::strcmp(playerCall(i).name, name) == 0) ++n;
    return n;
}
