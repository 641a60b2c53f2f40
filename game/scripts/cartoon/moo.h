// The cow boss of the cow arena: runs up and down its fenced arena along a key track, charges and
// strikes at the hero and pulls the arena's lever. Each hero hit on the lever at rest shocks it for one
// hit point; four shocks blow it apart and hand over the gold remote. Eight invisible bars follow its
// trail and close the arena's side strips behind it.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kMooRows[];
// Forgets the cows of the last level.
void mooLevelReset();

inline constexpr int16_t kMooHitPoints = 4;
inline constexpr int16_t kMooTurnStep = 128;
inline constexpr int kMooBars = 8;
inline constexpr int kMooTrail = 9;
inline constexpr int16_t kMooNoHead = 8192;
inline constexpr int16_t kMooEndFrames = 45;

enum MooFlags : uint16_t {
    MOO_TARGET_HERO = 0x1,
    MOO_HEAD_FOLLOWS = 0x2,
    MOO_RUN_STARTED = 0x8,
    MOO_HERO_THROWN = 0x20,
    MOO_HERO_TOUCHED = 0x2000,
    MOO_HERO_HURT = 0x4000,
    MOO_HERO_BUMPED = 0x8000,
};
inline constexpr uint16_t kMooFlagsKept = 0xFED;

enum MooAction : int16_t {
    MOO_START = 0,
    MOO_RUN = 1,
    MOO_LEVER_PULL = 2,
    MOO_END = 5,
    MOO_CHARGE = 6,
    MOO_STRIKE_NEAR = 7,
    MOO_STRIKE = 8,
    MOO_TURN = 9,
    MOO_RECOVER = 10,
    MOO_TRIUMPH = 11,
    MOO_FINISHED = 12,
};
enum MooShock : int16_t { MOO_SHOCK_NONE = 0, MOO_SHOCKED = 3, MOO_DYING = 4 };
enum MooAnim : uint8_t {
    MOO_ANIM_RUN = 0,
    MOO_ANIM_CHARGE = 2,
    MOO_ANIM_SHOCKED = 3,
    MOO_ANIM_LEVER = 4,
    MOO_ANIM_STRIKE_A = 6,
    MOO_ANIM_TRIUMPH = 7,
    MOO_ANIM_STRIKE_B = 8,
    MOO_ANIM_FINAL = 9,
};
inline constexpr int16_t kMooChargeFrame = 14;

// The fight's record, one per cow type, owned by this file (the level's type data is left alone).
struct MooBossData {
    Addr32 def; // the cow type it belongs to
    ObjectRef lever;
    uint16_t flags;
    int16_t hitPoints, maxHitPoints;
    int16_t side;
    int16_t action;
    int16_t shockPhase;
    int16_t turnStep;
    int16_t fixedHeading;
    int16_t pendingAction;
    int16_t countdown;
    ObjectRef held;
    int16_t headAngle;
    PointEntry head[2]; // the head override and the table's end
    uint32_t frameCounter;
    int16_t animRate;
    int16_t charges;
    SVector trail[kMooTrail];
    ObjectRef bars[kMooBars];
    uint8_t barLocked[kMooBars]; // the bars' lock words: a locked bar hurts nobody
};

void mooInit(Object* obj, GameState* gs);
void mooProcess(Object* obj, GameState* gs);
void mooCollide(Object* obj, GameState* gs);
void moobarInit(Object* obj, GameState* gs);
void moobarCollide(Object* obj, GameState* gs);

// The lever's hero hit: one shock (ignored while shocked or beaten).
void mooShockFromLever(Object* cow, GameState* gs);
// The fight's record of the cow's type; null when the level has more cow types than records.
MooBossData* mooData(const Object* cow);

// The bars' ends for a point of the cow's trail: the near end on the inner box, the far end on the outer.
void mooClampToArena(const SVector& p, SVector* nearEnd, SVector* farEnd);
