// The path-follow trigger: an invisible object that hands the hero to the keyframe path of its
// placement when touched, and can run a level signal when the hero lands again. Its parameter event
// list (the signal its placement's parameters name) is shared with other scripts.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/player/playerpath.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

inline constexpr int32_t kFollowLockOut = 30;
// Parameter word 0 values of 11 and above are the signal's address itself.
inline constexpr uint32_t kParamCountLimit = 11;
inline constexpr uint32_t kParamLandingForm = 3;

// The trigger's state, in the object's state word (the hero's path ride sets -1 when it lets go).
enum FollowState : int32_t {
    FOLLOW_IDLE = 0,
    FOLLOW_RUN_SIGNAL = 1, // runs the parameter signal next frame; above 1 counts frames since
    FOLLOW_ON_PATH = -1,
};

struct FollowData {
    ScriptWords engine; // state: FollowState
    int32_t lockOut;
    int32_t active;
    int16_t pathLength;
};

// Runs the signal the object's parameters name (forced); nothing without parameters or for word 0 = 0.
void objectRunParamEventList(Object* obj, GameState* gs);

void followInit(Object* obj, GameState* gs);
void followProcess(Object* obj, GameState* gs);
void followCollide(Object* obj, GameState* gs);

extern const ObjectScript kFollowRows[];
