// Small scripted objects of the hub and of any level: the spinning dish, the power television that
// hands out a power bug or marks a checkpoint, the pair of televisions that choose between two levels,
// the rescue angel, the torches and the door they unlock, and the cartoon theme's breakable prop.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Dish: frames per turn from its type data (i32); without it, or 0, 60 units of angle per frame.
inline constexpr int32_t kDishDefaultStep = 60;
int32_t dishStep(const Object* obj);
void dishProcess(Object* obj, GameState* gs);

// Power television.
inline constexpr uint32_t kPowerTvParamBytes = 8;
struct PowerTvParams {
    uint16_t kind;  // 0..4 power bug kind, 5 checkpoint
    uint16_t flags; // 0x1 repeatable
    Addr32 signal;  // the checkpoint's restart Signal
};
inline constexpr uint16_t kPowerTvCheckpoint = 5;
inline constexpr uint16_t kPowerTvRepeatable = 0x1;
inline constexpr int32_t kPowerTvBackward = -1001; // animation rate that runs backwards
inline constexpr int16_t kPowerTvBackwardEnd = 26; // a backwards run ends at this frame
inline constexpr int16_t kPowerTvRearmDelay = 30;
inline constexpr int32_t kPowerBugRow = 34;      // SpawnTable row of the power bug
inline constexpr int16_t kPowerBugOffset = 140;  // units to -x and up
inline constexpr int32_t kCheckpointReach = 256; // the restart point, in front of the television
inline constexpr int32_t kPowerTvHitSound = 2064, kPowerTvDoneSound = 2063, kPowerBugSound = 2056;
inline constexpr int32_t kCheckpointSound = 2070;
enum PowerTvState : int32_t { POWERTV_IDLE = 0, POWERTV_ACTIVATED = 1, POWERTV_USED = 2 };
enum PowerTvFlash : int32_t { FLASH_NONE = 0, FLASH_RISING = 1, FLASH_FALLING = 2 };
struct PowerTvData {
    int32_t kind;
    int32_t flags;
    int32_t state;
    int32_t flashState;
    int32_t first, last; // idle texture frames
    int16_t rate;        // animation rate
    int16_t delay;
    int16_t flashLevel;
};
void powertvSetAnimRange(Object* tv);
void powertvInit(Object* obj, GameState* gs);
void powertvProcess(Object* obj, GameState* gs);
void powertvCollide(Object* obj, GameState* gs);

// Level-choice televisions: the left one (first of the group) loads the train level, the right one
// the prehistoric level.
struct TempTvData {
    int32_t index; // 0 left, 1 right
    int32_t selected;
};
void temptvInit(Object* obj, GameState* gs);
void temptvProcess(Object* obj, GameState* gs);

// Rescue angel: below its trigger height (type data i16, default -4096) the hero is carried back to
// the level start.
inline constexpr int16_t kAngelDefaultTrigger = -4096;
inline constexpr int16_t kAngelHover = 1024;
inline constexpr int32_t kAngelFrames = 90, kAngelSecondFrames = 30;
struct AngelData {
    ScriptWords engine; // state word
    int32_t trigger;
    int32_t stateTimer;
    int32_t secondTimer;
};
void angelInit(Object* obj, GameState* gs);
void angelProcess(Object* obj, GameState* gs);
void angelCollide(Object* obj, GameState* gs);

// Torches and the door they unlock.
enum TorchState : int32_t { LKTORCH_LIT = 0, LKTORCH_NOT_LIT = 1, LKTORCH_PRELIT = 2 };
enum LockDoorState : int32_t { LKDOOR_CLOSED = 0, LKDOOR_OPEN = 1, LKDOOR_OPENING = 3, LKDOOR_PREOPEN = 4 };
inline constexpr int32_t kTorchLookDot = 3900; // the camera looks within about 18 degrees
inline constexpr int32_t kTorchFrames = 30;
inline constexpr int32_t kLockDoorWait = 45;
inline constexpr int32_t kLockDoorStep = 32;
struct LockData {
    int32_t state;
    int32_t entry;
    int32_t stateTimer;
    int32_t startYaw;
};
inline constexpr uint32_t kLockDoorParamBytes = 8;
struct LockDoorParams {
    Addr32 signal;
    int16_t direction; // 0 swings to yaw - 1024, else + 1024
    int16_t torchCount;
    // then torchCount Placement pointers
};
void lktorchInit(Object* obj, GameState* gs);
void lktorchProcess(Object* obj, GameState* gs);
void lkdoorInit(Object* obj, GameState* gs);
void lkdoorProcess(Object* obj, GameState* gs);

// Breakable colour-set prop.
void colorsetInit(Object* obj, GameState* gs);
void colorsetCollide(Object* obj, GameState* gs);

extern const ObjectScript kDishRows[];
extern const ObjectScript kPowerTvRows[];
extern const ObjectScript kTempTvRows[];
extern const ObjectScript kAngelRows[];
extern const ObjectScript kLockRows[];
extern const ObjectScript kColorSetRows[];
