// What the kung-fu and island scripts share: the death list of a parameter block run at removal, the
// world point of a model segment, squared distances to the hero, and angle wrapping.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct GameState;
struct Object;

// At the removal call of an enemy that did not kill itself: when its type asks for a death list
// (DEF_DEATH_SIGNAL), the list has not run yet and the parameter block's first word names a Signal, the
// Signal runs with the object as owner and is marked run.
void runDeathListAtRemoval(Object* obj);

// The translation of model segment `segment` of the object's last pose; false when the object has no
// segment transforms or its model has fewer segments.
bool segmentPoint(const Object* obj, uint32_t segment, SVector* out);

// Differences from the object to the hero: dx² + dy², and with dz² added.
int64_t heroDistance2(const Object* obj, const GameState* gs, bool withZ);

// An angle difference brought into -2048..2047.
int32_t wrapAngle(int32_t a);

// The first i16 of a parameter block or type data word by index; `missing` when the block is absent.
int16_t blockI16(uint32_t block, uint32_t index, int16_t missing);

// True when the object is live and its type runs the script of that 8-character name: a script checks
// this before it writes into another object's script area.
bool scriptIs(const Object* obj, const char* script);

// The strength (class) byte of this party's and the other party's primitive; -1 unless the contact
// is a primitive hit (kind 1) or a body contact (kind 5).
int32_t ownStrength(const struct CollisionRecord* c);
int32_t otherStrength(const struct CollisionRecord* c);
// The part (number) byte of the other party's primitive; -1 without one.
int32_t otherPart(const struct CollisionRecord* c);

// The first six words of the script area, which a kill with a death reaction takes over for its motion
// (the saved process, the drop count, the mode, its bits, frame and spin). A type whose fields must
// outlive its kill (read at the removal call, or written by its own process after the kill) starts its
// record with this block.
struct DeathMotionWords {
    uint32_t words[6];
};
