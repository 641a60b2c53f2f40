// The sci-fi levels' walking robot and its shot. Left alone the robot wanders around where it was made;
// a hero in sight is faced (head first, then body), kept at a fixed distance and fired at. A strike
// lights its fuse: it is knocked back, chases the hero blinking red ever faster, melts down and
// explodes, leaving the "xa______" blast. Cornered it can leap over in a somersault; off a ledge it falls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/object.h"
#include "game/objects/script.h"

struct GameState;
struct MatrixRecord;
struct OrderingTable;
struct PrimBuffer;
struct ProjectedVertex;

// Words of the robot's type data (i16; words 3, 4 and 5 are not read).
enum RtWord : int32_t {
    RT_SHOT_SPEED = 0,
    RT_SHOT_RANGE = 1,
    RT_WANDER_SPEED = 2,
    RT_CHASE_SPEED = 6,
    RT_CHASE_TURN = 7,
    RT_SIGHT_RANGE = 8,
    RT_WANDER_RADIUS = 9,
    RT_FUSE_SECONDS = 10,
    RT_CLOSE_RANGE = 11,
    RT_BLAST_RADIUS = 12,
    RT_PAUSE_CHANCE = 13,
};
inline constexpr uint32_t kRtTypeDataBytes = 28;
// The placement's optional block: a Signal run when a live robot is removed, and the word set once it
// has exploded.
inline constexpr uint32_t kRtParamsBytes = 8;

enum RtState : int32_t {
    RT_IDLE = 0, RT_TURNING = 1, RT_WANDER = 2, RT_PAUSE = 3, RT_ALERT = 4, RT_FACE = 5, RT_KEEP_AWAY = 6,
    RT_FIRE = 7, RT_KNOCKED = 8, RT_CHASE = 9, RT_CLOSE = 10, RT_FALL = 11, RT_MELTDOWN = 12,
    RT_WIND_UP = 16, RT_LEAP = 17, RT_LAND = 18,
};
enum RtAnim : int32_t {
    RT_ANIM_FIRE = 0, RT_ANIM_WAIT = 1, RT_ANIM_CHASE = 2, RT_ANIM_KNOCKED = 3, RT_ANIM_KNOCKED_FIRING = 4,
    RT_ANIM_WALK = 5, RT_ANIM_FALL = 9,
};

inline constexpr int32_t kRtFramesPerSecond = 30;
inline constexpr int32_t kRtMeltdownFuse = 35;
inline constexpr int32_t kRtKeepNear = 1500, kRtKeepFar = 1560; // the keep-away band
inline constexpr int32_t kRtGroundReach = 1280;                  // the ground probe's reach below
inline constexpr int32_t kRtShotForward = 800, kRtShotHeight = 300;
inline constexpr int32_t kRtLeapFrames = 32;
inline constexpr uint32_t kRtColourRed = 0x300000ff, kRtColourDark = 0x30000000;
// Point-table ids: the body lean and the head turn.
inline constexpr uint16_t kRtLeanId = 0, kRtHeadId = 2;

struct RtData {
    int32_t velocity[3]; // words 0..2: the fall speed is the z word
    int32_t gravity[3];  // words 3..5
    int16_t travel, goalHeading;
    int16_t fuse;
    uint8_t hopCount, lit;
    uint8_t flashToggle, pushed;
    int16_t flashOff;
    int32_t state;  // word 9
    int32_t resume; // word 10: the state a fall goes back to (-1 none)
    int16_t flashOn, nextFlash;
    PointEntry points[3]; // lean, head, end
    int16_t lastStart[3]; // where the previous frame started: a wanderer that did not move is stuck
};
static_assert(offsetof(RtData, state) == 36);

struct RtblastData {
    int32_t speed;
    int32_t range;
    int16_t start[3];
};

void rtInit(Object* obj, GameState* gs);
void rtProcess(Object* obj, GameState* gs);
void rtCollide(Object* obj, GameState* gs);
void rtblastInit(Object* obj, GameState* gs);
void rtblastProcess(Object* obj, GameState* gs);
void rtblastCollide(Object* obj, GameState* gs);

// Fires a shot while the firing animation stands on one of its shooting frames.
void rtFire(Object* obj, GameState* gs);
// The fuse, the blinking and the explosion, every frame once lit.
void rtCountdown(Object* obj, GameState* gs);
// Face colours of the robot's model 0 (every face that is not textured): red on an even toggle, dark on
// an odd one; the step then counts the toggle on, the toggle flips it. The clear makes every such face
// dark. The toggle and the clear serve as the robot's draw hook.
void rtFlashStep(Object* obj);
void rtFlashToggleFaces(Object* obj);
void rtFlashClearFaces(Object* obj);
void rtFlashToggle(const MatrixRecord* view, Object* obj, ProjectedVertex* projected, PrimBuffer* primBuffer,
                   OrderingTable* orderingTable);
void rtFlashClear(const MatrixRecord* view, Object* obj, ProjectedVertex* projected, PrimBuffer* primBuffer,
                  OrderingTable* orderingTable);
// The rotation becomes the object's angles followed by a turn of `angle` about z.
void rtSpinYaw(Object* obj, int32_t angle);
// The level load's reset: no model of this level has been shrunk yet.
void rtLevelReset();

extern const ObjectScript kRobotRows[];
