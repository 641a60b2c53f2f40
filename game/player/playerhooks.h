// The calls the hero makes on the camera, sound and music. Each entry is a function pointer; the
// defaults record what was asked in a small log so that tests (and a later subsystem taking an entry
// over) can see it. The camera entries record and then call the camera's own pad input, look release
// and look cancel; the sound and music entries only record until those subsystems offer them.
#pragma once

#include <cstdint>

struct GameState;
struct Object;

struct PlayerNeighbours {
    void (*cameraPlayerInput)(GameState* gs);
    void (*cameraLookRelease)(GameState* gs);
    // A hurt in the hero's look mode: ends a LOOK view (the camera's `cameraLookCancel`).
    void (*cameraLookCancel)(GameState* gs);
    // The camera word the pending move clears (0) and the checkpoint warp sets (1).
    void (*cameraSetMovedWord)(GameState* gs, int32_t value);
    // A sound effect at an object: id, pitch offset, volume, audible range; the handle (0 none).
    uint32_t (*soundPlayAt)(int32_t id, const Object* at, int32_t pitch, int32_t volume, int32_t range);
    void (*musicPause)();
    void (*musicSetState)(int32_t a, int32_t b);
    bool (*musicOn)();
    void (*voiceMaybePlay)(int32_t category, int32_t chance);
    // The voice-over line now playing with lip-sync data: its bytes, their count and the level time
    // (1/60 s) at which the line started. False while no such line plays.
    bool (*voiceLipSync)(const uint8_t** bytes, int32_t* count, uint32_t* startTime);
};
extern PlayerNeighbours gPlayerNeighbours;
// Adds a call to the log (for neighbours' entries kept elsewhere).
void playerRecordCall(const char* name, int32_t a = 0, int32_t b = 0, int32_t c = 0);
// Puts the recording defaults back and empties the log.
void playerNeighboursReset();

struct PlayerCallRecord {
    const char* name;
    int32_t a, b, c;
};
inline constexpr int kPlayerCallLogSize = 64;
// The recorded calls, oldest first (the log keeps the last kPlayerCallLogSize).
int32_t playerCallCount();
const PlayerCallRecord& playerCall(int32_t i);
// How many recorded calls carry `name`.
int32_t playerCallsNamed(const char* name);
