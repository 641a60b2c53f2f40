// Small routines that many object scripts share: the death-signal trigger, signal runs, optional
// signals in parameter blocks, contact tests, sound handles, placement groups, distances and starting
// a placement's spline.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

struct CollisionRecord;
struct GameState;

// Death-signal word of the object's Placement (written by the level's dsignal command); 0 without one.
Addr32 deathSignalWord(const Object* obj);
// The level's trigger: when the word is non-zero it is cleared and true is returned (acts once).
bool deathSignalTake(Object* obj);
// The same, but only a Signal whose run flag is 1 fires (and clears the word).
bool deathSignalTakeIfRun(Object* obj);

// A Signal record is its run flag, then the stream. A forced run ignores the flag; a flag-respecting
// run passes it on (0 runs nothing). A null or out-of-image signal runs nothing.
void scriptSignalForced(Object* owner, Addr32 signal);
void scriptSignalFlagged(Object* owner, Addr32 signal);

// Parameter blocks mark an optional Signal pointer with a word before it.
inline constexpr uint32_t kSignalMarker = 666;
inline constexpr uint32_t kSignalMarkerAlt = 1010;
// The pointer after the word at `markerWord` when that word is `marker`; 0 otherwise (or out of image).
Addr32 optionalSignal(Addr32 markerWord, uint32_t marker);

// Contact kinds a collide operation reads from the record (the other party's primitive kind).
inline constexpr int16_t kContactHit = 1;     // struck by a primitive of another object
inline constexpr int16_t kContactStoodOn = 4; // stood on or touched
// Class byte of the other party's primitive (its strength: 6 and above are the hero's attacks). The
// part and class bytes are read where the primitive's kind keeps them: a sphere's at bytes 4 and 5, a
// box's at bytes 2 and 3.
int32_t contactClass(const CollisionRecord* c);
// A hit by a primitive of at least `minClass`, from anybody.
bool contactHitByClass(const CollisionRecord* c, int32_t minClass);
// The same, from the player object only.
bool contactHeroHitByClass(const CollisionRecord* c, const GameState* gs, int32_t minClass);
// This party's own primitive: its part (number) byte and its class byte; 0 without a primitive.
int32_t contactOwnPart(const CollisionRecord* c);
// The other party's primitive: its part (number) byte; 0 without a primitive.
int32_t contactOtherPart(const CollisionRecord* c);
int32_t contactOwnClass(const CollisionRecord* c);
// A contact of kind 1 (hit by a primitive) from the player object.
bool contactHeroHit(const CollisionRecord* c, const GameState* gs);

// Voice handles are 1..32; anything else is none.
inline bool soundHandleValid(uint32_t handle) {
    return handle >= 1 && handle <= 32;
}
// Stops a held sound and clears the handle.
void scriptSoundRelease(uint32_t* handle);
// True when a wait for this sound may end: no handle, no device, or the sound has ended.
bool scriptSoundFinished(uint32_t handle);

// Calls f(member) for each member of the object's Placement group that has a live, unkilled object
// (the object itself included), in list order.
template <class F> void forEachLiveGroupMember(const Object* obj, F f) {
    const Placement* p = obj != nullptr ? obj->placement : nullptr;
    if (p == nullptr || p->group() == 0) return;
    const uint32_t* list = ptr32<uint32_t>(p->group(), 4);
    const uint32_t n = list[0];
    for (uint32_t i = 0; i < n; ++i) {
        const Addr32 member = ptr32<uint32_t>(p->group() + 4 + 4 * i, 4)[0];
        if (member == 0) continue;
        const Addr32 live = ptr32<Placement>(member)->liveObject();
        if (live == 0) continue;
        Object* o = ptr32<Object>(live);
        if (!(o->flags & OBJ_KILLED)) f(o);
    }
}

// A placement group list by its entries, numbered from 1: the count of entries (0 without a group),
// entry `entry` (null outside the list or when the entry is empty) and its live, unkilled object.
int32_t groupCount(const Placement* p);
Placement* groupEntry(const Placement* p, int32_t entry);
Object* groupEntryObject(const Placement* p, int32_t entry);
// The placement's live object (null for none or no placement); the second also null once it is killed.
Object* placementObject(const Placement* p);
Object* placementLiveObject(const Placement* p);

// Floor of the length of an i16 vector: the sum of the squares as an unsigned 32-bit value, then its
// integer square root.
uint32_t proxsigDistance(const int16_t v[3]);
// From b to a, each component truncated to 16 bits.
void offset16(const SVector& a, const SVector& b, int16_t out[3]);
// The quick distance estimate (30 max + 12 mid + 9 min) / 32 of the absolute components.
int32_t distanceEstimate(int32_t dx, int32_t dy, int32_t dz);
// The octagonal length (30 max + 12 mid + 9 min) / 8 of the absolute components, about 3.75 times the
// true length: the knock-backs scale a vector by 16384 over it.
int32_t octagonalLength(int32_t dx, int32_t dy, int32_t dz);

// Starts the object's placement spline: clears OBJ_NOT_KEY_DRIVEN, lets a looping sound start (unless
// looping sounds are off for it) and sets keysPlaying. The bare form leaves the sound bit alone.
inline constexpr uint32_t kFlags2LoopSoundAllowed = 0x1000;
inline constexpr uint32_t kFlags2LoopSoundOff = 0x10000;
void placementSplineStart(Object* obj);
void placementSplineStartBare(Object* obj);
