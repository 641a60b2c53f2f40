// GameState: the one global record of the running game, and LoopState, the main loop's record.
// Fields are in the order the game defines them; the blocks owned by later subsystems (audio
// settings, save image, player and shell words) are filled in by those subsystems.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/core/pad.h"
#include "game/render/geometry.h"

struct LevelHeader;
struct VisibleLeafList;
struct CameraState;
struct Object;
struct ObjectList;
struct ObjectPool;
struct ObjectDef;
struct Placement;
struct PrimBuffer;
struct OrderingTable;
struct RenderLists;
struct MatrixRecord;
struct Model;
struct ModelSegment;
struct ProjectedVertex;

inline constexpr int kMatrixArenaRecords = 300;
inline constexpr int kLevelCount = 30;
// Room for a data directory of 255 characters and the longest name built under it.
inline constexpr int kPathLength = 320;

// stateFlags bits.
enum StateFlags : uint32_t {
    STATE_WIREFRAME = 0x1, // debug view: polygon outlines
    STATE_LONG_STATISTICS = 0x2,
    STATE_STATISTICS = 0x4, // the short statistics lines
    STATE_WORLD_PAUSED = 0x10, // the shell's name of STATE_FREEZE: set while the pause menu is up
    STATE_DEBUG_HOOK = 0x4000,
    STATE_FREE_CAMERA = 0x8,
    STATE_FREEZE = 0x10,
    STATE_FLAT_DEBUG = 0x1000, // debug view: world polygons flat, one grey per leaf
    STATE_FORCE_LEVEL_2 = 0x2000,
    STATE_NORMAL_PLAY = 0x40000, // the debug menu is closed to MENU; the pause is open
    STATE_VOICE_LINE_PENDING = 0x80000,
    STATE_CAMERA_LINES = 0x400000,
    STATE_TRIGGER_DIAGNOSTICS = 0x800000,
    STATE_POSITION_LINE = 0x4000000,
    STATE_ONE_FRAME = 0x8000000, // cleared at the end of every frame
};

// gameFlags bits (per level, 0 at each load).
// One bit may carry two meanings, each under its own name (docs/decisions.md, game shell).
enum GameFlags : uint32_t {
    GAME_LEVEL_CHANGE_PENDING = 0x1,
    GAME_SCRIPTED_SEQUENCE = 0x1, // the same bit as the shell and the end of the game set it
    GAME_RIDE_HOLDS_HERO = 0x1,   // the same bit again: a ride car holds the hero
    GAME_WHITE_FLASH = 0x2,
    GAME_SCRIPTED_INPUT = 0x10,
    GAME_CONTROLS_TAKEN = 0x80, // a script or a hub menu holds the hero's controls
    GAME_NO_WORLD = 0x200,
    GAME_NO_PARTICLES = 0x1000,
    GAME_MUTE_LEVEL_SOUNDS = 0x10000,
};

// cheatFlags bits: the hidden options the button sequences switch.
enum CheatFlags : uint32_t {
    CHEAT_NO_DAMAGE = 0x1,
    CHEAT_LEVEL_SELECT = 0x2, // MENU opens the debug menu at its level-select page
    CHEAT_LEVEL_TIMER = 0x4,
    CHEAT_EVERY_VOICE = 0x8,
    CHEAT_MENU_VOICE = 0x10,
    CHEAT_NO_LIFE_LOST = 0x20,
    CHEAT_BOSS_MODEL = 0x80,
};

enum GameMode : int16_t {
    GAME_MODE_PLAY = 0,
    GAME_MODE_DEBUG_MENU = 4,
    GAME_MODE_PAUSE = 6,
    GAME_MODE_FROZEN = 7,
    GAME_MODE_CREDITS = 9,
};

// The draw hooks each take the primitive buffer and the ordering table and give back the new cursor.
// The two model emitters: one segment projected with the loaded matrix, or a whole model over
// projected vertices; each gives back the new cursor.
using SegmentEmitHook = Addr32 (*)(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                                   OrderingTable* table);
using ProjectedEmitHook = Addr32 (*)(const Model* model, const ProjectedVertex* projected,
                                     PrimBuffer* primBuffer, OrderingTable* table);

// The world renderer: the visible leaves of the world tree; the background renderer: the level's
// background models.
using WorldEmitHook = Addr32 (*)(const VisibleLeafList* list, Addr32 worldTree, const CameraState* camera,
                                 PrimBuffer* primBuffer, OrderingTable* table);
using BackgroundHook = Addr32 (*)(const LevelHeader* level, const CameraState* camera, PrimBuffer* primBuffer,
                                  OrderingTable* table);

struct DrawHooks {
    SegmentEmitHook emitSegmentPolygons;
    ProjectedEmitHook emitProjectedModel;
    WorldEmitHook renderVisibleLeaves;
    BackgroundHook renderBGModels;
};

// Sound, music and voice settings and the CD device state (the audio subsystem's).
struct AudioSettings {
    int32_t cdVolume;      // 0..127
    int32_t sfxVolume;     // sound-effect master volume 0..127
    int32_t voiceVolume;   // 0..127
    uint32_t voiceHandle;  // kept by the game shell
    uint8_t sfxOn;         // the three switches, 0 or 1
    uint8_t musicOn;
    uint8_t voiceOn;
    uint8_t soundAvailable; // 255 after a bank loaded, 0 before and after a failed load
    int32_t cdOpen;         // -1 while the CD device is open, else 0
    int32_t cdTrack;        // the track last started
    uint32_t cdMixerDevice; // the auxiliary device that sets the CD volume; -1 skips it
    // The CD device's open record: notification window, device id (named by its notices), type.
    uint32_t cdCallback;
    uint32_t cdDeviceId;
    uint32_t cdDeviceType;
};

// The save-file image (168 bytes); filled in by the game shell.
struct SaveBuffer {
    uint8_t bytes[168];
};

// Where the hero comes back into the hub: in front of the television it left by; x = y = 0 is none.
struct HubReturn {
    int16_t x, y, z;
    uint16_t yaw;
};

struct GameState {
    uint32_t mirrorDrawing;
    LevelHeader* levelHeader;
    CameraState* camera;
    Object* player;
    uint32_t displayParity;
    uint32_t drawParity;
    ObjectList* objectList;
    ObjectPool* objectPool;
    void* projectedVertices;
    PrimBuffer* primBuffer;
    PadState pads[2];
    PadState rawPads[2];
    PadState scriptPads[2];
    uint32_t stateFlags;
    uint8_t tint[3];
    int16_t transitionCounter;
    int16_t transitionLength;
    int16_t transitionType;
    RenderLists* renderLists;
    uint32_t levelBookkeeping[2]; // cleared at level load
    uint32_t frameBookkeeping;    // cleared by the render each frame
    uint32_t frameCount;          // frames since the level was loaded
    uint32_t levelScriptWord;     // cleared at level load, read by object scripts
    uint32_t levelTime;           // 1/60 s since the level start
    MatrixRecord* matrixArena[2]; // per parity, kMatrixArenaRecords records each
    MatrixRecord* matrixArenaCursor;
    MatrixRecord* matrixArenaEnd;
    uint32_t instancesDrawn;
    int32_t lives;
    int32_t hitPoints;
    uint32_t tierCounters[3];
    uint32_t gameFlags;
    DrawHooks drawHooks;
    char levelImagePath[kPathLength];
    char texturePackPath[kPathLength];
    char soundBankPath[kPathLength];
    char levelBasePath[kPathLength];
    char creditsPath[kPathLength];
    int16_t levelExitRequest; // 0 none, 1 load the level named by the paths, 2 end of the game
    int16_t levelChanged;
    int16_t noBackground;
    int16_t gameMode;
    void* mirrorPlane;
    uint32_t playerLevelWord;
    int32_t fallSpeed;
    int32_t modeIconDelay; // frames the camera's mode icon stays hidden
    int32_t warpCounter;   // warp sequence: counts down (appear) or up (disappear), 0 idle
    int32_t warpLength;    // its start magnitude
    Placement* warpTarget; // null: the sequence acts on the player
    uint8_t glowColour[3]; // colour of objects drawn with the glow bit
    AudioSettings audio;
    SaveBuffer saveBuffer;
    int16_t tallyMode;
    uint8_t redRemoteBits[kLevelCount];
    uint32_t optionFlags;
    uint32_t silverMask;
    uint32_t goldMask;
    uint32_t unlockWord;
    uint8_t currentLevel; // 0xFF none
    uint8_t previousLevel;
    ObjectDef* warpSparkleDef;
    uint32_t warpWord;
    OrderingTable* orderingTable;
    OrderingTable* otherOrderingTable;
    int32_t objectCullDistance;
    int16_t endingRequest;
    int16_t tallyEndingWord;
    uint32_t respawnWords[3];
    int32_t hintIndex;
    uint32_t bytesUsedWord;
    uint8_t demoMode;
    uint32_t levelTimer; // ticks of 1/30 s
    uint32_t cheatFlags;
    uint16_t levelProgress[kLevelCount][3];
    int16_t cameraDistance;
    uint32_t savedCameraStyle;
    // The per-parity sets the frame draws into: the primitive buffers (per level) and the ordering
    // tables (static, taken at boot).
    PrimBuffer* primBuffers[2];
    OrderingTable* orderingTables[2];
    // The hero's debug start position (used while stateFlags has 0x8000) and its checkpoint-warp index.
    SVector debugStartPosition;
    int32_t checkpointIndex;
    // The red remote last taken at an end television (its bit number in the level's byte); the
    // secret-level word the tally reads and the copy it keeps when the level is left.
    uint16_t lastRedRemote;
    uint32_t secretLevelWord;
    uint32_t secretLevelSaved;
    HubReturn hubReturn;
};

// Main-loop states.
enum LoopStates : int32_t {
    LOOP_BOOT = 1,
    LOOP_PLAY = 2,
    LOOP_LOAD_LEVEL = 3,
    LOOP_PLAY_MOVIE = 6,
    LOOP_LEAVE_3D = 8,
    LOOP_RETURN_3D = 9,
};

struct LoopState {
    int32_t state;
    int32_t previousState;
    int32_t movieIndex;
    int32_t quit;
};

// The global records and the pointer through which the game reaches GameState.
extern GameState* gGameState;
extern LoopState gLoopState;

// Zeroes both records and the player's, and points gGameState at the one GameState (tests and
// start-up).
void gameStateReset();
