// The hero: its static Object, the script words it keeps there, the set-up at each level start, the
// per-frame update that dispatches on the movement mode, and the small routines that update calls
// (blink, lip-sync, attachment slots, mesh slots, level of detail, level powers, checkpoint warp).
// Its tuning and runtime words are the PlayerState in the hero's model file (playerstate.h).
#pragma once

#include <cstdint>

#include "game/player/playerstate.h"
#include "game/render/geometry.h"

struct GameState;
struct LevelHeader;
struct Model;
struct Object;
struct PadState;

// Script words of the player Object.
inline constexpr int kPlayerVelocityWord = 0; // i32 x, y, z (z up)
inline constexpr int kPlayerGravityWord = 3;
inline constexpr int kPlayerSpeedWordA = 4;
inline constexpr int kPlayerSpeedWordB = 5;
inline constexpr int kPlayerTerminalWord = 6;
inline constexpr int kPlayerModeWord = 7;
inline constexpr int kPlayerStateWord = 8;
inline constexpr int kPlayerFlagsWord = 9;
inline constexpr int kPlayerPrizeWord = 10;   // Addr32 of the pending prize's ObjectDef
inline constexpr int kPlayerPendingMove = 11; // words 11-12: i16 dx, dy, dz, heading delta

enum PlayerMode : int32_t {
    PLAYER_MODE_NORMAL = 0,
    PLAYER_MODE_WALL = 1,
    PLAYER_MODE_DYING = 2,
    PLAYER_MODE_DEATH_WAIT = 3,
    PLAYER_MODE_WARP = 4,
    PLAYER_MODE_HELD = 5,
};
inline constexpr int kPlayerModes = 6;

// The state word: exactly one bit.
enum PlayerStateBits : uint32_t {
    PS_IDLE = 0x1,
    PS_WALK = 0x2,
    PS_RUN = 0x4,
    PS_JUMP = 0x8,
    PS_TAIL_WHIP = 0x10,
    PS_BOUNCE = 0x20,
    PS_FALL = 0x40,
    PS_REBOUND = 0x80,
    PS_STOP = 0x100,
    PS_LAND = 0x200,
    PS_PUSH = 0x400,
    PS_SLIDE = 0x800,
    PS_DUCK = 0x1000,
    PS_DUCK_WHIP = 0x2000,
    PS_STAND_UP = 0x4000,
    PS_LEDGE_CLIMB = 0x8000,
    PS_SLIDER = 0x10000,
    PS_LAUNCH = 0x20000,
    PS_DUCK_JUMP = 0x40000,
    PS_EDGE = 0x80000,
    PS_TONGUE = 0x100000,
    PS_KNOCK_BACK = 0x200000,
    PS_FALL_2 = 0x400000,
    PS_SKID = 0x800000,
    PS_RECOVER = 0x1000000,
    PS_SHOW_PRIZE = 0x2000000,
    PS_HURT = 0x4000000,
    PS_WALL_BUMP = 0x8000000,
    PS_EXIT_WALK = 0x10000000,
    PS_LEVEL_COMPLETE = 0x20000000,
    PS_SHOCKED = 0x40000000,
};

// Player flags (script word 9).
enum PlayerFlags : uint32_t {
    PF_DEATH_EARLY = 0x4,
    PF_IMPACT_MADE = 0x8,
    PF_CLEARED_AT_DEATH = 0x10,
    PF_FRAME_20 = 0x20,
    PF_NO_LIFE_LOST = 0x80,
    PF_FRAME_200 = 0x200,
    PF_JUMP_GRAVITY = 0x400,
    PF_TONGUE_ASKED = 0x800,
    PF_NO_WALL_TESTS = 0x1000,
    PF_COSTUME = 0x2000,
    PF_DEATH_TO_HUB = 0x4000,
    PF_SILENT = 0x8000,
    PF_HIT_ANIMATED = 0x10000,
    PF_PRIZE_PENDING = 0x20000,
    PF_SILVER_1 = 0x40000,
    PF_SILVER_2 = 0x80000,
    PF_POWER_UNLOCKED = 0x100000,
    PF_DEATH_ANIM_DONE = 0x800000,
    PF_HELD_DYING = 0x1000000,
    PF_EXIT_TOUCHED = 0x2000000,
    PF_SKIP_FRAME = 0x4000000,
    PF_STICK_ANY = 0x10000000,
    PF_HUD_REFRESH = 0x20000000,
    PF_FRAME_40000000 = 0x40000000,
    PF_RISING = 0x80000000,
};

inline constexpr uint32_t kPlayerHoldFlag = 0x100;   // Object flag: the scripted pad drives the hero
inline constexpr uint32_t kStateDebugStart = 0x8000; // GameState stateFlags: start at the debug position
inline constexpr int32_t kNoPit = -65536;            // a pit depth no hero falls below
inline constexpr int16_t kPlayerModelRadius = 480;
inline constexpr int32_t kPlayerInvulnerableFrames = 60;
// The hero's default lives: a new game and the game-over screen give them, and a save never holds or
// loads fewer.
inline constexpr int32_t kPlayerDefaultLives = 3;
// Lives stop here (the HUD's counter has two digits): an extra life at 99 gives none, and a save never
// holds or loads more.
inline constexpr int32_t kPlayerMaxLives = 99;
inline constexpr char kEmptySlotName[9] = "________";

// The hero's contact record: the surface it stands on or clings to, and last frame's.
struct PlayerContact {
    Addr32 surface;
    Addr32 previousSurface;
    SVector normal;
    SVector previousNormal;
    SVector point;
};
extern PlayerContact gPlayerContact;
// Counts the eye blink down (frames).
extern int32_t blinkCountdown;
// The word object scripts set during a frame for the camera; the frame clears it.
extern uint32_t playerCameraWord;

// The player's Object, a static record of the 32-bit space (taken at the first call).
Object* playerObject();
int32_t& playerMovementMode(Object* player);
uint32_t& playerStateWord(Object* player);
uint32_t& playerFlagsWord(Object* player);
int32_t* playerVelocity(Object* player);
// The hero's PlayerState: the type data of the player's ObjectDef, null without one.
PlayerState* playerStateOf(const Object* player);
PlayerState* playerState(const GameState* gs);
// The hero's default hit points: its PlayerState's starting hit points; 0 while no hero is set up (his
// set-up raises the hit points to his own).
int32_t playerDefaultHitPoints(const GameState* gs);
// The pending move of the event commands "teleport" and "relocate": dx, dy, dz, heading delta.
void playerSetPendingMove(Object* player, int16_t dx, int16_t dy, int16_t dz, int16_t heading);
void playerPendingMove(const Object* player, int16_t out[4]);

// Forgets the hero of a previous run: a zeroed player Object, contact record, blink and bindings.
void playerRunReset();
// Validates the hero's loaded image (`size` bytes) and makes it the player's ObjectDef.
void playerBindHeroImage(const char* path, Addr32 image, uint32_t size);

void playerLevelSetup();
void playerUpdate(GameState* gs);

using PlayerHandler = void (*)(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
extern const PlayerHandler PlayerModeHandler[kPlayerModes];
extern const PlayerHandler PlayerStateHandler[32];
void playerModeNormal(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerModeWall(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerModeDying(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerModeDeathWait(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerModeWarp(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
// The index of the state handler of a state word: its highest set bit (0 for 0 and 1).
int32_t playerStateIndex(uint32_t state);

void playerUpdateBlink(Object* player, GameState* gs, PlayerState* ps);
void playerSetFaceFrame(Object* player, int32_t frame);
void playerUpdateLipSync(GameState* gs, PlayerState* ps);
void playerUpdateAttachments(Object* player, GameState* gs, PlayerState* ps);
void playerMountHeld(Object* player, PlayerState* ps);
void playerRestoreFaceTexture(Addr32 face, uint16_t a, uint16_t b, uint32_t c);
// The head's face record (the material of the head segment's first polygon when textured), or 0.
Addr32 playerHeadFaceRecord(const PlayerState* ps);
int32_t playerFindSegmentByKind(int32_t kind, const Model* model);
void playerFindTailSegments(PlayerState* ps);
void playerBindNearSlots(PlayerState* ps);
void playerBindLodSlots(PlayerState* ps);
void playerShowTailMeshes(PlayerState* ps);
void playerUpdateMeshSlots(PlayerState* ps);
void playerSelectLevelOfDetail(Object* player, GameState* gs, PlayerState* ps);
void playerApplyLevelPowers(Object* player);
void playerDebugWarpCheckpoint(Object* player, PadState* pad, LevelHeader* level, GameState* gs);

// Transition routines of the state handlers.
void playerCheckExitOrPrize(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerLandOrWalk(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryPush(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTryWallBump(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerCheckEdge(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerTrySlide(Object* player, GameState* gs, PlayerState* ps, PadState* pad);

// Routines whose bodies come with the collision, powers, costume and death work; the update and
// set-up call them where they belong.
void playerCollide(Object* player, GameState* gs);
void playerInteract(GameState* gs);
void playerTryGrabSlider(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStartDeath(Object* player, GameState* gs);
void playerReleaseHeld(Object* player, GameState* gs);
void playerReleaseItems(Object* player, GameState* gs);
Object* spawnFirePower(Object* player, GameState* gs);
Object* spawnIcePower(Object* obj, GameState* gs);
void playerAttachHeld(Object* obj, int32_t segment, GameState* gs);
// Costume change (none: back to the plain hero); 1 when the look changed.
int32_t playerChangeCostume(Object* player, GameState* gs, const char* name);
// Swaps the hero's palette `from` for `to` in the models that exist.
void playerSwapPalette(Object* player, int32_t from, int32_t to);
void helmetResetTextureSet();
void playerApplyCostumeMaterials(Object* player, int32_t which);
void playerBlinkInvulnerable(Object* player, GameState* gs, PlayerState* ps);
void playerSegmentHook(const struct MatrixRecord* viewMatrix, Object* player,
                       struct ProjectedVertex* projected, struct PrimBuffer* primBuffer,
                       struct OrderingTable* orderingTable);

#include "game/player/playercontact.h"
#include "game/player/playermove.h"
#include "game/player/playerservices.h"
