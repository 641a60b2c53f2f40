// The hero's temporary powers and the objects that carry them: the fire and ice powers held at a
// segment for a countdown, the charge trail whose closed loop burns or freezes what it encloses (the
// span table of ground cells), the ice cube of a frozen object, the power bug that becomes a shield,
// the tail puff, and the diving helmet's air meter.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/render/geometry.h"
#include "platform/sys/addr32.h"

struct GameState;
struct Object;
struct ObjectDef;
struct ObjectScript;
struct PlayerState;

// The SpawnTable row of that name's ObjectDef in this level, or null.
ObjectDef* spawnRowDef(const char* name);

inline constexpr int16_t kPowerFrames = 1350;
inline constexpr int16_t kBeepPeriodAtPickUp = 7680; // 8.8: a beep every 30 frames
inline constexpr int32_t kFreezeFrames = 150;

// Span table: 20 rows of 128 x 128 ground cells (cell = coordinate >> 7), each covering xMin..xMax.
struct IceSpan {
    int16_t used, xMin, xMax, row;
};
inline constexpr int kIceSpans = 20;
extern IceSpan IceSpanTable[kIceSpans];
IceSpan* iceSpanAlloc();
void iceSpanClear();
IceSpan* iceSpanFindRow(int32_t row);
bool iceSpanContains(const SVector& point);
void iceSpanAdd(int32_t xCell, int32_t row);
void iceSpanShatter();

// The charge record in a power object's script area (four words): the effect ObjectDef, the charge
// (0..120), the trail point count (0..60), the charging and whip-in-place flags and the two model
// indexes of the trail shards.
struct PowerCharge {
    uint32_t* words;
    Addr32& effect() { return words[0]; }
    int16_t charge() const { return int16_t(words[1]); }
    int16_t count() const { return int16_t(words[1] >> 16); }
    bool charging() const { return words[2] & 0xFFFF; }
    bool whipInPlace() const { return words[2] >> 16; }
    uint8_t modelA() const { return uint8_t(words[3]); }
    uint8_t modelB() const { return uint8_t(words[3] >> 8); }
    void setCharge(int32_t v) { words[1] = (words[1] & 0xFFFF0000u) | uint16_t(v); }
    void setCount(int32_t v) { words[1] = (words[1] & 0xFFFFu) | uint32_t(uint16_t(v)) << 16; }
    void setCharging(bool v) { words[2] = (words[2] & 0xFFFF0000u) | uint32_t(v); }
    void setWhipInPlace(bool v) { words[2] = (words[2] & 0xFFFFu) | uint32_t(v) << 16; }
    void setModels(uint8_t a, uint8_t b) { words[3] = uint32_t(a) | uint32_t(b) << 8; }
};
inline constexpr int kFireChargeWord = 0;
inline constexpr int kIceChargeWord = 8;
PowerCharge powerChargeOf(Object* power);
inline constexpr int kTrailPoints = 60;
inline constexpr int kChargeFull = 120;

// Giving and dropping.
Object* spawnFirePower(Object* player, GameState* gs);
Object* spawnIcePower(Object* obj, GameState* gs);
// The debug menu's gift: a fire power unless one is held.
void playerGiveFirePower();
void callPlayerGiveFirePower();
void playerAttachHeld(Object* obj, int32_t segment, GameState* gs);
void playerDetachHeld(Object* obj, GameState* gs);
void releaseFirePower(PlayerState* ps, Object* power, GameState* gs);
void releaseIcePower(PlayerState* ps, Object* power, GameState* gs);
void releaseChargePower(Object* power, GameState* gs);

// Charge and release.
void playerPowerUpdate(Object* power, PowerCharge charge, GameState* gs);
void playerPowerTrailPoint(PowerCharge charge, GameState* gs);
bool playerTrailClosed(PowerCharge charge, GameState* gs);
bool playerPowerTrailFill(PowerCharge charge, GameState* gs);
// The trail points (i16 x, y, z each) of the hero's trail buffer, null without one.
int16_t* playerTrailPoints(GameState* gs);
void iceRelease(Object* power, PowerCharge charge, GameState* gs);
void fireRelease(Object* power, PowerCharge charge, GameState* gs);
Object* freezeObject(Object* obj, int32_t frames, GameState* gs);
void objectModelExtents(const Object* obj, SVector* min, SVector* max);
void playerDrawTrail(int32_t count, GameState* gs);
void spawnPowerEffect(Object* power, GameState* gs);
Object* spawnColfire(Object* power, const SVector& point, GameState* gs);

// A power bug's mode (its script word kPowerBugModeWord): sitting, on its track, let go, the shield.
inline constexpr int kPowerBugModeWord = 1;
enum BugMode : int32_t { BUG_SIT = 1, BUG_TRACK = 2, BUG_RELEASED = 3, BUG_SHIELD = 4 };
// The shield: a hit spends it (the power bug is let go); true when one was held.
bool playerSpendShield(Object* player, GameState* gs);
void powerbugSetKind(Object* obj, int32_t kind);

// Air meter.
void airAddPercent(int32_t percent);
void airAddFrames(int32_t frames);
int32_t airFramesLeft();
void helmetSetTexture(int32_t stage, int32_t frame);
void helmetStartTextureSet(int32_t stage);
void airMeterDraw(GameState* gs);

// The operations of the power objects' registry rows.
void helmetInit(Object* obj, GameState* gs);
void helmetProcess(Object* obj, GameState* gs);
void fpowerProcess(Object* obj, GameState* gs);
void colfireProcess(Object* obj, GameState* gs);
void iceProcess(Object* obj, GameState* gs);
void icecubeProcess(Object* obj, GameState* gs);
void icecubeCollide(Object* obj, GameState* gs);
// The object an ice cube holds (null when none, or not an ice cube's record).
Object* icecubeHeldObject(const Object* cube);
void powerbugInit(Object* obj, GameState* gs);
void powerbugProcess(Object* obj, GameState* gs);
void powerbugCollide(Object* obj, GameState* gs);
void tailpufInit(Object* obj, GameState* gs);
void tailpufProcess(Object* obj, GameState* gs);
// Their rows, ended by an all-zero row, for the game's registry to take in.
extern const ObjectScript PlayerPowerScripts[];

// The AirMeter type data of "helmet__" (bytes): per stage s (0..2) at 8 s: i16 seconds, i16 frames
// per texture step, i16 breath pitch, u8 breath interval, u8 jitter; then the running words and the
// texture words per stage and frame.
namespace air {
inline constexpr uint32_t kStageBytes = 8;
inline constexpr uint32_t kSeconds = 0;
inline constexpr uint32_t kStep = 2;
inline constexpr uint32_t kPitch = 4;
inline constexpr uint32_t kInterval = 6;
inline constexpr uint32_t kJitter = 7;
inline constexpr uint32_t kStage = 24;
inline constexpr uint32_t kFrame = 26;
inline constexpr uint32_t kStepLeft = 28;
inline constexpr uint32_t kFramesLeft = 30;
inline constexpr uint32_t kBreath = 32;
inline constexpr uint32_t kTextures = 36;
inline constexpr uint32_t kBytes = kTextures + 9 * 4;
inline constexpr int16_t kOutOfAir = 3;
} // namespace air
