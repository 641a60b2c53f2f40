// The hero's ride along a path: a path-follow trigger hands the hero to the key set of its placement,
// and the hero is carried along it, one key time unit a frame from the path's start to the length noted
// at the capture, facing the way it moves and never grounded; at the end it is let go in the air with
// the last frame's motion, and the trigger is told (its state -1) so that its own rules see the landing.
//
// The ride holds player flags 0x2 (following a path) and 0x1 (a ride is on) while it runs. Bit 0x2 is
// also the slider's "backward along its path"; holding 0x1 keeps every slider ride from starting
// meanwhile, and the ride clears 0x2 when it ends, so the two meanings never meet.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"

struct GameState;
struct Object;
struct PadState;
struct PlayerState;

inline constexpr uint32_t PF_FOLLOW_PATH = 0x2; // player flag: the hero follows a path

// The capture: the trigger, its key set, the path's length (the last key's time) and the key time
// reached so far.
struct PlayerFollow {
    ObjectRef trigger;
    Addr32 keySet;
    int16_t pathLength;
    int16_t time;
};
extern PlayerFollow gPlayerFollow;
// Forgets any capture (the level load, a new run).
void playerFollowReset();

// Hands the hero to the trigger's key set (which must have a position track) up to `length`; refused
// (false) while a ride is on (player flag 0x1).
bool playerFollowCapture(Object* player, Object* trigger, Addr32 keySet, int16_t length);
// Whether the hero rides a path now: flag 0x2 with a capture recorded.
bool playerFollowing(const Object* player);
// One frame of the ride (called by the update in place of the movement mode's handler).
void playerFollowStep(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
// Ends the ride where the hero is, without letting go (a death).
void playerFollowDrop(Object* player);
