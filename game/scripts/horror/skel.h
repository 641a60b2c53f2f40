// The skeletons of the haunted house and the ghost train: a plain skeleton patrols its key path, chases
// the hero while a lamp lights him, and vanishes to reappear circling its lamp when the lamp's alarm
// light falls on him; touching it hurts. A skeleton placed with word 1 = 1 throws its head along its
// placement's key path instead.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kSkeletonRows[];

enum SkelState : int32_t { SKEL_PATROL = 0, SKEL_CHASE = 1, SKEL_VANISH = 2, SKEL_CIRCLE = 3 };
enum SkelPulse : int32_t { SKEL_PULSE_NONE = 0, SKEL_PULSE_GROW = 1, SKEL_PULSE_SHRINK = 2 };
enum ThrowerState : int32_t { THROWER_IDLE = 0, THROWER_DELAY = 1, THROWER_THROWING = 2 };
// The hero's light byte: how a lamp lights him.
inline constexpr uint8_t kHeroUnlit = 0, kHeroLit = 1, kHeroAlarm = 6;
inline constexpr int32_t kSkelSlowest = 24, kSkelFastest = 64;
inline constexpr int32_t kSkelCircleRadius = 1050;
inline constexpr int32_t kSkelWhipShrinkFrames = 60;
inline constexpr int32_t kSkelPulseLargest = 6144;
inline constexpr int32_t kHeadBounceSound = 2313;
inline constexpr int32_t kThrowFrame = 30, kThrowLift = 480;

void skelInit(Object* obj, GameState* gs);
void skelProcess(Object* obj, GameState* gs);
void skelCollide(Object* obj, GameState* gs);
void skelThrowerProcess(Object* obj, GameState* gs);
void skelThrowerCollide(Object* obj, GameState* gs);
void skelhInit(Object* obj, GameState* gs);
void skelhProcess(Object* obj, GameState* gs);
void skelhCollide(Object* obj, GameState* gs);

// The lamp hands a skeleton its lamp and its slot angle (slot number x 512).
void skelSetLamp(Object* skel, Object* lamp, int32_t slotAngle);
Object* skelLamp(Object* skel);
bool objectIsSkeleton(const Object* obj);

struct SkelView {
    int32_t pulse, shrink, slotAngle, speed, angle, angularSpeed;
    uint32_t cursorWord;
};
SkelView skelView(Object* obj);
struct ThrowerView {
    int32_t counter;
};
ThrowerView throwerView(Object* obj);
struct HeadView {
    int32_t bounces;
};
HeadView headView(Object* obj);
