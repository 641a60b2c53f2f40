// Two hunters of the hero: the swooping flyer circles its home point, circles the hero who comes near
// and now and then dives at him; the box hopper wanders inside a square round its home point and, when
// the hero comes within reach and the way is clear, hops, turns to him and chases at double speed.
// Both shatter when struck by a stronger primitive.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Flyer type data words.
enum SwoopFlyerWord : uint32_t {
    SWOOP_RADIUS, SWOOP_ORBIT_STEP, SWOOP_SPEED, SWOOP_TURN, SWOOP_WAIT,
    SWOOP_LOW, SWOOP_HIGH, SWOOP_NOTICE, SWOOP_LEASH, SWOOP_WORDS
};
inline constexpr int32_t kSwoopBackSpeed = -120;
inline constexpr int32_t kSwoopDiveNear = 90001, kSwoopDiveFar = 1000000; // distance squared
inline constexpr int32_t kSwoopReach = 10000;
inline constexpr int32_t kSwoopWindUp = 7, kSwoopDive = 14;

// Block: target x, target y, orbit angle (working storage, written every frame).
struct SwoopFlyerData {
    ScriptWords engine;
    int32_t state; // 0 patrol, 1 circle the hero, 2 wind-up, 3 dive
    int32_t speed;
    int32_t turn;
    int32_t timer;
    int16_t sink;
    int16_t home[3];
};

inline constexpr int32_t kHopRise = 128;
inline constexpr int32_t kHopperTurn = 256;
// Block: half-size of the home square. Type data: walk step, notice distance squared.
struct BoxHopperData {
    ScriptWords engine;
    int32_t state; // 0 turn on the spot, 1 walk, 2 hop, 3 chase
    int32_t timer;
    int32_t target;
    int32_t phase; // hop: 0 rising, 1 falling
    int16_t hopStep;
    int16_t home[3];
};

// The point `distance` along `angle` from the hopper lies outside its home square.
bool boxHopperLeavesBox(const Object* obj, int32_t distance, int32_t angle);

void swoopFlyerInit(Object* obj, GameState* gs);
void swoopFlyerProcess(Object* obj, GameState* gs);
void swoopFlyerCollide(Object* obj, GameState* gs);
void boxHopperInit(Object* obj, GameState* gs);
void boxHopperProcess(Object* obj, GameState* gs);
void boxHopperCollide(Object* obj, GameState* gs);

extern const ObjectScript kSwoopHunterRows[];
