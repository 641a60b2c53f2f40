// Objects made from Placements and from other objects, the per-frame process pass (keys, Signals,
// the process operation, animation sounds), kills with their death reactions and motions, and the
// reset of the level's objects on a restart.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

struct GameState;

// Spawns return null when the pool is full, the ObjectDef is null or the SpawnTable row is out of
// range or unresolved.
Object* objectSpawnFromPlacement(Placement* placement);
// A grouped Placement spawns each member in list order and gives back the last result.
Object* objectSpawnPlacement(Placement* placement);
Object* objectSpawnPlacementInRange(Placement* placement, const SVector& point);
// The first level Placement whose ObjectDef has def's object name.
Object* objectSpawnPlacementByName(ObjectDef* def, GameState* gameState);
// The visibility walk met a placement: spawned when the point lies within its type's spawn radius.
void objectSpawnPlacementMet(Addr32 placement, const int16_t cameraPosition[3]);
Object* objectSpawnChild(Object* parent, ObjectDef* def);
Object* objectSpawnFromTable(Object* parent, int32_t row);

void objectProcessAll(ObjectList* list);

void objectKill(Object* obj);
void objectKillUnlessDead(Object* obj);
void objectKillEx(Object* obj, int32_t mode, int32_t count);
void objectKillMode5(Object* obj);

// How many collectibles a kill drops: a script-less type with type data drops the first word of its
// type data, any other the given count (-1: none); above 1000 it is count mod 1000 plus 1 to 3 at
// random, and anything still above 10 drops nothing.
int32_t objectDropCount(const Object* obj, int32_t count);

// Per-frame operations the kills install.
void objectDeathMotion(Object* obj, GameState* gameState);
void objectStartShrink(Object* obj);
void objectShrinkProcess(Object* obj, GameState* gameState);
void objectStartFade(Object* obj);
void objectFadeProcess(Object* obj, GameState* gameState);

// Level restart: pre-inits the Placements whose keys stand at their end, lets the Placements spawn
// again, removes every object but the player's and sweeps with mask 16.
void objectsResetForRestart(Placement* placements, uint32_t count);

// Script words of an object in its death motion.
inline constexpr int kDeathSavedProcess = 0; // saved process (an index of the saved-operation table)
inline constexpr int kDeathCount = 1;
inline constexpr int kDeathMode = 2;
inline constexpr int kDeathBits = 3;
inline constexpr int kDeathFrame = 4;
inline constexpr int kDeathSpin = 5;
