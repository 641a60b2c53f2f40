// The path-follow trigger: an invisible object that hands the hero to the keyframe path of its
// placement when touched, and can run a level signal when the hero lands again. Its parameter event
// list (the signal its placement's parameters name) is shared with other scripts.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;

// Player flags word bits that the trigger reads and sets: the hero already follows something, and the
// hero is to follow a path.
inline constexpr uint32_t kPlayerFlagPathBusy = 0x1;
inline constexpr uint32_t kPlayerFlagFollowPath = 0x2;
inline constexpr int32_t kFollowLockOut = 30;
// Parameter word 0 values of 11 and above are the signal's address itself.
inline constexpr uint32_t kParamCountLimit = 11;
inline constexpr uint32_t kParamLandingForm = 3;

enum FollowState : int32_t {
    FOLLOW_IDLE = 0,
    FOLLOW_RUN_SIGNAL = 1, // runs the parameter signal next frame; above 1 counts frames since
    FOLLOW_ON_PATH = -1,
};

struct FollowData {
    int32_t state;
    int32_t lockOut;
    int32_t active;
    int16_t pathLength;
};

// The hero's capture by a path: the trigger and the path's length (the last key's time).
struct PlayerFollow {
    ObjectRef trigger;
    int16_t pathLength;
};
extern PlayerFollow gPlayerFollow;
void playerFollowReset();

// Runs the signal the object's parameters name (forced); nothing without parameters or for word 0 = 0.
void objectRunParamEventList(Object* obj, GameState* gs);

void followInit(Object* obj, GameState* gs);
void followProcess(Object* obj, GameState* gs);
void followCollide(Object* obj, GameState* gs);

extern const ObjectScript kFollowRows[];
