// Chandeliers and the swinging axe: a chandelier drops when the hero has stood on it for 17 frames,
// stays down while he is on or near it and climbs back; the animated chandelier plays its animation in
// place of the drop; the axe swings down on a fixed cycle, throws chips at its impact and hurts.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/render/fx.h"

struct GameState;
struct Object;

extern const ObjectScript kChandelierRows[];

enum ChandState : int32_t { CHAND_WAITING = 0, CHAND_MOVING = 1, CHAND_DOWN = 2, CHAND_BACK = 3 };
// Sub-state: the contact of the frame.
enum ChandContact : int32_t { CHAND_NOBODY = 0, CHAND_STOOD_ON = 1, CHAND_NEAR = 2 };
inline constexpr int32_t kChandSound = 2309;
inline constexpr int32_t kChandStandFrames = 16; // the frame after the 16th stood on starts the drop
inline constexpr int32_t kChandOffFrames = 60;
inline constexpr int32_t kChandNear2 = 1080 * 1080;
inline constexpr int32_t kChandBottomLift = 192;

enum AxeState : int32_t { AXE_RAISED = 0, AXE_SWINGING = 1, AXE_HOLD = 2, AXE_LIFTING = 3, AXE_DELAY = 4 };
inline constexpr int32_t kAxeDown = 900;
inline constexpr int32_t kAxeChips = 15;
inline constexpr uint32_t kAxeChipPolygon = 5;
inline constexpr int32_t kAxeSwingSound = 2312, kAxeImpactSound = 2311;

void chandbInit(Object* obj, GameState* gs);
void chandbProcess(Object* obj, GameState* gs);
void chandbCollide(Object* obj, GameState* gs);
void chandInit(Object* obj, GameState* gs);
void chandProcess(Object* obj, GameState* gs);
void chandCollide(Object* obj, GameState* gs);
void axeInit(Object* obj, GameState* gs);
void axeProcess(Object* obj, GameState* gs);
void axeCollide(Object* obj, GameState* gs);
// The chips' particle operations.
void axeChipInit(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
                 const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
                 const SVector* acceleration, FxSystem* fxSystem, int16_t life);
void axeChipUpdate(FxParticle* particle, FxSystem* fxSystem);
// A chip's floor height, bounce count and bounce speed.
struct AxeChipView {
    int16_t floor, bounces, bounceSpeed;
};
AxeChipView axeChipView(const FxParticle* particle);

struct ChandView {
    int32_t verticalSpeed, standCount, offCount, height;
};
ChandView chandView(Object* obj);
struct AxeView {
    int32_t counter, speed, acceleration;
};
AxeView axeView(Object* obj);
