// What the object scripts ask of the engine's output services: signals, sounds, voices, the camera, the
// HUD, texts, screen quads and particles. Scripts call through gScriptServices so that tests can record
// every request; ScriptServices{} holds the engine's own routines.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct CameraState;
struct FxEmitter;
struct FxParticle;
struct FxSystem;
struct KeySet;
struct Model;
struct Object;

// Forwarders to the engine (defaults of the table).
void scriptEngineText(int32_t x, int32_t y, const char* text);
void scriptEngineBlendQuad(const int16_t xy[8], uint8_t r, uint8_t g, uint8_t b, uint32_t mode,
                           int32_t entry);
bool scriptEngineSoundBusy(uint32_t handle);
void scriptEngineBigText(const char* text);

struct ScriptServices {
    // signalInterpret: a run flag of 0 runs nothing; a null query forces gated commands.
    void (*signalRun)(Object* owner, Addr32 stream, int32_t run, const void* query);
    uint32_t (*soundPlayAt)(Object* obj, int32_t id, int32_t pitch, int32_t volume, int32_t range);
    void (*soundStop)(uint32_t handle); // null: nothing to stop
    bool (*soundBusy)(uint32_t handle); // false once the sound has ended (or never played)
    void (*voiceQueue)(int32_t category);
    void (*cameraPushMode)(CameraState* camera, int32_t mode, int32_t argument);
    void (*hudSetItem)(int32_t item, int32_t value);
    // A line of small-font text at a pixel position (the text as given, then a line break).
    void (*text)(int32_t x, int32_t y, const char* text);
    // A blended flat quad (corners top-left, top-right, bottom-left, bottom-right, pixels) into the
    // frame's primitive buffer, linked at an entry of the frame's ordering table.
    void (*blendQuad)(const int16_t xy[8], uint8_t r, uint8_t g, uint8_t b, uint32_t mode, int32_t entry);
    // Big-font text: a string printed as it stands (no format), and the big-font cursor position.
    void (*bigText)(const char* text);
    void (*bigTextPos)(int32_t x, int32_t y);
    FxEmitter* (*fxAllocEmitter)(FxSystem* fx);
    FxParticle* (*fxShatterModelOwned)(KeySet* keys, const Model* model, FxEmitter* emitter, FxSystem* fx);

    ScriptServices();
};
extern ScriptServices gScriptServices;
