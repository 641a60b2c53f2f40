// The huck: a walking enemy whose head comes off. The first attack hit knocks the head off, later hits
// only stagger the body; striking the head kills head and body together. The head flies off backward,
// bounces until it comes to rest and idles where it lies. Either half dying takes the other with it; a
// half frozen in an ice cube is released by breaking its cube.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kHuckRows[];

enum HuckState : int32_t { HUCK_WALKING = 1, HUCK_HIT = 2, HUCK_STAGGERED = 4 };
enum HuckAnim : int32_t { HUCK_WALK = 0, HUCK_WALK_HEADLESS = 1, HUCK_LOSE_HEAD = 2, HUCK_STAGGER = 3,
                          HUCK_RECOVER = 4 };
enum HuckHeadState : int32_t { HEAD_FLYING = 0, HEAD_LYING = 1 };
inline constexpr int32_t kHuckHeadRow = 42; // SpawnTable row
inline constexpr int32_t kHuckKnockSpeed = 25, kHuckStep = 30, kHuckHeadRaise = 250;
inline constexpr int32_t kHeadSpeed = 96, kHeadBounce = 96, kHeadFastest = -128;
inline constexpr int16_t kHeadShadowRange = 1000, kHeadShadowSize = 96;
inline constexpr int16_t kFloorNormalZ = 2301; // a contact normal at least this steep is a floor

void huckInit(Object* obj, GameState* gs);
void huckProcess(Object* obj, GameState* gs);
void huckCollide(Object* obj, GameState* gs);
void huckhedInit(Object* obj, GameState* gs);
void huckhedProcess(Object* obj, GameState* gs);
void huckhedCollide(Object* obj, GameState* gs);

// Breaks the ice cube that holds `obj` (the first live cube holding it), which kills what it holds;
// nothing when no cube holds it.
void iceCubeBreakFor(Object* obj, GameState* gs);

struct HuckView {
    int32_t knockSpeed, hits;
    uint32_t leash;
    Object* head;
};
HuckView huckView(Object* obj);
struct HeadFlightView {
    int32_t horizontalSpeed, verticalSpeed, wallBounce, stopped;
    Object* body;
};
HeadFlightView headFlightView(Object* obj);
