// Inside the event language: the handlers of the camera, sound, voice, player, screen and shards rows
// (kept beside the services they reach), the game-value hooks, and the jump that ends a stream by
// running another in its place.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct Object;

// Ends the running stream and continues with `stream` in the same run (forced): goto and the
// conditional jumps, without a nested run per jump. Returns 0 for the handler to return.
int32_t signalTailJump(Addr32 stream);
// True when a NUL-terminated text starts at `text` and ends inside the image.
bool eventTextInImage(Addr32 text);

using GameValueHook = void (*)(uint32_t index, uint32_t value);
inline constexpr uint32_t kGameValueHooks = 1;
extern const GameValueHook GameValueHookTable[kGameValueHooks];
void gameValueHookNone(uint32_t index, uint32_t value);

// The camera's look mode is released (the hero leaves mode 4 for a freeze or a camera restore).
void eventCameraLookRelease();
// Request row of eventCameraLookRelease in the request log.
inline constexpr uint32_t kRequestLookRelease = 0x1000;

// The sound, music, voice, launch and costume rows call their services and record their requests too.
int32_t evCameraAdjust(Object* owner, uint32_t* cmd);
int32_t evCameraMode(Object* owner, uint32_t* cmd);
int32_t evCameraTarget(Object* owner, uint32_t* cmd);
int32_t evCameraTimer(Object* owner, uint32_t* cmd);
int32_t evCameraSmooth(Object* owner, uint32_t* cmd);
int32_t evCameraValue(Object* owner, uint32_t* cmd);
int32_t evCameraLock(Object* owner, uint32_t* cmd);
int32_t evCameraUnlock(Object* owner, uint32_t* cmd);
int32_t evCameraSave(Object* owner, uint32_t* cmd);
int32_t evCameraRestore(Object* owner, uint32_t* cmd);
int32_t evCameraShake(Object* owner, uint32_t* cmd);
int32_t evCameraSpline(Object* owner, uint32_t* cmd);
int32_t evFarPlane(Object* owner, uint32_t* cmd);
int32_t evOffset(Object* owner, uint32_t* cmd);
int32_t evTeleport(Object* owner, uint32_t* cmd);
int32_t evRelocate(Object* owner, uint32_t* cmd);
int32_t evGotoPos(Object* owner, uint32_t* cmd);
int32_t evSoundCommand(Object* owner, uint32_t* cmd);
int32_t evMusicControl(Object* owner, uint32_t* cmd);
int32_t evSoundEffect(Object* owner, uint32_t* cmd);
int32_t evVoiceQueue(Object* owner, uint32_t* cmd);
int32_t evVoiceUnqueue(Object* owner, uint32_t* cmd);
int32_t evVoiceRequest(Object* owner, uint32_t* cmd);
int32_t evVoiceClearQueue(Object* owner, uint32_t* cmd);
int32_t evVoiceForce(Object* owner, uint32_t* cmd);
int32_t evVoiceDisable(Object* owner, uint32_t* cmd);
int32_t evVoiceEnable(Object* owner, uint32_t* cmd);
int32_t evLaunch(Object* owner, uint32_t* cmd);
int32_t evCostumeChange(Object* owner, uint32_t* cmd);
int32_t evStopPlayerControl(Object* owner, uint32_t* cmd);
int32_t evStartPlayerControl(Object* owner, uint32_t* cmd);
int32_t evSetPlayerControl(Object* owner, uint32_t* cmd);
void evSetPlayerControlTick(Object* owner, uint32_t cmd);
int32_t evFogNear(Object* owner, uint32_t* cmd);
int32_t evFogFar(Object* owner, uint32_t* cmd);
int32_t evScreenWipe(Object* owner, uint32_t* cmd);
int32_t evScreenWipeColor(Object* owner, uint32_t* cmd);
int32_t evShards(Object* owner, uint32_t* cmd);
