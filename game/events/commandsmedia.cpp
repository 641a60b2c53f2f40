// The rows that drive the camera, sounds, music and voice-overs, take the player's controls or move
// the owner, and change the fog and the screen transition. Where the service exists it is called;
// every row also records its request (row and argument words), which is all that the rows whose
// service is not built yet do.
#include <cstdlib>

#include "game/audio/audio.h"
#include "game/audio/cdmusic.h"
#include "game/audio/objsound.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelfile.h"
#include "game/core/rotation.h"
#include "game/events/commands.h"
#include "game/events/eventrows.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/player/playercostume.h"
#include "game/player/playerdamage.h"
#include "game/render/fogtable.h"
#include "game/render/geometry.h"

namespace {

EventRequest requestLog[kEventRequestLog];
uint32_t requestCount;

void record(uint32_t row, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
    requestLog[requestCount % kEventRequestLog] = {row, {a0, a1, a2, a3}};
    requestCount += 1;
}

uint32_t rowOf(const uint32_t* cmd) {
    return cmd[0] & ~kSkipMarker;
}

int16_t lo(uint32_t w) {
    return int16_t(uint16_t(w));
}
int16_t hi(uint32_t w) {
    return int16_t(uint16_t(w >> 16));
}
uint32_t pack(int32_t a, int32_t b) {
    return uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16;
}

// The one object whose pending move is applied: the player. Any other owner keeps its script words.
Object* movableOwner(Object* owner) {
    if (owner == nullptr || gGameState == nullptr || owner != gGameState->player) return nullptr;
    return owner;
}

CameraState* camera() {
    return gGameState != nullptr ? gGameState->camera : nullptr;
}

// teleport and relocate: the owner turned about pivot A by the angle, then moved by offset B; the
// camera turns with it and snaps to its new place.
void turnAbout(Object* owner, const uint32_t* cmd, bool halve) {
    if (owner == nullptr) return;
    const int32_t angle = hi(cmd[2]);
    const int32_t d[3] = {owner->pos.x - lo(cmd[1]), owner->pos.y - hi(cmd[1]), owner->pos.z - lo(cmd[2])};
    int16_t m[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
    rotMatrixZ(angle, m);
    int32_t r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = (m[i][0] * d[0] + m[i][1] * d[1] + m[i][2] * d[2]) >> 12;
    if (halve) {
        r[0] /= 2;
        r[1] /= 2;
    }
    const int32_t b[3] = {lo(cmd[3]), hi(cmd[3]), lo(cmd[4])};
    int16_t move[3];
    for (int i = 0; i < 3; ++i)
        move[i] = int16_t(uint16_t(b[i] - d[i] + r[i]));
    record(rowOf(cmd), pack(move[0], move[1]), pack(move[2], angle));
    Object* mover = movableOwner(owner);
    if (mover == nullptr) return;
    playerSetPendingMove(mover, move[0], move[1], move[2], int16_t(angle));
    if (CameraState* c = camera()) {
        c->playerPrevious.z = int16_t(c->playerPrevious.z + move[2]);
        c->playerCurrent.z = int16_t(c->playerCurrent.z + move[2]);
        // The heading settle is held (1: neither idle nor running) until the follow mode's snap.
        c->settleHeadingState = 1;
        c->snapCount2 = 3;
        c->storedHeading = uint16_t(c->rotation[2] + angle);
    }
}

void fogLoad(uint8_t* level) {
    const uint16_t nearDist = rd16(level + lvh::kFogNear);
    uint16_t farDist = rd16(level + lvh::kFogFar);
    if (nearDist == farDist) {
        farDist = uint16_t(nearDist + nearDist / 4);
        wr16(level + lvh::kFogFar, farDist);
    }
    transformSetFogRange(nearDist, farDist);
    fogFadeUpdate(gGameState->levelHeader);
}

uint8_t* levelBytes() {
    return gGameState != nullptr ? reinterpret_cast<uint8_t*>(gGameState->levelHeader) : nullptr;
}

// Rows whose whole effect, until their service is built, is the recorded request.
int32_t recordOnly(const uint32_t* cmd) {
    const uint32_t argc = eventCommandArgc(rowOf(cmd));
    record(rowOf(cmd), argc > 0 ? cmd[1] : 0, argc > 1 ? cmd[2] : 0, argc > 2 ? cmd[3] : 0,
           argc > 3 ? cmd[4] : 0);
    return 1;
}

} // namespace

void eventRequest(uint32_t row, const uint32_t* cmd) {
    record(row, cmd != nullptr ? cmd[1] : 0, cmd != nullptr ? cmd[2] : 0);
}

EventRequest eventLastRequest() {
    if (requestCount == 0) return {0xFFFFFFFFu, {0, 0, 0, 0}};
    return requestLog[(requestCount - 1) % kEventRequestLog];
}

uint32_t eventRequestCount() {
    return requestCount;
}

void eventRequestsClear() {
    requestCount = 0;
}

void eventCameraLookRelease() {
    record(kRequestLookRelease);
    if (CameraState* cam = camera()) cameraLookRelease(cam);
}

// Camera rows: each passes its argument words to one camera operation.
int32_t evCameraAdjust(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraAdjust(cam, c[1]);
    return 1;
}
int32_t evCameraMode(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraSetMode(cam, int32_t(c[1]));
    return 1;
}
int32_t evCameraTarget(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraSetTarget(cam, c[1]);
    return 1;
}
int32_t evCameraTimer(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraSetTimer(cam, c[1]);
    return 1;
}
int32_t evCameraSmooth(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraSetSmooth(cam, c[1]);
    return 1;
}
int32_t evCameraValue(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraSetValue(cam, int32_t(c[1]), int32_t(c[2]));
    return 1;
}
int32_t evCameraLock(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraLock(cam, c[1]);
    return 1;
}
int32_t evCameraUnlock(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraUnlock(cam, c[1]);
    return 1;
}
int32_t evCameraSave(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraSave(cam, c[1]);
    return 1;
}
int32_t evCameraRestore(Object*, uint32_t* c) {
    CameraState* cam = camera();
    if (gGameState != nullptr && gGameState->player != nullptr &&
        playerMovementMode(gGameState->player) == PLAYER_MODE_WARP)
        eventCameraLookRelease();
    if (cam != nullptr) cameraRestore(cam, c[1]);
    return 1;
}
int32_t evCameraShake(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cameraShake(cam, int32_t(c[1]), int32_t(c[2]));
    return 1;
}
// Slot 0 takes the position spline, slot 1 the look-at spline: the eleventh word of record arg2, or
// none for 0. Other slots and records outside the image do nothing.
int32_t evCameraSpline(Object*, uint32_t* c) {
    CameraState* cam = camera();
    if (cam == nullptr || c[1] > 1) return 1;
    Addr32 spline = 0;
    if (c[2] != 0) {
        const uint8_t* rec = eventRecord(c[2], kEventSplineRecordBytes);
        if (rec == nullptr) return 1;
        spline = rd32(rec + kEventSplinePointer);
    }
    (c[1] == 0 ? cam->positionSpline : cam->lookAtSpline) = spline;
    return 1;
}
int32_t evFarPlane(Object*, uint32_t* c) {
    if (CameraState* cam = camera()) cam->farDistance = int32_t(c[1]);
    return 1;
}
int32_t evOffset(Object* owner, uint32_t* c) {
    if (Object* mover = movableOwner(owner)) playerSetPendingMove(mover, lo(c[1]), hi(c[1]), lo(c[2]), hi(c[2]));
    return recordOnly(c);
}
int32_t evTeleport(Object* owner, uint32_t* c) {
    turnAbout(owner, c, false);
    return 1;
}
int32_t evRelocate(Object* owner, uint32_t* c) {
    turnAbout(owner, c, true);
    return 1;
}
int32_t evGotoPos(Object* owner, uint32_t* c) {
    if (owner == nullptr) return 1;
    const int16_t dx = int16_t(lo(c[1]) - owner->pos.x), dy = int16_t(hi(c[1]) - owner->pos.y),
                  dz = int16_t(lo(c[2]) - owner->pos.z);
    record(rowOf(c), pack(dx, dy), pack(dz, 0));
    Object* mover = movableOwner(owner);
    if (mover == nullptr) return 1;
    int16_t pending[4];
    playerPendingMove(mover, pending);
    playerSetPendingMove(mover, dx, dy, dz, pending[3]);
    if (CameraState* cam = camera()) cam->snapCount = 3;
    return 1;
}
// The sound and music rows reach the sound library's command handler with their row and arguments; it
// acts on the CD check (row 25) and the music variable (row 86) and ignores the slot and channel rows.
int32_t evSoundCommand(Object* owner, uint32_t* c) {
    const uint32_t argc = eventCommandArgc(rowOf(c));
    const uint32_t record[4] = {0, rowOf(c), argc > 0 ? c[1] : 0, argc > 1 ? c[2] : 0};
    soundRunCommand(owner, record);
    return recordOnly(c);
}
int32_t evMusicControl(Object*, uint32_t* c) {
    cdSetVolume(int32_t(c[1]));
    return recordOnly(c);
}
// 0xFFFF turns the effects on, 0xFFFE stops every sound and turns them off; above 127 a sound number
// plays; 0 to 127 are nothing.
int32_t evSoundEffect(Object*, uint32_t* c) {
    if (c[1] == 0xFFFF) {
        if (gGameState != nullptr) gGameState->audio.sfxOn = 1;
    } else if (c[1] == 0xFFFE) {
        sfxStopAll();
        if (gGameState != nullptr) gGameState->audio.sfxOn = 0;
    } else if (c[1] > 127) {
        sfxPlay(int32_t(c[1]));
    }
    return c[1] > 127 ? recordOnly(c) : 1;
}
int32_t evVoiceQueue(Object*, uint32_t* c) {
    voiceQueue(int32_t(c[1]));
    return recordOnly(c);
}
int32_t evVoiceUnqueue(Object*, uint32_t* c) {
    voiceUnqueue(int32_t(c[1]));
    return recordOnly(c);
}
int32_t evVoiceRequest(Object*, uint32_t* c) {
    voiceRequest(int32_t(c[1]));
    return recordOnly(c);
}
int32_t evVoiceClearQueue(Object*, uint32_t* c) {
    voiceReset();
    return recordOnly(c);
}
int32_t evVoiceForce(Object*, uint32_t* c) {
    voiceForce(int32_t(c[1]));
    return recordOnly(c);
}
int32_t evVoiceDisable(Object*, uint32_t* c) {
    voiceDisable();
    return recordOnly(c);
}
int32_t evVoiceEnable(Object*, uint32_t* c) {
    voiceEnable();
    return recordOnly(c);
}

// launch: the hero's launch state with the velocity (lo, hi of arg1; lo of arg2), whoever the owner is.
int32_t evLaunch(Object* owner, uint32_t* c) {
    const int16_t words[5] = {0, 0, lo(c[1]), hi(c[1]), lo(c[2])};
    callPlayerLaunch(owner, words);
    return recordOnly(c);
}
// costumeChange: the costume type named by the 8 characters at arg1 (0: the hero's own look).
int32_t evCostumeChange(Object*, uint32_t* c) {
    if (c[1] == 0) {
        callPlayerChangeCostume(gGameState, nullptr);
    } else if (signalInImage(c[1], 8)) {
        callPlayerChangeCostume(gGameState, ptr32<const char>(c[1], 8));
    }
    return recordOnly(c);
}

int32_t evStopPlayerControl(Object*, uint32_t* c) {
    if (gGameState != nullptr) gGameState->gameFlags |= 0x80 | GAME_SCRIPTED_INPUT;
    inputReset();
    inputClearPressed();
    return recordOnly(c);
}
int32_t evStartPlayerControl(Object*, uint32_t* c) {
    if (gGameState != nullptr) gGameState->gameFlags &= ~uint32_t(0x80 | GAME_SCRIPTED_INPUT);
    inputReset();
    inputClearPressed();
    return recordOnly(c);
}
int32_t evSetPlayerControl(Object* owner, uint32_t* c) {
    return signalAddTimer(owner, int32_t(c[1]), evSetPlayerControlTick, addr32(c), addr32(c + 3));
}
void evSetPlayerControlTick(Object*, uint32_t cmd) {
    if (gGameState == nullptr || !signalInImage(cmd, 12)) return;
    const uint32_t mask = rd32(ptr32<uint8_t>(cmd + 8, 4));
    // The two duck buttons swap places between the mask and the pad.
    uint32_t held = mask & 0x3FF;
    if (mask & 0x400) held |= PAD_DUCK2;
    if (mask & 0x800) held |= PAD_DUCK;
    gGameState->scriptPads[0].held |= held;
}

int32_t evFogNear(Object*, uint32_t* c) {
    if (uint8_t* level = levelBytes()) {
        wr16(level + lvh::kFogNear, uint16_t(c[1]));
        fogLoad(level);
    }
    return 1;
}
int32_t evFogFar(Object*, uint32_t* c) {
    if (uint8_t* level = levelBytes()) {
        wr16(level + lvh::kFogFar, uint16_t(c[1]));
        fogLoad(level);
    }
    return 1;
}
int32_t evScreenWipe(Object*, uint32_t* c) {
    if (gGameState == nullptr) return 1;
    const int16_t counter = hi(c[1]);
    gGameState->transitionCounter = counter;
    gGameState->transitionLength = int16_t(std::abs(int32_t(counter)));
    gGameState->transitionType = lo(c[1]);
    return 1;
}
int32_t evScreenWipeColor(Object*, uint32_t* c) {
    if (gGameState == nullptr) return 1;
    for (int i = 0; i < 3; ++i)
        gGameState->tint[i] = uint8_t(c[1] >> (8 * i));
    return 1;
}
