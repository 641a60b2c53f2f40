// The pterodactyl: a flyer that circles its placement until the hero comes near and lies ahead, banks
// into a dive, chases the hero at the height of his upper body and swoops. A swoop that reaches the hero
// hurts him and flies off, or latches onto his back until tail whips shake it off. Whips knock it back;
// its last hit kills it. Pterodactyls placed as one group take turns: while one swoops or rides the
// hero, the others circle aside.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Words of the type data (signed 16-bit).
enum PteraWord : int32_t {
    PTERA_RADIUS = 0,
    PTERA_ATTENTION = 1,
    PTERA_SWOOP_RANGE = 2,
    PTERA_LEASH = 3,
    PTERA_BANK = 4,
    PTERA_BASE_SPEED = 5,
    PTERA_MIN_SPEED = 6,
    PTERA_CRUISE = 7,
    PTERA_BUBBLE_VALUE = 10,
    PTERA_WHIPS = 11,
    PTERA_WHIP_WINDOW = 12,
    PTERA_HITS = 13,
    PTERA_FLY_OFF = 14,
    PTERA_HURTS = 16,
    PTERA_SWOOP_STEP = 17,
    PTERA_SWOOP_RISE = 18,
    PTERA_GRAB_REACH = 19,
    PTERA_DODGE_RANGE = 21,
    PTERA_SWOOP_FRAMES = 22,
};
inline constexpr uint32_t kPteraTypeDataBytes = 46;

enum PteraState : int32_t {
    PTERA_CIRCLING = 0,
    PTERA_START = 1,
    PTERA_DIVE_LEFT = 7,
    PTERA_DIVE_RIGHT = 8,
    PTERA_CHASE_LEFT = 9,
    PTERA_CHASE_RIGHT = 10,
    PTERA_RETURN = 11,
    PTERA_SWOOP = 12,
    PTERA_LATCHED = 13,
    PTERA_SHAKEN_OFF = 14,
    PTERA_RECOVER = 15,
    PTERA_LEVEL_OUT = 19,
    PTERA_BOUNCED = 20,
    PTERA_KNOCKED = 21,
    PTERA_LET_GO = 22,
    PTERA_ASIDE_LEFT = 23,
    PTERA_ASIDE_RIGHT = 24,
    PTERA_DODGE_LEFT = 25,
    PTERA_DODGE_RIGHT = 26,
    PTERA_DYING = 27,
};
enum PteraAnim : int32_t { PTERA_FLY = 0, PTERA_SWOOP_ANIM = 1, PTERA_RIDE = 2, PTERA_KNOCK = 3, PTERA_DEATH = 4 };
inline constexpr int32_t kPteraSound = 2328;
inline constexpr uint32_t kPteraStopsPursuit = 0x4; // GameState gameFlags bit: every pursuit is given up

struct PteraData {
    ScriptWords engine; // state: PteraState
    int16_t home[3];
    int16_t pitch;
    int16_t whipFrames;
    int16_t heading;
    int16_t step;
    int16_t side;
    int16_t hits;
    int16_t knockAngle;
    int16_t terrainFrames;
};

void pteraInit(Object* obj, GameState* gs);
void pteraProcess(Object* obj, GameState* gs);
void pteraCollide(Object* obj, GameState* gs);
// The terrain query's contact: a terrain face pushes the flyer out.
void pteraFxCallback(Object* obj, GameState* gs);

extern const ObjectScript kPteraRows[];
