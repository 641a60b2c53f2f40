#include "game/player/playerhooks.h"

#include <cstring>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/object.h"

namespace {

PlayerCallRecord gLog[kPlayerCallLogSize];
int32_t gLogCount = 0; // calls recorded since the reset; the ring keeps the last kPlayerCallLogSize

void record(const char* name, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    gLog[gLogCount % kPlayerCallLogSize] = {name, a, b, c};
    ++gLogCount;
}

// Until the camera follows the hero, its stand-in keeps the hero in view: 1000 units behind it, 300
// above its feet, looking along its heading.
constexpr int32_t kStandInDistance = 1000;
constexpr int32_t kStandInHeight = 300;

void recCameraPlayerInput(GameState* gs) {
    record("cameraPlayerInput");
    if (gs == nullptr || gs->camera == nullptr || gs->player == nullptr) return;
    const Object* hero = gs->player;
    const int32_t heading = int16_t(hero->rot.z);
    CameraState* camera = gs->camera;
    camera->position.x = int16_t(hero->pos.x - ((kStandInDistance * rsin(heading)) >> 12));
    camera->position.y = int16_t(hero->pos.y + ((kStandInDistance * rcos(heading)) >> 12));
    camera->position.z = int16_t(hero->pos.z + kStandInHeight);
    camera->viewAngles[0] = camera->viewAngles[1] = 0;
    // View heading 0 looks along +y, the hero's heading 2048.
    camera->viewAngles[2] = int16_t((heading - 2048) & 4095);
    // The camera's own update settles on its second position and desired rotation each frame.
    camera->secondPosition = camera->position;
    std::memcpy(camera->desiredRotation, camera->viewAngles, sizeof camera->desiredRotation);
}
void recCameraLookRelease(GameState*) {
    record("cameraLookRelease");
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

constexpr PlayerNeighbours kRecorders = {recCameraPlayerInput, recCameraLookRelease, recCameraSetMovedWord,
                                         recSoundPlayAt,       recMusicPause,        recMusicSetState,
                                         recMusicOn,           recVoiceMaybePlay,    recVoiceLipSync};

} // namespace

PlayerNeighbours gPlayerNeighbours = kRecorders;

void playerNeighboursReset() {
    gPlayerNeighbours = kRecorders;
    gLogCount = 0;
}

int32_t playerCallCount() {
    return gLogCount < kPlayerCallLogSize ? gLogCount : kPlayerCallLogSize;
}

const PlayerCallRecord& playerCall(int32_t i) {
    const int32_t first = gLogCount < kPlayerCallLogSize ? 0 : gLogCount - kPlayerCallLogSize;
    return gLog[(first + i) % kPlayerCallLogSize];
}

int32_t playerCallsNamed(const char* name) {
    int32_t n = 0;
    for (int32_t i = 0; i < playerCallCount(); ++i)
        if (std::strcmp(playerCall(i).name, name) == 0) ++n;
    return n;
}
