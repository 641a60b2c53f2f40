// The air-stealer: a creature that perches on a floor or ceiling, swings off its perch in a vertical
// loop when the hero comes near, circles him at head height, leaps onto his head and drains his air
// meter until tail whips shake it off or a robot's shot knocks it away. Each strike releases a bubble
// of air; its last strike kills it. When the hero leaves (or shelters in an air pod) it flies home and
// loops back onto its perch. Members of one placement group leap one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"

struct GameState;

// Words of the type data (signed 16-bit; words 8 and 9 are not read).
enum MylotWord : int32_t {
    MYLOT_ARM = 0,
    MYLOT_SIGHT = 1,
    MYLOT_LEAP_RANGE = 2,
    MYLOT_LEASH = 3,
    MYLOT_CLIMB_PITCH = 4,
    MYLOT_SPEED = 5,
    MYLOT_MIN_SPEED = 6,
    MYLOT_RETURN_SPEED = 7,
    MYLOT_BUBBLE_AIR = 10,
    MYLOT_SHAKE_COUNT = 11,
    MYLOT_SHAKE_SECONDS = 12,
    MYLOT_HIT_POINTS = 13,
    MYLOT_CLING_HEIGHT = 14,
    MYLOT_CLING_RADIUS = 15,
};
inline constexpr uint32_t kMylotTypeDataBytes = 32;

enum MylotState : int32_t {
    MYLOT_PERCHED = 0,
    MYLOT_CEILING_S_BEND = 1,
    MYLOT_CEILING_HALF_LOOP = 2,
    MYLOT_WALL_TAKE_OFF = 3,
    MYLOT_FLOOR_HALF_LOOP = 4,
    MYLOT_FLOOR_S_BEND = 5,
    MYLOT_PITCH_OVER = 6,
    MYLOT_PITCH_OVER_OTHER = 7,
    MYLOT_CIRCLE_FIRST = 8,
    MYLOT_CIRCLE_SECOND = 9,
    MYLOT_FLY_HOME = 10,
    MYLOT_LEAP = 11,
    MYLOT_CLING = 12,
    MYLOT_THROWN_OFF = 13,
    MYLOT_RECOVER = 14,
    MYLOT_LAND_FLOOR = 15,
    MYLOT_LAND_CEILING = 16,
    MYLOT_LAND_WALL = 17,
    MYLOT_LEVEL_OUT = 18,
    MYLOT_PUSHED = 19,
    MYLOT_STRUCK = 20,
    MYLOT_BACK_OFF = 21,
    MYLOT_WIDE_FIRST = 22,
    MYLOT_WIDE_SECOND = 23,
    MYLOT_KNOCKED_FIRST = 24,
    MYLOT_KNOCKED_SECOND = 25,
};
enum MylotPerch : int16_t { MYLOT_FLOOR = 1, MYLOT_WALL = 2, MYLOT_CEILING = 3 };
// Animations; rest, flight and attack run take their second set (2, 1, 0) with one hit point left.
enum MylotAnim : int32_t {
    MYLOT_ANIM_ATTACK2 = 0,
    MYLOT_ANIM_FLIGHT2 = 1,
    MYLOT_ANIM_REST2 = 2,
    MYLOT_ANIM_LEAP = 3,
    MYLOT_ANIM_CLING = 4,
    MYLOT_ANIM_STRUCK = 5,
    MYLOT_ANIM_ATTACK = 6,
    MYLOT_ANIM_FLIGHT = 7,
    MYLOT_ANIM_REST = 8,
};
inline constexpr int32_t kMylotLeapFrames = 25; // the leap closes the gap over 25 - frame frames
inline constexpr int32_t kMylotDrainFrames = 3;  // one percent of air every fourth frame

// Laid around the engine's state word and key cursors (words 9 and 11..13).
struct MylotData {
    int16_t steer, drainCount, shakeTimer, heading, counter, hand, homeYaw, perchKind;
    int16_t pushed, hits, strikeHeading, spare;
    int32_t lastAir; // air frames left at the previous frame
    uint8_t unused[8];
    int32_t state;    // word 9
    int32_t subState; // word 10
    uint32_t keys[3]; // words 11..13
    int16_t pivot[3];
    int16_t home[3];
};
static_assert(offsetof(MylotData, state) == 36 && offsetof(MylotData, pivot) == 56);

void mylotInit(Object* obj, GameState* gs);
void mylotProcess(Object* obj, GameState* gs);
void mylotCollide(Object* obj, GameState* gs);

extern const ObjectScript kMylotRows[];
