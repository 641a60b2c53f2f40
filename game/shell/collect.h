// Collectables in three tiers, the tier rewards (extra lives, the silver remote) and the prize remotes,
// the collectables enemies drop, and the bonus stage's show of its collectables. The per-level counts
// live in GameState: tierCounters[3] (picked up per tier), playerLevelWord (which tier counter the HUD
// shows, 1..3), silverMask / goldMask (remote bits for the whole game) and tallyEndingWord (the level
// whose ending remote was taken).
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct GameState;
struct Object;
struct ObjectScript;

// Collectable script area: state bits.
inline constexpr int32_t kCollectTaken = 0x1;
inline constexpr int32_t kCollectMoving = 0x2;  // dropped and still flying
inline constexpr int32_t kCollectDropped = 0x4; // dropped: lives for kCollectDropLife frames
// Frames a dropped collectable lives (blinking in the second half).
inline constexpr int32_t kCollectDropLife = 450;
// The pick-up sound and its range.
inline constexpr int32_t kCollectSound = 2050;
inline constexpr int32_t kCollectSoundRange = 1500;
// Height above the source at which a drop appears.
inline constexpr int32_t kCollectDropRise = 128;
// Bonus levels (timed stages): every pick-up counts as tier 0.
inline constexpr int32_t kBonusLevelFirst = 14;
inline constexpr int32_t kBonusLevelLast = 22;

// The tier a pick-up counts toward now: 2 once tier 1 reached quota 2, 1 once tier 0 reached quota 1,
// else 0; always 0 in the bonus levels.
int32_t collectTierReached(const GameState* gs);
// A tier's quota (tier 0..2) from the level header; 0 without a level.
int32_t collectQuota(const GameState* gs, int32_t tier);

// Shows the level's collectables in tier `kind` (1..2, 0 and 3 hide the tier models) and, with a
// non-zero award, gives the reward of that kind: an extra life for 1 and 2, the silver remote for 3
// (an extra life when the level has none or it was already given). `placements` is the level's
// placement array (LevelHeader's placement pointer); its count comes from the level header.
void spawnBonusByKind(Addr32 placements, int32_t kind, int32_t award);
// At a respawn in a bonus stage: the tier-0 collectables and the timer are shown again and may be
// spawned anew; tiers 1 and 2 are hidden.
void btimerShowBonusItems(GameState* gs);
// A dropped collectable 128 above `source`, flying with velocity (vx, vy, vz) and acceleration
// (ax, ay, az) per frame, alive for 450 frames. Null when no object could be made.
Object* spawnCollectibleDrop(Object* source, int32_t vx, int32_t vy, int32_t vz, int32_t ax, int32_t ay,
                             int32_t az);

// The collide operations of the four collectable types. Their rows carry SCRIPT_TAG_COLLECTABLE, by which
// the hero's tongue knows them; it eats through colaCollide.
void colaCollide(Object* obj, GameState* gs);
void colbCollide(Object* obj, GameState* gs);
void colcCollide(Object* obj, GameState* gs);
void coldCollide(Object* obj, GameState* gs);
// The other operations of the collectables, "deqor___" (a 12-frame effect) and the remotes.
void colaInit(Object* obj, GameState* gs);
void colbInit(Object* obj, GameState* gs);
void colcInit(Object* obj, GameState* gs);
void coldInit(Object* obj, GameState* gs);
void collectibleProcess(Object* obj, GameState* gs);
void deqorInit(Object* obj, GameState* gs);
void deqorProcess(Object* obj, GameState* gs);
void remsilvInit(Object* obj, GameState* gs);
void remsilvProcess(Object* obj, GameState* gs);
void remsilvCollide(Object* obj, GameState* gs);
// Installs the shell's respawn services into the hero's death code and the tongue's collectable ops.
void collectInstallServices();

// Registry rows: the collectables and "deqor___"; the remotes and extra life.
extern const ObjectScript kCollectRows[];
extern const ObjectScript kRemoteRows[];
