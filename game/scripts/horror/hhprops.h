// The moving props of the haunted house and the ghost train: a drawer that slides in and out, a face
// that shows itself for one play of its animation and hurts, a gate that sinks for good, a floating
// chest that carries the hero along a line and opens a linked object, ledges that flicker and collapse
// when their activator fires, and a bookshelf the hero turns by pushing.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kHauntedPropRows[];

enum DrawerState : int32_t { DRAWER_CLOSING = 0, DRAWER_OPENING = 1, DRAWER_CLOSED = 2, DRAWER_OPEN = 3 };
enum FaceState : int32_t { FACE_FIRST_WAIT = 0, FACE_SHOWN = 1, FACE_HIDDEN = 2, FACE_NO_BLOCK = 3 };

inline constexpr int32_t kDrawerStep = 292, kDrawerMoveFrames = 14, kDrawerHoldFrames = 40;
inline constexpr int32_t kDrawerSound = 2327, kFaceSound = 2332, kChestEndSound = 2334;
inline constexpr int32_t kFaceVertexNormal = 93;
inline constexpr int32_t kGateStep = 68;
inline constexpr int32_t kChestStep = 20, kChestRideFrames = 30;
inline constexpr int32_t kChestRideOffset = -400; // the contact's first offset at or below this rides
inline constexpr int32_t kLedgeFirstInterval = 10;
inline constexpr int32_t kShelfTurn = 12, kShelfReach = 120;

void drawerInit(Object* obj, GameState* gs);
void drawerProcess(Object* obj, GameState* gs);
void faceInit(Object* obj, GameState* gs);
void faceProcess(Object* obj, GameState* gs);
void faceCollide(Object* obj, GameState* gs);
void gateInit(Object* obj, GameState* gs);
void gateProcess(Object* obj, GameState* gs);
void fltchstInit(Object* obj, GameState* gs);
void fltchstProcess(Object* obj, GameState* gs);
void fltchstCollide(Object* obj, GameState* gs);
void ledgeInit(Object* obj, GameState* gs);
void ledgeProcess(Object* obj, GameState* gs);
void ldgeactProcess(Object* obj, GameState* gs);
void bkshlfProcess(Object* obj, GameState* gs);
void bkshlfCollide(Object* obj, GameState* gs);
// The types whose operations do nothing.
void hauntedPropNothing(Object* obj, GameState* gs);

struct ChestView {
    int32_t axis, held, wasRidden, timer, rideStreamRan, steps;
};
ChestView chestView(Object* obj);
struct LedgeView {
    int32_t counter, interval;
};
LedgeView ledgeView(Object* obj);
