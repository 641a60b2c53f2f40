// The player services the engine calls, as far as the level load and the game frame need them until
// the player subsystem is built: the static player Object, its movement mode and state words, and
// entry points that do not move the hero yet.
#pragma once

#include <cstdint>

struct GameState;
struct Model;
struct Object;

// Script words of the player Object.
inline constexpr int kPlayerModeWord = 7;
inline constexpr int kPlayerStateWord = 8;
inline constexpr int kPlayerFlagsWord = 9;

enum PlayerMode : int32_t {
    PLAYER_MODE_NORMAL = 0,
    PLAYER_MODE_WALL = 1,
    PLAYER_MODE_DYING = 2,
    PLAYER_MODE_DEATH_WAIT = 3,
    PLAYER_MODE_WARP = 4,
    PLAYER_MODE_HELD = 5,
};

inline constexpr uint32_t kPlayerHoldFlag = 0x100; // Object flag: set while MENU is held

// The player's Object, a static record of the 32-bit space (taken at the first call).
Object* playerObject();
int32_t& playerMovementMode(Object* player);
uint32_t& playerStateWord(Object* player);
uint32_t& playerFlagsWord(Object* player);
// The word object scripts set during a frame for the camera; the frame clears it.
extern uint32_t playerCameraWord;

// Installs the player's services for the effect spawners, then sets the hero up for the level.
void callPlayerLevelSetup(GameState* gs);
// The burst model of a whack: model 0 of "whack___" (flag 0), or none when the level lacks the type.
const Model* playerGetWhackEffect(Object* obj, int16_t scale[3], int32_t* flag);
void callPlayerUpdate(GameState* gs);
void callPlayerInteract(GameState* gs);
void playerReleaseItems(Object* player, GameState* gs);
// The warp sequence's calls: warp mode, whether the hero may act (normal or wall mode), and clearing
// the invulnerability frames and the level-exit word (kept in the hero's PlayerState, not built yet).
void callPlayerSetModeWarp(GameState* gs);
bool callPlayerCanAct(GameState* gs);
void playerClearWarpWords(GameState* gs);
