// The particle system: fixed pools of 256 emitters and 512 particles, the per-frame update pass, the
// draw pass that projects every live particle into a drawing packet, and the basic spawners that cut
// particles from model polygons.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/core/list.h"
#include "game/objects/object.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"

struct GameState;
struct Model;
struct ModelPolygon;
struct OrderingTable;
struct FxSystem;
struct FxParticle;

inline constexpr int kFxEmitters = 256;
inline constexpr int kFxParticles = 512;

enum FxEmitterFlags : uint32_t {
    FXE_USED = 0x1,     // a live particle refers to it this frame
    FXE_ORIENTED = 0x2, // already oriented this frame
    FXE_KEEP = 0x4,     // kept even without particles
};

struct FxEmitter {
    ListNode link;
    uint32_t flags;
    MatrixRecord matrix; // the frame its particles' vertices are placed in
};

enum FxParticleFlags : uint16_t {
    FXP_TEXTURED = 0x1,
    FXP_FROZEN = 0x2,
    FXP_ANIMATED = 0x4,
    FXP_CARD = 0x8, // four points
    FXP_DEAD = 0x10,
    FXP_FOLLOW = 0x20,
    FXP_ROLL = 0x40,
    FXP_SPIN = 0x80,
    FXP_FLOOR = 0x100,
    FXP_KEYS = 0x200,
    FXP_KEYS_RELATIVE = 0x400,
    FXP_USE_UV_FRAME = 0x800,
    FXP_MIRROR_U = 0x1000,
    FXP_SCALED = 0x2000, // vertex 0 y and vertex 2 y are x and z scales (4.12) this frame
    FXP_FAR_DEPTH = 0x4000,
    FXP_NEAR_BIAS = 0x8000,
};

using FxParticleUpdateFn = void (*)(FxParticle* particle, FxSystem* fxSystem);
// vertices: the model's vertex array; position: the particle's position (or an origin, see
// fxInitFromSegment); velocity and acceleration may be null.
using FxParticleInitFn = void (*)(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter,
                                  Object* object, const ModelPolygon* polygon, Addr32 vertices,
                                  const SVector* position, const SVector* velocity,
                                  const SVector* acceleration, FxSystem* fxSystem, int16_t life);

struct FxParticle {
    ListNode link;
    Addr32 material; // 16-byte material block; animation frames follow it
    uint16_t flags;
    int16_t life; // counts down while above 0; -1 and -2 never count
    FxParticleUpdateFn update;
    FxEmitter* owner;
    uint32_t packetWord; // the packet's colour and command word
    SVector position;
    int16_t vertices[4][4]; // x, y, z, pad in the emitter's frame
    // Base point of key-relative motion; or the floor height (first i16); or the drift steps (first and
    // third i16); the spin speeds are its bytes 3, 4 and 5 as i8.
    int16_t modeArea[3];
    SVector velocity;
    SVector acceleration;
    // Follow mode.
    Object* followObject;
    uint32_t followSegment;
    // Key mode.
    Addr32 keySet;
    KeyCursor keyCursorPosition;
    KeyCursor keyCursorScale;
    uint8_t uvFrame[16];
    Addr32 uvTable;
    uint32_t uvCounter;

    int8_t spin(int k) const { return int8_t(reinterpret_cast<const uint8_t*>(modeArea)[3 + k]); }
    void setSpin(int k, int8_t v) { reinterpret_cast<uint8_t*>(modeArea)[3 + k] = uint8_t(v); }
};

// Lives in the 32-bit space: the list links are 32-bit addresses.
struct FxSystem {
    FxEmitter emitters[kFxEmitters];
    ListNode emitterActive, emitterFree;
    FxParticle particles[kFxParticles];
    ListNode particleActive, particleFree;
};

// The level's particle system (the level load allocates it in the arena).
extern FxSystem* gFxSystem;

inline FxParticle* fxNext(const FxParticle* p) {
    return ptr32<FxParticle>(p->link.next);
}
inline FxParticle* fxFirst(const FxSystem* fx) {
    return ptr32<FxParticle>(fx->particleActive.next);
}

// Shared steps of the update and init operations: velocity += acceleration then position += velocity;
// the three vertices of a model polygon; the eye the cards turn to (the camera's position).
void fxMoveBallistic(FxParticle* particle);
void fxCopyPolygonVertices(FxParticle* particle, Addr32 vertices, const ModelPolygon* polygon);
SVector fxCameraPosition();

// The frame period of a model's UV animation (its table's first entry); 0 without one.
uint32_t fxUvPeriod(const Model* model);

void fxInit(FxSystem* fxSystem);
FxEmitter* fxAllocEmitter(FxSystem* fxSystem);
FxParticle* fxAllocParticle(FxSystem* fxSystem);
// Frees the particle of an object's effect handle (a ground blob particle of gFxSystem) when the object
// gives it up. A handle whose particle has been freed since, or handed to another owner, is left alone.
void fxReleaseHandle(void* handle, const Object* owner);
void fxFreeParticle(FxParticle* particle, FxSystem* fxSystem);
// Links a particle made by fxAllocParticle at the head of the active list.
void fxLinkParticle(FxParticle* particle, FxSystem* fxSystem);

void fxProcessAll(FxSystem* fxSystem);
void fxDrawAll(FxSystem* fxSystem, GameState* gameState, OrderingTable* orderingTable);

void fxUpdateBallistic(FxParticle* particle, FxSystem* fxSystem);
void fxUpdateParticle(FxParticle* particle, FxSystem* fxSystem);
void fxUpdateHold(FxParticle* particle, FxSystem* fxSystem);

void fxInitShard(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
                 const ModelPolygon* polygon, Addr32 vertices, const SVector* position,
                 const SVector* velocity, const SVector* acceleration, FxSystem* fxSystem, int16_t life);
void fxInitFromSegment(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
                       const ModelPolygon* polygon, Addr32 vertices, const SVector* origin,
                       const SVector* velocity, const SVector* acceleration, FxSystem* fxSystem,
                       int16_t life);

void fxAttachToSegment(FxParticle* particle, const ModelPolygon* polygon, const Model* model);
void fxMaterialFromFrame(FxParticle* particle, const ModelPolygon* polygon, const Model* model,
                         const Object* object);
void fxStepAnimTexture(FxParticle* particle, FxSystem* fxSystem);
void fxOrientToward(MatrixRecord* matrix, const SVector& eye, const SVector& position, int32_t roll);

FxParticle* fxSpawnShardWith(const Model* model, const ModelPolygon* polygon, const SVector* position,
                             const SVector* velocity, const SVector* acceleration, FxSystem* fxSystem,
                             FxParticleInitFn init, FxParticleUpdateFn update, FxEmitter* emitter,
                             int16_t life);
FxParticle* fxSpawnShard(const Model* model, const ModelPolygon* polygon, const SVector* position,
                         const SVector* velocity, const SVector* acceleration, FxSystem* fxSystem,
                         FxParticleInitFn init, FxParticleUpdateFn update, int16_t life);
FxParticle* fxSpawnShardFromObject(Object* object, const ModelPolygon* polygon, const SVector* position,
                                   const SVector* velocity, const SVector* acceleration, FxSystem* fxSystem,
                                   FxParticleInitFn init, FxParticleUpdateFn update, int16_t life);
// Options bit: every particle spins and gets its own emitter from a ring of 20.
inline constexpr uint32_t FX_SPAWN_SPIN = 0x8;
void fxSpawnFromObjectModel(Object* object, const SVector* origin, const SVector* velocityAdd,
                            const SVector* acceleration, FxSystem* fxSystem, FxParticleInitFn init,
                            FxParticleUpdateFn update, uint32_t options);
void fxSpawnFromObjectModelDefault(Object* object, const SVector* origin, const SVector* velocityAdd,
                                   const SVector* acceleration, FxSystem* fxSystem, FxParticleInitFn init,
                                   FxParticleUpdateFn update);
// corners: four (dx, dy) offsets A, B, C, D around the ground point.
void fxSpawnModelBurst(Object* object, const int16_t corners[4][2], FxSystem* fxSystem, FxParticle** first,
                       FxParticle** second);
