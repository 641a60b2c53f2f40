// The hero's death and return: the start of a death, the dying mode with its camera, the death wait
// with its delay and caption, the loss of a life, and the way back into play (a respawn at the level
// start with the level's objects restored, or the hub level "map5" when no life is left). The reset
// puts the hero at a point in a clean state; the debug menu and the hub's angel use it too.
#pragma once

#include <cstdint>

struct GameState;
struct Object;

// Frames left in the death wait.
extern int32_t deathDelay;
// Frames left of a finished death held for a fight (the hero's flag PF_HELD_DYING); 0 when none is held.
extern int32_t deathHoldFrames;
// Set to 10 after a lost life: the frames the game gives the respawned hero before it reads input.
extern int32_t respawnPauseWord;

// The death waits (frames): a death, a death on the last life; a pit death waits kPitWaitSaving less.
inline constexpr int32_t kDeathWait = 90;
inline constexpr int32_t kDeathWaitLastLife = 212;
inline constexpr int32_t kPitWaitSaving = 30;
// The longest a fight holds a finished death (frames): its boss's last animation has ended by then.
inline constexpr int32_t kDeathHoldFrames = 150;
// GameState's gameFlags bit set from the start of a death until the respawn.
inline constexpr uint32_t kGamePlayerDying = 0x4;

// The shell's services a respawn calls: the bonus timer's items and the level's bonus spawn. Null
// entries are skipped (until the shell offers them).
struct Placement;
struct PlayerDeathServices {
    void (*btimerShowBonusItems)(GameState* gs) = nullptr;
    void (*spawnBonusByKind)(uint32_t placements, int32_t kind, int32_t arg) = nullptr;
    // Whether a respawn keeps this placement hidden: a member of a television menu that stands closed
    // (its menu's placement hidden). Asked of every placement before the respawn shows them again.
    bool (*placementInClosedMenu)(const Placement* placement) = nullptr;
};
extern PlayerDeathServices gPlayerDeathServices;

void playerStartDeath(Object* player, GameState* gs);
void playerDeathCamera(Object* player, GameState* gs);
void playerStartDeathWait(Object* player, GameState* gs);
void playerDie(Object* player, GameState* gs);
void playerReleaseItems(Object* player, GameState* gs);
void playerReset(Object* player, const int16_t position[3], GameState* gs);
void playerRespawn(Object* player, const int16_t position[3], GameState* gs);
void callPlayerReset(Object* player, const int16_t position[3], GameState* gs);
void callPlayerRespawn(Object* player, const int16_t position[3], GameState* gs);

// Moves *value toward target by step when it lies more than step away; otherwise leaves it.
void approachStep16(int16_t* value, int32_t target, int32_t step);
