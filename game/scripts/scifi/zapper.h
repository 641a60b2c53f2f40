// The zapper: two posts placed as one group rise out of the floor when the hero walks into the box
// they span, and the first sends flashes and electric arcs to the second on a fixed rhythm. Posts and
// arcs throw the hero back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;

// SpawnTable rows of the flash and the arc.
inline constexpr int32_t kZapFlashRow = 21, kZapArcRow = 22;

// The ten timing words (type data defaults, each overridable by the group's block).
enum ZapTiming : int32_t {
    ZAP_TIME = 0,
    ZAP_REST = 1,
    ZAP_FIRST_DELAY = 2,
    ZAP_RISE_SPEED = 3,
    ZAP_SPIN_SPEED = 4,
    ZAP_RISE_HEIGHT = 5,
    ZAP_BOX_MARGIN = 6,
    ZAP_KNOCK_SPEED = 7,
    ZAP_ARC_SPEED = 8,
    ZAP_ARC_GAP = 9,
    ZAP_TIMINGS = 10,
};
inline constexpr uint32_t kZapperTypeDataBytes = 2 * ZAP_TIMINGS;
// The group's parameter block: u16 flags, u16 override mask, then one i16 per set mask bit.
inline constexpr uint32_t kZapperParamsHead = 4;

enum ZapFlag : uint16_t {
    ZAP_SINK_ON_LEAVE = 0x1,
    ZAP_HIDDEN = 0x2,
    ZAP_CONTINUOUS = 0x4, // start raised, zap without rests or box test
    ZAP_ALWAYS_SPIN = 0x8,
    ZAP_INERT = 0x10,
};
enum ZapState : int32_t {
    ZAP_DORMANT = 0,
    ZAP_RISING = 1,
    ZAP_ARMED = 2,
    ZAP_ZAPPING = 3,
    ZAP_RESTING = 4,
    ZAP_IDLE_UP = 5,
    ZAP_SINKING = 6,
};
inline constexpr int16_t kZapInvulnerableFrames = 60;

// Laid around the engine's state word and key cursors (words 9 and 11..13).
struct ZapPostData {
    uint16_t flags;
    int16_t box[6]; // min x, y, z, max x, y, z
    int16_t timer;
    int16_t flashHalf; // half the life of the last flash
    int16_t rearm;
    uint8_t spare[16];
    int32_t state;    // word 9
    int32_t subState; // word 10
    uint32_t keys[3]; // words 11..13
    int16_t timing[ZAP_TIMINGS];
};
static_assert(offsetof(ZapPostData, state) == 36 && offsetof(ZapPostData, timing) == 56);

struct ZapflshData {
    int16_t age, life;
    ObjectRef first, second;
};

// Laid around words 9..13 as well.
struct ZapelecData {
    int16_t age, continuous, life, arcSpeed, knockSpeed, done;
    int16_t box[6];
    uint8_t spare[12];
    int32_t state;
    int32_t subState;
    uint32_t keys[3];
    ObjectRef first, second, target;
};
static_assert(offsetof(ZapelecData, state) == 36 && offsetof(ZapelecData, first) == 56);

// 1 when the player's position lies inside the box (bounds included).
int32_t zapperPlayerInBox(const Object* player, const int16_t box[6]);
// Throws the hero back from his facing at `speed`, unless he is invulnerable.
void zapperShock(Object* source, GameState* gs, int32_t speed);

void zapperInit(Object* obj, GameState* gs);
void zapperProcess(Object* obj, GameState* gs);
void zapperCollide(Object* obj, GameState* gs);
void zapflshInit(Object* obj, GameState* gs);
void zapflshProcess(Object* obj, GameState* gs);
void zapelecInit(Object* obj, GameState* gs);
void zapelecProcess(Object* obj, GameState* gs);
void zapelecCollide(Object* obj, GameState* gs);

extern const ObjectScript kZapperRows[];
