// The villain's second form (fqor____): it stands at the arena centre, stamps, sweeps two eye beams
// across the floor and slams the ground. Before each sweep a popper rises; a slam that lands on a raised
// popper knocks it down and brings on a falling television. The third television to strike it ends it,
// and 270 frames later the game moves on to its ending ("map8").
#pragma once

#include <cstdint>
#include <vector>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/render/geometry.h"

struct GameState;
struct Object;

extern const ObjectScript kFqorRows[];
void fqorLevelReset();

enum FqorState : uint16_t {
    FQOR_IDLE = 0, FQOR_STAMP_A = 1, FQOR_STAMP_B = 2, FQOR_SLAM_NEAR = 3, FQOR_SLAM_MID = 4, FQOR_SLAM_FAR = 5,
    FQOR_TURN = 6, FQOR_CHOOSE_SLAM = 7, FQOR_BEAMS = 8, FQOR_STEP_A = 9, FQOR_STEP_B = 10, FQOR_STRUCK = 11,
    FQOR_DEATH = 12, FQOR_END = 13,
};
inline constexpr int16_t kFqorEndFrames = 270;
inline constexpr int32_t kFqorHeroInner = 700, kFqorHeroOuter = 5000;
inline constexpr int16_t kFqorTelevisions = 3;
inline constexpr uint16_t kFqorMissed = 0xFFFF;
// The world polygon bits the villain sets on the floor around the camera.
inline constexpr uint16_t kFqorPolyListed = 0x8000, kFqorPolyMarked = 0x40, kFqorPolyWanted = 0x20;

struct FqorData {
    uint16_t state, entry;
    int16_t counter, steps;
    uint16_t afterTurn, next;
    int16_t hits, slamsLeft;
    uint16_t side;
    int16_t flash;
    uint16_t headPhase;
    int16_t endEventCountdown;
    Addr32 fxType;
    ObjectRef chosenPopper;
    uint32_t laserSound, roarSound;
};
FqorData& fqorData(Object* obj);

// The poppers named by the villain's block (count at offset 2, placements from offset 4); 0 without one.
int32_t fqorPopperCount(const Object* obj);
Object* fqorPopper(const Object* obj, int32_t i);
// Smashes the first raised popper within 400 units of the segment; 1 when one was smashed.
int32_t fqorSmashPopper(Object* obj, GameState* gs, uint32_t segment);
// The world polygons listed around the camera (the program owns the list).
const std::vector<Addr32>& fqorPolygonList();
void fqorCollectPolygons(Object* obj, GameState* gs);
void fqorClearList();
// The hero's last 16 positions, oldest first.
const SVector* fqorHeroTrail();

void fqorInit(Object* obj, GameState* gs);
void fqorProcess(Object* obj, GameState* gs);
void fqorCollide(Object* obj, GameState* gs);
