// What the object scripts ask of the engine's output services: signals, sounds, voices, the camera, the
// HUD, music, texts, screen quads and particles. Scripts call through gScriptServices so that tests can
// record every request; ScriptServices{} holds the engine's own routines. (Sounds at an object through
// objectPlaySound go through the object services; level changes and the menus' sounds through the
// shell's.)
#pragma once

#include <cstdint>

#include "game/render/geometry.h"
#include "platform/sys/addr32.h"

struct CameraState;
struct HudSprite;
struct ObjectDef;
struct FxEmitter;
struct FxParticle;
struct FxSystem;
struct KeySet;
struct Model;
struct Object;

// Forwarders to the engine (defaults of the table).
void scriptEngineText(int32_t x, int32_t y, const char* text);
void scriptEngineTextScaled(int32_t x, int32_t y, const char* text);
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
    // An effect not tied to an object (volume 0..127, pan 0..127, pitch offset); its handle, 0: none.
    uint32_t (*sfxPlay)(int32_t id, int32_t volume, int32_t pan, int32_t pitch);
    void (*voiceQueue)(int32_t category);
    void (*cameraPushMode)(CameraState* camera, int32_t mode, int32_t argument);
    void (*cameraShake)(CameraState* camera, int32_t frames, int32_t amplitude);
    void (*musicVariable)(int32_t variable, int32_t value);
    void (*hudSetItem)(int32_t item, int32_t value);
    void (*hudHideItem)(int32_t item);
    void (*hudDisableItem)(int32_t item);
    // A HUD icon: the sprite drawn with the model of the type given.
    void (*drawHudIcon)(const HudSprite* sprite, const ObjectDef* def);
    // A line of small-font text at a pixel position (the text as given, then a line break); a
    // coordinate of 0 or less keeps the current position's.
    void (*text)(int32_t x, int32_t y, const char* text);
    // The same with y in 240-line units, scaled by 384/240 as the text printer's setTextPos takes it:
    // the pages laid out on the 320 x 240 grid (the statistics page, the tally) print through this one.
    void (*textScaled)(int32_t x, int32_t y, const char* text);
    // A blended flat quad (corners top-left, top-right, bottom-left, bottom-right, pixels) into the
    // frame's primitive buffer, linked at an entry of the frame's ordering table.
    void (*blendQuad)(const int16_t xy[8], uint8_t r, uint8_t g, uint8_t b, uint32_t mode, int32_t entry);
    // Big-font text: a string printed as it stands (no format), and the big-font cursor position.
    void (*bigText)(const char* text);
    void (*bigTextPos)(int32_t x, int32_t y);
    FxEmitter* (*fxAllocEmitter)(FxSystem* fx);
    FxParticle* (*fxShatterModelOwned)(KeySet* keys, const Model* model, FxEmitter* emitter, FxSystem* fx);

    // Requests of the types that only the second registry binds, each behind an engine service that does
    // nothing: a fixed camera view (position, three angles, distance), a light record handed to the
    // level's lights (its handle; 0: none) and taken back by its handle, and a beam between two points
    // (its record; 0: none).
    void (*cameraView)(const SVector* position, const int16_t* angles, int32_t distance);
    uint32_t (*lightAdd)(const void* record);
    void (*lightRemove)(uint32_t handle);
    Addr32 (*beamRequest)(const SVector* from, const SVector* to, int16_t a, int16_t b, uint8_t c, uint8_t d,
                          uint8_t e);

    ScriptServices();
};
extern ScriptServices gScriptServices;
