// The small operations that object scripts, the player and the event commands call on objects:
// turning and moving toward points, ground probing, walking a path of placements, distances and
// square roots, spring motion, blinking, pushing out of contacts and the contact normal.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/render/geometry.h"

struct CollisionRecord;
struct GameState;
struct Object;

// Angles are 12-bit (4096 a turn).
void turnToward(int16_t* angle, int32_t target, int32_t step);
int32_t angleDiff(int32_t a, int32_t b);

uint32_t isqrt(uint32_t x);
uint32_t sqrtFixedFrac(uint32_t x, int32_t f);
int32_t objectDistance(const Object* a, const Object* b);
// A length from its square by the scripts' rule: the floored root up to 524288, above that the root
// rounded to the nearest unit.
int32_t distanceFromSquare(uint64_t d2);
// a and b: x in the low half, y in the high half of the packed word.
int32_t withinRange(uint32_t xyA, int16_t zA, uint32_t xyB, int16_t zB, int32_t r);

// The object's heading: the Placement's yaw plus rot.z (rot.z alone without a Placement).
int32_t objectHeading(const Object* obj);
// The rot.z that makes the object's heading (the Placement's yaw plus rot.z) equal the world yaw
// `worldYaw`, 0..4095: scripts that aim at a world bearing turn rot.z toward this, so that the front the
// object is drawn with (and moves along) is the one that points there.
int32_t objectYawFor(const Object* obj, int32_t worldYaw);
// Moves x, y by (0, -d, 0) turned by the heading (the Placement's yaw plus rot.z).
void blendKeyframe(Object* obj, int32_t d);
// Moves x, y, z by (0, -d, 0) turned by the object's full rotation.
void blendKeyframeAlt(Object* obj, int32_t d);
// out = pos + R (x, y, z), R the Placement's rotation times the object's (the key set's matrix when
// the object has OBJ_KEY_MATRIX): a local point in world coordinates.
void aimSegments(const Object* obj, int32_t x, int32_t y, int32_t z, SVector* out);
// R of aimSegments: the Placement's rotation times the object's (or its key set's matrix).
void objectRotation(const Object* obj, int16_t r[3][3]);
// out = the world point in the object's local frame: (point - pos) turned by the inverse of R.
void objectLookAt(const Object* obj, const SVector& point, SVector* out);
// Stores the model at the object's model index in its ObjectDef's table: every object of the type
// changes. A null model changes nothing.
void objectReplaceModel(Object* obj, Addr32 model);
void springStep(Object* obj, GameState* gameState);
int32_t moveHalfwayToward(SVector* current, const SVector& target, int32_t limit);
void objectEaseZ(int32_t step, int32_t targetZ, Object* obj);

// Speed record of objectTurnToPoint: {speed, minimum, maximum}.
struct TurnSpeed {
    int16_t speed, minimum, maximum;
};
enum TurnResult : int32_t {
    TURN_MOVING = 2,
    TURN_ARRIVED = 8,
    TURN_OVERSHOOT = 16,
    TURN_FACING = 64,
};
enum TurnOptions : int32_t {
    TURN_OPT_FACE_FIRST = 64,
    TURN_OPT_ACCELERATE = 128,
};
int32_t objectTurnToPoint(Object* obj, int32_t step, TurnSpeed* speed, const SVector& target,
                          int32_t options);
int32_t objectTurnToHome(Object* obj, int32_t step, TurnSpeed* speed);

// A probe of kind 0x17 from z - down to z + up: the ground polygon, normal and height.
void objectProbeGround(Object* obj, int32_t up, int32_t down);
int32_t objectDropToGround(Object* obj, GameState* gameState, int32_t n);
void objectSetGroundHeight(Object* obj);

// Applies the object's contact record push.
void objectPushOut(Object* obj, GameState* gameState);
// 1 with out the contact normal of the record; 0 when it has none.
int32_t collisionNormal(const CollisionRecord* record, SVector* out, GameState* gameState);

// A positional sound at the object: volume 90, range 3000. The sound handle, 0 when nothing played.
uint32_t objectPlaySound(Object* obj, int32_t soundId, int32_t pitch);

// An effect spawned at one segment of an object after another, one a frame. Five words of 32-bit
// addresses, so that the record fits in an object's script area.
struct FxEmitter;
struct FxParticle;
struct Model;
struct SegmentEmitter {
    Addr32 object;
    Addr32 model; // the effect model
    int16_t framesLeft;
    Addr32 emitter;
    uint32_t nextSegment;
};
static_assert(sizeof(SegmentEmitter) == 20);
// Life, in frames, of each effect pair a segment emitter spawns.
inline constexpr int16_t kSegmentEffectLife = 16;
int32_t vertexEmitterStart(SegmentEmitter* record, Object* obj, const Model* effectModel, int32_t frames);
int32_t vertexEmitterUpdate(SegmentEmitter* record);
// One particle of the model's first face at the object's position, living `life` frames and falling by 2
// a frame: its x and y speeds are each spread - rand % (2 spread), its z speed (lift + rand % lift) / 2.
// A spread or lift of 0 gives no random part on its axes. The particle, or null when the model has no
// face or the particle system is full.
FxParticle* randomSpread(Object* obj, const Model* model, int32_t life, uint32_t spread, int32_t lift);
// A list of 12-byte entries {pointer; u32 flag word; i32}, as paths are laid out.
struct SegmentFlagList {
    Addr32 entries;
    uint32_t count;
};
// Sets the flag word of every entry to 1.
void modelSetSegmentFlags(const SegmentFlagList* record);

// In the hidden flag during the last half of a countdown.
void objectBlink(Object* obj, GameState* gameState, int32_t total, int32_t remaining);

// Adds delta to the translation of every segment transform of the first or second list.
void moveCollisionFaces(Object* obj, const SVector& delta, GameState* gameState);
void moveCollisionFaces2(Object* obj, const SVector& delta);

// A path entry (12 bytes): Placement pointer, a word, i32 frames to reach this point.
inline constexpr uint32_t kPathEntryBytes = 12;
enum PathFlags : uint32_t {
    PATH_BACKWARD = 0x1,
    PATH_LOOP = 0x2,
    PATH_END_REACHED = 0x4,
};
// The path words of the script area.
enum PathWord : int {
    PATH_START_X = 0,
    PATH_COUNTER = 1,
    PATH_FRAMES = 2,
    PATH_START_Y = 3,
    PATH_START_Z = 4,
    PATH_INDEX = 5,
    PATH_FLAGS = 6,
    PATH_HEADING = 7,
    PATH_COUNT = 8,
};
void pathFollowStep(Object* obj, Addr32 path);

// Result bits and options of the locomotion driver.
enum PlayKeyResult : int32_t {
    PLAY_BLOCKED = 1, // the position was restored
    PLAY_MOVED = 2,
    PLAY_ARRIVED = 8, // or the track ended
    PLAY_CLOSE = 32,  // within ten times the radius
};
enum PlayKeyOptions : int32_t {
    PLAY_OPT_TRACK = 0x1, // walk along the object's key track by the speed
    PLAY_OPT_STAY_ON_GROUND = 0x2,
    PLAY_OPT_PUSH_OUT = 0x4, // push out of solid objects
    PLAY_OPT_HOME = 0x20,
    PLAY_OPT_KEEP_Z = 0x100, // no easing toward the target's z
};
// One frame of locomotion: along the key track (toward its point at the object's own cursor with
// PLAY_OPT_HOME as well), home, toward a target point or straight on; then pushed out of solid
// objects, stood on the ground or blocked. minNormalZ bounds the slope (4.12).
int32_t objectPlayKeyframes(Object* obj, TurnSpeed* speed, int32_t turnStep, int32_t minNormalZ,
                            int32_t stepHeight, const SVector* target, int32_t options);
