// What the second registry's puzzle and ride types ask of a contact and of their placement group: a
// stand-on or touch by the hero, a hero attack, the live object of a group member, and the camera's view
// words that the camera types save and give back.
#pragma once

#include <cstdint>

#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/scripts/common/helpers.h"

struct CameraState;

namespace unreg {

// The contact kinds: a primitive hit (a touch when the other party is the hero), a pushed face, a
// terrain polygon, and stood on.
inline constexpr int16_t kTouch = 1, kPushed = 2, kTerrain = 3, kStoodOn = 4;
// The class from which a primitive strikes (the hero's attacks).
inline constexpr int32_t kAttackClass = 6;

inline bool otherIsHero(const Object* obj, const GameState* gs) {
    return obj->collision != nullptr && gs != nullptr && gs->player != nullptr && obj->collision->other == gs->player;
}
inline bool contactKind(const Object* obj, int16_t kind) {
    return obj->collision != nullptr && obj->collision->otherKind == kind;
}
// Stood on by the hero (contact kind 4 from the player object).
inline bool heroStoodOn(const Object* obj, const GameState* gs) {
    return contactKind(obj, kStoodOn) && otherIsHero(obj, gs);
}
// Touched by the hero (contact kind 1 from the player object).
inline bool heroTouched(const Object* obj, const GameState* gs) {
    return contactKind(obj, kTouch) && otherIsHero(obj, gs);
}
// A hit of kind 1 by a primitive of class 6 or more, from anybody.
inline bool attacked(const Object* obj) {
    return contactHitByClass(obj->collision, kAttackClass);
}

// Member n (numbered from 0) of the object's placement group: its placement, and its live object.
inline Placement* member(const Object* obj, int32_t n) {
    return obj->placement != nullptr ? groupEntry(obj->placement, n + 1) : nullptr;
}
inline Object* memberObject(const Object* obj, int32_t n) {
    return obj->placement != nullptr ? groupEntryObject(obj->placement, n + 1) : nullptr;
}
// Wakes an object: its state word becomes 1 (nothing without an object).
inline void setState(Object* obj, int32_t state) {
    if (obj != nullptr) obj->state() = state;
}

// The camera's view words that the camera types keep while they hold the camera: the 32-bit view word
// (the camera's distance), the three view offsets (its fixed-mode look-at offset) and the three look
// angles (its view angles).
struct CameraViewWords {
    int32_t view;
    int32_t offsets[3];
    int32_t angles[3];
};
CameraViewWords cameraViewWords(const CameraState* camera);
void cameraSetViewWords(CameraState* camera, const CameraViewWords& words);

} // namespace unreg

namespace unreg {
// The call that gives the camera back passes no mask: with mask 0 it restores nothing the camera types
// did not change themselves.
inline constexpr uint32_t kRestoreMask = 0;
} // namespace unreg
