// The smaller inhabitants of the cartoon theme: the mushroom that wiggles when the hero comes near and
// drops collectables when hit, the prop that plays an animation once on request and runs a signal when
// hit, and the rolling ball that follows its parent's key track.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kCharsRows[];

// ---- Biting flower --------------------------------------------------------------------------------------

// Parameter block (DaisyParams): u32 aim mode (1: aim limited to an arc), i16 arc start, i16 arc end
// (bearings). Type data (DaisyTypeData): i16 notice radius, i16 bite radius.
namespace daisyp {
inline constexpr uint32_t kAimMode = 0, kArcStart = 4, kArcEnd = 6, kBytes = 8;
} // namespace daisyp
namespace daisyt {
inline constexpr uint32_t kNotice = 0, kBite = 2, kBytes = 4;
} // namespace daisyt
struct DaisyBlock {
    uint32_t aimMode = 1;
    int16_t arcStart = 0, arcEnd = 4096;
};
inline constexpr int16_t kDaisyNotice = 2500, kDaisyBite = 2000, kDaisyWatchReach = 1000;
inline constexpr int32_t kDaisyTurn = 128, kDaisyCooldown = 60, kDaisyHitShrink = 224, kDaisySmallest = 512;
inline constexpr int32_t kDaisyBiteRadius = 300, kDaisyShock = 20;
inline constexpr int32_t kDaisyDizzySound = 2316, kDaisyRecoverSound = 2309;
inline constexpr uint32_t kDaisyHitFlag2 = 0x200;
// The head sphere: the collision sphere of the current model whose number byte is 1.
inline constexpr uint8_t kDaisyHeadNumber = 1;
enum DaisyState : int16_t {
    DAISY_IDLE = 0,
    DAISY_WAKING = 1,
    DAISY_AFTER_BITE = 3,
    DAISY_WATCHING = 4,
    DAISY_IDLE2 = 5,
    DAISY_BITE = 6,
    DAISY_HIT = 7,
    DAISY_DIZZY = 8,
    DAISY_RECOVER = 9,
};
struct DaisyData {
    int16_t state, entry;
    int16_t cooldown;
    int16_t far;
    Addr32 head; // the head sphere's centre (i16 x, y, z, u16 radius, u32 radius squared); 0: none
    int16_t repeat;
    int16_t loops;
    int16_t recover;
    int16_t pad;
    Addr32 puffDef, funfxDef;
};
// The bearing the flower turns to: the bearing to the hero (0..4095) kept to the block's arc.
int32_t daisyAimBearing(int32_t bearing, const DaisyBlock& b);
void daisyInit(Object* obj, GameState* gs);
void daisyProcess(Object* obj, GameState* gs);
void daisyCollide(Object* obj, GameState* gs);

// ---- Mushroom ------------------------------------------------------------------------------------------

// Type data (FunguyTypeData, i32 words): radius squared, hit rules, idle count and list, reaction count
// and list (4-byte entries, byte 0 the animation), hit animation, drop point count and list
// (FunguyDropPoint), minimum and maximum wait, drop allowance.
namespace funguyt {
inline constexpr uint32_t kRadius2 = 0, kRules = 4, kIdleCount = 8, kIdleList = 12, kReactionCount = 16,
                          kReactionList = 20, kHitAnim = 24, kDropCount = 28, kDropList = 32, kMinWait = 36,
                          kMaxWait = 40, kDrops = 44, kBytes = 48;
inline constexpr uint32_t kEntryBytes = 4;
} // namespace funguyt
// A drop point: u32 the hit animation's frame (-1: its end), i16 offset x, y, z (the drop's velocity in
// the segment's frame), i16 segment index.
namespace funguyd {
inline constexpr uint32_t kFrame = 0, kOffset = 4, kSegment = 10, kBytes = 12;
} // namespace funguyd
inline constexpr uint32_t kFunguyRuleAttack = 0x1, kFunguyRuleBounce = 0x2;
inline constexpr uint32_t kFunguyHitFlag2 = 0x200;
inline constexpr int32_t kFunguyDropFall = -5;
// The record a type without type data uses: 640 units, both hit rules, idle animation 0, reaction 1,
// hit animation 2, one drop at the hit's end thrown straight up, waits 90..180, three drops.
inline constexpr int32_t kFunguyDefaultRadius2 = 409600, kFunguyDefaultMinWait = 90, kFunguyDefaultMaxWait = 180;
inline constexpr int32_t kFunguyDefaultDrops = 3, kFunguyDefaultDropRise = 30;

enum FunguyState : int32_t { FUNGUY_IDLE = 0, FUNGUY_REACTING = 1, FUNGUY_HIT = 2 };
struct FunguyData {
    Addr32 record; // its type data; 0: the default record
    int32_t idleIndex;
    int32_t reactionIndex;
    int32_t state;
    int32_t wait;
    int32_t dropsLeft;
};

void funguyInit(Object* obj, GameState* gs);
void funguyProcess(Object* obj, GameState* gs);
void funguyCollide(Object* obj, GameState* gs);
// The wait after a reaction: the minimum plus a draw below the spread (the minimum when the maximum
// is not above it).
int32_t funguyWait(int32_t minimum, int32_t maximum);

// ---- Prop on request ----------------------------------------------------------------------------------

// Parameter block (DoeboyParams): u32 the Signal a hit runs (0: none), u32 cool-down frames.
namespace doeboyp {
inline constexpr uint32_t kSignal = 0, kCooldown = 4, kBytes = 8;
} // namespace doeboyp
// The animation request lies in the Placement's word at 24: u16 use (non-zero: play the animation
// named), u16 animation; a zero word is no request.
inline constexpr uint32_t kDoeboyRequest = 24;
inline constexpr uint32_t kDoeboyStartFlag = 0x2000000; // the object's flag that also starts it
enum DoeboyState : int32_t { DOEBOY_WAITING = 0, DOEBOY_PLAYING = 1 };
struct DoeboyData {
    int32_t state;
    int32_t cooldown;
};
void doeboyInit(Object* obj, GameState* gs);
void doeboyProcess(Object* obj, GameState* gs);
void doeboyCollide(Object* obj, GameState* gs);
// Writes the request into the prop's Placement (what a level signal or another script would do).
void doeboyRequest(Placement* placement, uint16_t use, uint16_t animation);

// ---- Rolling ball --------------------------------------------------------------------------------------

inline constexpr int32_t kBowlingKeepAliveFrames = 80;
struct BowlingData {
    KeyCursor position, rotation;
    Addr32 keySet; // the parent Placement's
    int32_t age;
    ObjectRef parent;
};
void bowlingInit(Object* obj, GameState* gs);
void bowlingProcess(Object* obj, GameState* gs);
void bowlingCollide(Object* obj, GameState* gs);
