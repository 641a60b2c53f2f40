// The triceratops: it grazes near its placement, turning and idling at random; a hero within notice
// makes it face him, lower its head and charge. A horn hit hurts the hero and throws him; the hero's
// attack stuns it (it spins, staggers and faces him again) and a second stun kills it; a rolling boulder
// kills it at once.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

enum TricerWord : int32_t {
    TRICER_TURN = 0,
    TRICER_TOP_SPEED = 2,
    TRICER_STEP = 6,
    TRICER_NOTICE = 9,
    TRICER_CONE = 10,
    TRICER_BRAKE = 11,
    TRICER_WEIGHT_TURN = 12,
    TRICER_WEIGHT_STAND = 13,
    TRICER_WEIGHT_IDLE = 14,
    TRICER_THROW = 15,
    TRICER_SPIN = 17,
    TRICER_REACH = 18,
    TRICER_HEAD_ID = 19,
    TRICER_HEAD_LENGTH = 20,
    TRICER_HEAD_SEQUENCE = 21,
};
// The type data up to the head sequence; the sequence itself holds at least 10 values (the head-down
// part) and at least word 20 of them.
inline constexpr uint32_t kTricerTypeDataBytes = 42;
inline constexpr int32_t kTricerHeadDown = 10;

enum TricerState : int32_t { TRICER_FACE = 0, TRICER_GRAZE = 1, TRICER_REACT = 4, TRICER_STOP = 6, TRICER_CHARGE = 14 };
enum TricerSub : int32_t {
    TSUB_FACING = 0,
    TSUB_WALK = 1,
    TSUB_STAND = 2,
    TSUB_IDLE = 3,
    TSUB_TURN = 5,
    TSUB_STUNNED = 6,
    TSUB_DAZED = 8,
    TSUB_RANDOM_TURN = 10,
    TSUB_HORN_HIT = 11,
    TSUB_HEAD_DOWN = 12,
    TSUB_DYING = 13,
    TSUB_CHARGING = 14,
};
enum TricerAnim : int32_t {
    TRICER_FACE_ANIM = 0,
    TRICER_RUN = 1,
    TRICER_HEAD_DOWN_ANIM = 2,
    TRICER_IDLE_ANIM = 3,
    TRICER_DEATH = 4,
    TRICER_TURN_ANIM = 5,
    TRICER_SKID = 6,
    TRICER_SPIN_END = 7,
    TRICER_DAZED_ANIM = 8,
};
enum TricerMoveFlags : uint16_t { TRICER_PUSHED = 0x2, TRICER_STOPPED = 0x4, TRICER_STUNNED_ONCE = 0x10 };
inline constexpr int32_t kTricerFaceSound = 2334, kTricerSnortSound = 2330, kTricerStunSound = 2058;
inline constexpr int32_t kTricerDeathSound = 2332, kTricerHornSound = 2310, kTricerTossSound = 2061;

struct TricerData {
    ScriptWords engine; // state, subState; keys[0..1] reset at init
    int32_t speed;
    PointEntry head[2]; // the head entry and the table's end
    int16_t turnOffset;
    int16_t headIndex; // also the spin counter while stunned
    int16_t turnBase;
    uint16_t moveFlags;
};

void tricerInit(Object* obj, GameState* gs);
void tricerProcess(Object* obj, GameState* gs);
void tricerCollide(Object* obj, GameState* gs);

extern const ObjectScript kTricerRows[];
