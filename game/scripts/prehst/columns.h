// Three prehistoric props: the seesaw columns (two columns of one pair: the one the hero stands on
// sinks while its partner rises, and both go back to rest when he steps off), the launcher flower
// (bounces a hero standing on it, throws one who lands with a bounce or holds JUMP high into the air)
// and the breakable bone (breaks under the hero's attack).
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Seesaw column: the height is the third scale word (4.12), kept within these bounds.
inline constexpr int32_t kColumnLowest = 512, kColumnHighest = 4096;
inline constexpr int32_t kColumnPush = 32, kColumnTopSpeed = 48, kColumnReturn = 32;
enum ColumnState : int32_t {
    COLUMN_AT_REST = 0,
    COLUMN_RETURNING = 3,
    COLUMN_COASTING = 4,
    COLUMN_PUSHED_UP = 5,
    COLUMN_PUSHED_DOWN = 6,
};
struct TtplatData {
    ScriptWords engine; // state: ColumnState; subState: blocked (1: the height may not change)
    int32_t heightSpeed;
    int32_t heightAccel;
    int32_t restHeight; // 4.12, from the parameter block
};

// Launcher flower: a launch row of the type data.
struct FlowerLaunch {
    int16_t liftStart, launchSpeed, liftFrames, liftDecrement;
};
namespace zviol {
inline constexpr uint32_t kFlag = 0;  // u8: not 0 sets the object's flags2 bit 0x8
inline constexpr uint32_t kHop = 4;   // FlowerLaunch, row 0
inline constexpr uint32_t kLaunch = 12; // FlowerLaunch, row 1
inline constexpr uint32_t kBytes = 20;
} // namespace zviol
inline constexpr int32_t kFlowerBounceAnim = 49; // the hero's animation while bouncing on it
inline constexpr int32_t kFlowerBounceSound = 2054, kFlowerLaunchSound = 2308;
inline constexpr uint32_t kHeroSkipsBounce = 0x40000;  // hero Object flag: no launch by held JUMP
inline constexpr uint32_t kHeroOnFlower = 0x40000000;  // hero's flags word: stood on a flower
struct ZvioletData {
    ScriptWords engine;
    uint8_t touched, touchedBefore, bounceFrame, row, pending, pad;
    int16_t liftLeft;
    FlowerLaunch rows[2];
};

void ttplatInit(Object* obj, GameState* gs);
void ttplatProcess(Object* obj, GameState* gs);
void ttplatCollide(Object* obj, GameState* gs);
void zvioletInit(Object* obj, GameState* gs);
void zvioletProcess(Object* obj, GameState* gs);
void zvioletCollide(Object* obj, GameState* gs);
void brkboneInit(Object* obj, GameState* gs);
void brkboneProcess(Object* obj, GameState* gs);
void brkboneCollide(Object* obj, GameState* gs);

extern const ObjectScript kColumnRows[];
