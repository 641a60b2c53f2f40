// The pop-up eel and the steam vent, two hazards the sci-fi and prehistoric levels share. The eel hides
// in its hole until the hero comes near, rises, turns to him and bites while he stays near, then sinks
// and hides for a short random pause; an attack kills it. The vent puffs growing clouds of spray along
// its own up axis on a quiet/puff rhythm (or all the time); a cloud that reaches the hero hurts him and
// knocks him back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct FxParticle;
struct FxSystem;
struct GameState;

enum EelState : int32_t { EEL_HIDDEN = 0, EEL_RISING = 2, EEL_BITING = 3, EEL_SINKING = 4 };
enum EelAnim : int32_t { EEL_ANIM_RISE = 0, EEL_ANIM_BITE = 2, EEL_ANIM_SINK = 3 };

inline constexpr uint32_t kEelTypeDataBytes = 12; // the trigger distance is the i32 at offset 8
inline constexpr int32_t kEelMoveFrames = 8;       // frames of a rise or a sink
inline constexpr int32_t kEelStep = 96;            // units it rises or sinks a frame
inline constexpr int32_t kEelTurnStep = 128;
inline constexpr int32_t kEelBiteSoundFrame = 22;
inline constexpr int32_t kEelPauses = 5; // pause of 0 to 4 frames after a sink

struct EelData {
    ScriptWords engine; // state word
    int32_t timer;
    int32_t pause;      // frames before it may rise again
    int32_t riseFrames; // frames of the rise animation's partner (animation 1)
    int32_t distSq;     // horizontal squared distance to the hero this frame
};

// The vent's placement block: six i16 words.
inline constexpr uint32_t kStmventParamsBytes = 12;
inline constexpr int32_t kStmventDefaultQuiet = 60, kStmventDefaultPuff = 60;
inline constexpr int32_t kStmventKnockRestart = 10; // knocked-back puff frames that restart the rhythm
inline constexpr int32_t kStmventHissSound = 2074;
inline constexpr int32_t kStmventHissPitch = -350, kStmventHissVolume = 80, kStmventHissRange = 3000;
inline constexpr int32_t kStmventCloudLife = 20;
inline constexpr int32_t kStmventCloudGrowth = 10; // units each corner moves outward a frame
inline constexpr int32_t kStmventReach2 = 16384;   // 128 units, squared, horizontally
inline constexpr int32_t kStmventReachZ = 128;
inline constexpr int32_t kStmventWobbleStep = 4096;
inline constexpr int32_t kStmventWobbleZ = 49152, kStmventWobbleXY = 40960;

// Laid around the engine's state word and key cursors (words 9 and 11..13), as the area is short.
struct StmventData {
    int32_t quietFrames, puffFrames;
    int32_t flags; // bit 0: continuous
    int32_t counter;
    int32_t period; // quietFrames + puffFrames
    int32_t harmlessModel;
    int32_t knockFrames;
    int32_t velocityXY[2]; // the vent's up axis x 100: x and y
    int32_t state;         // word 9
    int32_t subState;      // word 10
    uint32_t keys[3];      // words 11..13
    int32_t velocityZ;     // and its z
    int32_t wobbleXY, wobbleZ;
    int32_t wobbleXYUp, wobbleZUp;
    uint32_t hiss; // voice handle, 0 when none
};
static_assert(offsetof(StmventData, state) == 36 && offsetof(StmventData, velocityZ) == 56);

void eelInit(Object* obj, GameState* gs);
void eelProcess(Object* obj, GameState* gs);
void eelCollide(Object* obj, GameState* gs);

void stmventInit(Object* obj, GameState* gs);
void stmventProcess(Object* obj, GameState* gs);
void stmventPuff(Object* obj, GameState* gs);
// A cloud's frame: it grows, ages, moves, and hurts a hero it reaches unless it is harmless.
void stmventSprayUpdate(FxParticle* particle, FxSystem* fx);

extern const ObjectScript kEelRows[];
