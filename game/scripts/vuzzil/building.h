// The monster city's buildings: they take hits from the hero and from the city boss, show their damage
// by texture frame, and collapse in explosions when their hits run out, telling the boss when the
// building it stands on or aims for goes down. The theatre runs the same script with one hit and a
// power bug inside. Their footprints are what the boss's path planner walks round.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/vuzzil/pathplan.h"

struct GameState;
struct Object;
struct Placement;

extern const ObjectScript kBuildingRows[];

enum BuildingState : int32_t { BLDG_STANDING = 0, BLDG_HIT = 1, BLDG_COLLAPSE_DUE = 2, BLDG_COLLAPSING = 3 };

inline constexpr int32_t kBuildingCollapsePeriod = 40;
inline constexpr int32_t kBuildingHitLock = 18; // a hit before this frame of the hit animation is ignored
inline constexpr int32_t kBuildingBurstRange = 160;   // shard bursts at up to this offset on each axis
inline constexpr int32_t kBuildingCollapseSound = 2308, kBuildingCollapseRange = 5500;
inline constexpr int32_t kBuildingCollapseVolume = 90; // the positional sounds' usual loudness
inline constexpr int32_t kTheatreBugRow = 34; // SpawnTable row of the theatre's power bug
inline constexpr int32_t kTheatreBugSound = 2056;
inline constexpr uint32_t kTheatreHeroFlag = 0x800; // the hero's script flag a carrying hero gets at the theatre

struct BuildingData {
    ScriptWords engine; // state: BuildingState
    int32_t maxHits;
    int32_t collapseCounter;
    int32_t collapsePeriod;
    uint32_t collapseSound;
    int32_t randomOffset; // -64..63
    int32_t theatre;
};

// The building's footprint with the margin added on every side (model box of the type's first model,
// turned by the placement's rotation, moved to its position): 1 with the bounds, or 0 when the
// building does not stand (a live building at its max hits; one without an object whose placement is
// spent).
int32_t buildingComputeBounds(const Placement* placement, BuildingBounds* out, int32_t margin);
// A hit: ignored during the first frames of the hit animation and at max hits; restarts the hit
// animation, shakes the camera and counts the hit.
void buildingTakeHit(Object* building, GameState* gs);

// A building's hits, kept per placement for the level: they outlast the object's removal and respawn.
// A placement not yet met counts the first word of its parameter block (0 without one).
int32_t buildingHits(const Placement* placement);
// A building's max hits: 1 for the theatre, else its model's texture-frame count less 2.
int32_t buildingMaxHits(const ObjectDef* def);
// The level's buildings start again from their placements' counts.
void buildingLevelReset();

void bldgInit(Object* obj, GameState* gs);
void bldgProcess(Object* obj, GameState* gs);
void bldgCollide(Object* obj, GameState* gs);
