// PlayerState: the hero's tuning values and runtime words, stored as the type data of the hero's
// ObjectDef in its model file "\vuz.dfx". The offsets are part of that file's format (docs/formats.md);
// the runtime words are zero in the file and kept across levels in the loaded image.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct ObjectDef;

inline constexpr uint32_t kPlayerStateBytes = 432;

namespace pst {
inline constexpr uint32_t kLookPose = 0;         // ptr: PlayerLookPose list
inline constexpr uint32_t kGravity = 6;          // i16
inline constexpr uint32_t kGravityJumpHeld = 8;  // i16
inline constexpr uint32_t kTerminalSpeed = 10;   // i16
inline constexpr uint32_t kGravityDuckJump = 12; // i16
inline constexpr uint32_t kReboundFactor = 14;   // i16 4.12
inline constexpr uint32_t kLateJumpFrames = 16;  // i16
inline constexpr uint32_t kKnockSpeed = 18;      // i16 (the knock-back of a hurting face)
inline constexpr uint32_t kDuckJumpFactor = 20;  // i16 4.12
inline constexpr uint32_t kSlopePushLength = 22; // i16: length of the slide state's slope push
inline constexpr uint32_t kGravityLaunch = 24;   // i16
inline constexpr uint32_t kStartHitPoints = 26;  // i16
inline constexpr uint32_t kHoldLaunch = 28;      // i16: non-zero, a bounce pad holds the hero (ours)
inline constexpr uint32_t kBrakeStep = 30;       // i16
inline constexpr uint32_t kSpeedLimit = 32;      // i16
inline constexpr uint32_t kSpeedSteps = 34;      // i16: entries of the three speed tables
inline constexpr uint32_t kSpeedParamA = 36;     // i16
inline constexpr uint32_t kSpeedParamB = 38;     // i16
inline constexpr uint32_t kStopSpeedIndex = 40;  // i16
inline constexpr uint32_t kJumpSpeedIndex = 42;  // i16
inline constexpr uint32_t kSpeedTable = 48;      // ptr: i16[speed steps]
inline constexpr uint32_t kJumpTable = 52;       // ptr: i16[speed steps]
inline constexpr uint32_t kThresholdTable = 56;  // ptr: i16[speed steps], frames per speed step
inline constexpr uint32_t kAnimRates = 60;       // ptr: i16 per animation
inline constexpr uint32_t kEyeStrings = 64;      // ptr: string pointer per animation (0 none)
inline constexpr uint32_t kAttachLists = 68;     // ptr: attachment list pointer per animation (0 none)
inline constexpr uint32_t kAttachSlots = 72;     // PlayerAttachSlot[3], 12 bytes each
inline constexpr uint32_t kIdleWeights = 108;    // ptr
inline constexpr uint32_t kTrailBuffer = 112;    // ptr
inline constexpr uint32_t kActionFlags = 116;    // u16
inline constexpr uint32_t kStickAngle = 120;     // i16
inline constexpr uint32_t kStickAngle2 = 122;    // i16
inline constexpr uint32_t kStickAngle3 = 124;    // i16: the stick angle of the last ground frame
inline constexpr uint32_t kWantedHeading = 126;  // i16
inline constexpr uint32_t kStateTimer = 128;     // i16
inline constexpr uint32_t kHeading = 130;        // i16
inline constexpr uint32_t kTargetHeading = 132;  // i16
inline constexpr uint32_t kHeadingOffsetA = 134; // i16
inline constexpr uint32_t kHeadingOffsetB = 136; // i16
inline constexpr uint32_t kContactFlags = 138;   // u16
inline constexpr uint32_t kImpulse = 140;        // i16 x, y, z
inline constexpr uint32_t kImpulseDamping = 148; // i16 x, y, z
inline constexpr uint32_t kSpeedIndex = 156;     // i16
inline constexpr uint32_t kSpeedStepFrame = 158; // i16
inline constexpr uint32_t kTopStepFrames = 160;  // i16
inline constexpr uint32_t kSpeedDerivedA = 162;  // i16: +36 / +164
inline constexpr uint32_t kSpeedDerivedB = 164;  // i16: (+38 - +36) / +160
inline constexpr uint32_t kLedgeObject = 168;    // ptr
inline constexpr uint32_t kTailMesh = 172;       // segment mesh word of kind 9
inline constexpr uint32_t kSecondMesh = 176;     // kind 8
inline constexpr uint32_t kHeadMesh = 180;       // kind 0
inline constexpr uint32_t kMeshSlots = 184;      // ptr[9]: near 9, 8, 0; middle 9, 8, 0; far 9, 8, 0
inline constexpr uint32_t kInvulnerable = 220;   // i16 frames
inline constexpr uint32_t kPowerTimer = 222;     // i16
inline constexpr uint32_t kSlider = 224;         // ptr
inline constexpr uint32_t kCarrierOffset = 228;  // i16 x, y, z
inline constexpr uint32_t kFallFrames = 236;     // i16
inline constexpr uint32_t kFallHeight = 238;     // i16
inline constexpr uint32_t kTakeOff = 240;        // i16 x, y, z
inline constexpr uint32_t kGroundQuery = 248;    // u32[11]
inline constexpr uint32_t kGroundQueryWords = 11;
inline constexpr uint32_t kJumpDistance = 298;  // i16
inline constexpr uint32_t kLastIdleAnim = 300;  // i16
inline constexpr uint32_t kHeldObject = 304;    // ptr
inline constexpr uint32_t kHeldSegment = 308;   // i16
inline constexpr uint32_t kShield = 312;        // ptr
inline constexpr uint32_t kPowerSound = 316;    // u32
inline constexpr uint32_t kSpeedFactor = 324;   // i16 4.12
inline constexpr uint32_t kHeadTexture = 326;   // u16
inline constexpr uint32_t kFallStartZ = 328;    // i16
inline constexpr uint32_t kSlopePush = 330;     // i16 x, y: the slide state's slope push
inline constexpr uint32_t kSlopeAngle = 338;    // i16: stick against slope (4096 flat)
inline constexpr uint32_t kSmallModelB = 340;   // ptr
inline constexpr uint32_t kSmallModelA = 344;   // ptr
inline constexpr uint32_t kDefaultModel = 348;  // ptr
inline constexpr uint32_t kFarModel = 352;      // ptr
inline constexpr uint32_t kMiddleModel = 356;   // ptr
inline constexpr uint32_t kNearModel = 360;     // ptr
inline constexpr uint32_t kHeadSegment = 364;   // i16
inline constexpr uint32_t kTailSegment = 366;   // i16
inline constexpr uint32_t kSecondSegment = 368; // i16
inline constexpr uint32_t kExitWord = 370;      // i16
inline constexpr uint32_t kPrizeObject = 372;   // ptr
inline constexpr uint32_t kExitTarget = 376;    // ptr
inline constexpr uint32_t kPrevRotation = 380;  // i16 x, y, z
inline constexpr uint32_t kTally = 388;         // tally counters
inline constexpr uint32_t kStunFrames = 394;    // i16
inline constexpr uint32_t kBeepCountdown = 396; // i16
inline constexpr uint32_t kWallFrames = 398;    // i16
inline constexpr uint32_t kWallSurface = 400;   // Addr32: the last good wall surface
inline constexpr uint32_t kWallNormal = 404;    // i16 x, y, z: its normal
inline constexpr uint32_t kCarrier = 412;       // ptr
inline constexpr uint32_t kPitDepth = 416;      // i32
inline constexpr uint32_t kBeepFrame = 420;     // i16
inline constexpr uint32_t kBeepPeriod = 422;    // i16, 8.8
inline constexpr uint32_t kShockXY = 424;       // i16 x, y
inline constexpr uint32_t kShockZ = 428;        // i16

// The trail buffer: 60 points and three fire spots of i16 x, y, z, then at byte 380 the two
// nine-entry i32 circle tables.
inline constexpr uint32_t kTrailCircleTables = 380;
inline constexpr uint32_t kTrailBufferBytes = kTrailCircleTables + 2 * 9 * 4;
// A PlayerAttachSlot: i32 segment index, char name[8]; "________" empty.
inline constexpr uint32_t kSlotBytes = 12;
// An attachment-list record: u32 frame count, then two {i32 segment, char name[8]} pairs.
inline constexpr uint32_t kAttachRecordBytes = 28;
} // namespace pst

// Action flags (+116).
enum PlayerActionFlags : uint16_t {
    ACTION_ASKED = 0x1,
    ACTION_ASKED_LAST = 0x2,
    ACTION_RELEASE_CARRIER = 0x4,
};

// Contact flags (+138).
enum PlayerContactFlags : uint16_t {
    CONTACT_ON_GROUND = 0x1,
    CONTACT_WALL_PUSH = 0x2,
    CONTACT_SIDE = 0x4,
    CONTACT_FLOOR_AHEAD = 0x10,
    CONTACT_WALL_TEST = 0x20,
    CONTACT_SLIPPERY = 0x40,
    CONTACT_GROUNDED = 0x80,
    CONTACT_ON_GROUND_LAST = 0x100,
};

// The record over the type-data bytes; every access goes through the offsets above.
struct PlayerState {
    uint8_t raw[kPlayerStateBytes];

    int16_t i16(uint32_t off) const { return rdI16(raw + off); }
    uint16_t u16(uint32_t off) const { return rd16(raw + off); }
    uint32_t u32(uint32_t off) const { return rd32(raw + off); }
    int32_t i32(uint32_t off) const { return rdI32(raw + off); }
    void setI16(uint32_t off, int32_t v) { wr16(raw + off, uint16_t(v)); }
    void setU32(uint32_t off, uint32_t v) { wr32(raw + off, v); }
    uint8_t* slot(int i) { return raw + pst::kAttachSlots + pst::kSlotBytes * uint32_t(i); }
};
static_assert(sizeof(PlayerState) == kPlayerStateBytes && alignof(PlayerState) == 1);

// Checks the hero's image of `size` bytes at `image`: the root ObjectDef, its PlayerState and every
// table the player code reads through it lie inside the image. A failure ends through fatalError with
// a message naming `path`.
void playerValidateHeroImage(const char* path, Addr32 image, uint32_t size);
// Refuses the hero's file at `path`: "Unable to load <path>. <What>." through fatalFileError.
[[noreturn]] void playerRefuseHeroFile(const char* path, const char* what);
