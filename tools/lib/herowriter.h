// The hero's model file ("\vuz.dfx"): a relocatable image whose root is the hero's ObjectDef, with its
// animations, model 0 (segments marked with the face kinds of the tail, second mesh and head, and
// collision spheres) and the PlayerState as its type data (tuning words, speed, jump and threshold
// tables, animation rates, eye strings, attachment lists, the look-pose list and the trail buffer).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"

struct HeroAttachPair {
    int32_t segment = 0;
    std::string name = "________"; // 8 characters
};
struct HeroAttachRecord {
    uint32_t frames = 0;
    HeroAttachPair first, second;
};

struct HeroSpec {
    // Tuning words (PlayerState offsets in docs/formats.md).
    int16_t gravity = -4, gravityJumpHeld = -2, terminalSpeed = 60, startHitPoints = 3;
    int16_t speedParamA = 0, speedParamB = 0, speedLimit = 0, stopSpeedIndex = 0, jumpSpeedIndex = 0;
    std::vector<int16_t> speedTable, jumpTable, thresholdTable; // one entry per speed step each
    std::vector<int16_t> animRates;                             // per animation; empty: no table
    std::vector<std::string> eyeStrings;                        // per animation; "" none; empty: no table
    std::vector<std::vector<HeroAttachRecord>> attachLists;     // per animation; {} none; empty: no table
    HeroAttachPair slot0;                                       // attachment slot 0 (the costume's)
    bool lookPose = true;                                       // three look-pose entries and an end
    bool trailBuffer = true;
    // Model 0 and the animations; every animation index names one of `animations` (index % size).
    ModelSpec model;
    std::vector<SegmentCollisionSpec> collision;           // written as given (image offsets from `spheres`)
    std::vector<std::vector<CollisionSphereSpec>> spheres; // per segment
    std::vector<std::vector<BoxSpec>> boxes;               // per segment
    std::vector<AnimationSpec> animations;
    int32_t animCount = 0;
    // State tuning (PlayerState +12, +14, +16, +20, +24, +30) and the idle weights (percent; written
    // with the ending 0; empty: no list).
    int16_t gravityDuckJump = 0, reboundFactor = 0, lateJumpFrames = 0, duckJumpFactor = 0, gravityLaunch = 0;
    int16_t brakeStep = 0;
    int16_t holdLaunch = 0; // PlayerState +28: non-zero, a bounce pad holds the hero in place of raising it
    std::vector<int16_t> idleWeights;
};

struct HeroLayout {
    uint32_t def = 0, playerState = 0, model = 0, lookPose = 0, trailBuffer = 0;
};

std::vector<uint8_t> heroModelFile(const HeroSpec& spec, HeroLayout* layout = nullptr);

// The segments of the reference hero: an empty root, body, head (kind 0), tail (kind 9) and tongue
// (kind 8), standing on its origin; 53 animations over one still pose, with speed, jump and threshold
// tables of four steps.
inline constexpr int kHeroRootSegment = 0, kHeroBodySegment = 1, kHeroHeadSegment = 2, kHeroTailSegment = 3,
                     kHeroTongueSegment = 4;
HeroSpec referenceHeroSpec();
// Gives the hero his body part on `segment` (the body segment, or the upright root): a box over the
// body's own extent, part 0 of class 0 (below 8: not an attack), the part a launch pad's sphere answers.
// It starts 20 above the hero's feet, so that what lies on the floor where the hero stands (a
// teleporter's goal marker, centred on the floor) is not inside it.
inline constexpr Vec3i16 kHeroBodyBoxMin{-50, -40, 20}, kHeroBodyBoxMax{50, 40, 140};
void addHeroBodyBox(HeroSpec& spec, int segment = kHeroBodySegment);

// The reference hero with state tuning (late jump 5 frames, rebound factor one half, idle weights
// 40/30/20/10 percent) and an animation of its own per index: `heroStateAnimFrames` frames each (the
// run variant 16 and the tongue 34 longer), the body leaning further forward each frame, in the jump
// (10) the tail swinging up behind the hero, and in the whips (`heroWhipAnim`) the body, upright, spun
// once round about its feet over the 8 frames with the tail thrown out kHeroWhipThrow along its length:
// the centre of the tail's sphere (90 back, 30 up) sweeps a level circle 215 round him, through his
// front half way, and strikes what it enters.
inline constexpr int16_t kHeroStateAnimFrames = 8;
inline constexpr int16_t kHeroRunVariantFrames = 20, kHeroTongueFrames = 12;
inline constexpr int16_t kHeroLateJumpFrames = 5;
inline constexpr int16_t kHeroWhipThrow = 125;
HeroSpec heroStatesSpec();
// The whips: standing (11), moving (26), on a wall (15) and ducking (30).
bool heroWhipAnim(int32_t anim);
// The frame count heroStatesSpec gives animation `anim`.
int16_t heroStateAnimFrames(int32_t anim);

// The hero tests' level: a floor square (-512..512 on x and y at z 0) whose far side (y = 512) is an
// edge over nothing, a wall rising 512 along x = 512, and a slope climbing from the floor's near side
// (y = -512) to z 256 at y = -1024. The hero starts at the origin facing +y (heading 2048); the pit
// depth is -2000; three checkpoints (on the floor, on the slope, beyond the edge).
struct LevelSpec;
LevelSpec heroTestLevelSpec();
inline constexpr int32_t kHeroTestPitDepth = -2000;

// A costume's type data: the magic "costume", the material mode, sections of a tag ("ani", "ans",
// "eye", "prp", "key", "tun", "vel") and 12-byte records {index, value, saved 0}, then "end" unless
// `endTag` is false. A "key" record's value is written as a pointer to `keyName` (8 characters).
struct CostumeRecordSpec {
    uint32_t index = 0, value = 0;
};
struct CostumeSectionSpec {
    std::string tag; // three letters
    std::vector<CostumeRecordSpec> records;
};
struct CostumeSpec {
    uint32_t mode = 0;
    std::vector<CostumeSectionSpec> sections;
    std::string keyName = "________";
    bool endTag = true;
};
class ImageWriter;
uint32_t placeCostume(ImageWriter& w, const CostumeSpec& spec);

// The AirMeter type data of "helmet__": per stage seconds, frames per texture step, breath pitch,
// breath interval and jitter; the texture words per stage and frame.
struct AirStageSpec {
    int16_t seconds = 10, step = 10, pitch = 0;
    uint8_t interval = 60, jitter = 0;
};
struct AirMeterSpec {
    std::array<AirStageSpec, 3> stages;
    std::array<uint32_t, 9> textures{};
};
uint32_t placeAirMeter(ImageWriter& w, const AirMeterSpec& spec);
// The same record as the 32-bit type-data words the level writer lays out.
std::vector<uint32_t> airMeterWords(const AirMeterSpec& spec);

// An eye model of the type "vuzeyes_": `count` polygons of `flags` and `colour` (models 0 and 1 of
// the type give the hero's eye polygons their words in turn).
ModelSpec eyeModelSpec(uint32_t colour, uint8_t flags, int count);
// The reference hero in its skin: body, head, tail and tongue coloured with words of the skin palette,
// and the head's front face two eye polygons (flags kHeroEyeFlags).
inline constexpr uint8_t kHeroEyeFlags = 0x19; // Gouraud, unlit, and 0x10 marking the eyes
inline constexpr int kHeroEyePolygons = 2;
HeroSpec skinnedHeroSpec();
