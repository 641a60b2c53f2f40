// The alien walker: it drops in from above onto its placement, patrols along its key track (or walks
// after the hero), attacks him at close range and turns back when it strays too far from home. A strong
// attack of the hero or a robot's shot splits it: struck on the head it lets a head ("ahead___") pop
// off, struck on the body a body ("aliens__") that leaps onto the spot where the hero stands and
// lingers there. The split-off parts run the alien's own operations in states of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"
#include "game/objects/services.h"

struct GameState;

enum AlienState : int32_t {
    ALIEN_PATROL = 0,
    ALIEN_ATTACK = 1,
    ALIEN_DROP = 2,
    ALIEN_LAND = 3,
    ALIEN_SPLIT_BODY = 4, // struck on the body
    ALIEN_SPLIT_HEAD = 5, // struck on the head
    ALIEN_LEAP = 6,       // an "aliens__"
    ALIEN_POP = 7,        // an "ahead___"
    ALIEN_TURN_BACK = 8,
    ALIEN_RETURN = 9,
};

// The type data's eight i16 words.
enum AlienWord : int32_t {
    ALIEN_WALK_SPEED = 0,
    ALIEN_TURN_STEP = 1,
    ALIEN_ATTACK_RANGE = 3,
    ALIEN_DROP_HEIGHT = 4,
    ALIEN_HOME_RANGE = 6,
    ALIEN_LINGER_SECONDS = 7,
    ALIEN_WORDS = 8,
};
inline constexpr uint32_t kAlienTypeDataBytes = 2 * ALIEN_WORDS;

inline constexpr int32_t kAlienHeadRise = 335;   // the head starts this much above the alien
inline constexpr int32_t kAlienLeapFrames = 35;  // the body's leap, in animation frames
inline constexpr int32_t kAlienLeapFollow = 25;  // frames during which the leap follows the hero
inline constexpr int32_t kAlienSnapBelow = 1024, kAlienSnapAbove = 128;
inline constexpr int32_t kAlienSplitStrength = 7; // a hero's contact this strong splits it
inline constexpr uint32_t kAlienDuckStates = 0x1000 | 0x2000;

// Walk result and mode bits beyond the locomotion driver's named ones.
inline constexpr int32_t kAlienWalkHomeEnded = 0x20;
inline constexpr int32_t kAlienModeAttackReturn = 0xc2, kAlienModeWalkHome = 0xe0, kAlienModePatrol = 0xc0;

// Laid around the engine's state word and key cursors (words 9 and 11..13): the key track is walked.
struct AlienData {
    int16_t words[ALIEN_WORDS]; // the type data
    int16_t trackPoint[3];
    TurnSpeed home; // homeSpeed, then the walk's least (walkSpeed / 2 + 1) and greatest (walkSpeed)
    int16_t turnHeading;
    int16_t linger; // frames left for a body
    uint8_t dropped, armed, turned, lastWalk;
    int32_t state;    // word 9
    int32_t subState; // word 10
    uint32_t keys[3]; // words 11..13
    uint32_t split;   // 1 once split
};
static_assert(offsetof(AlienData, state) == 36 && offsetof(AlienData, split) == 56);

void alienInit(Object* obj, GameState* gs);
void alienProcess(Object* obj, GameState* gs);
void alienCollide(Object* obj, GameState* gs);

extern const ObjectScript kAlienRows[];
