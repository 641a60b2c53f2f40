/*
 * Gives object scripts guarded access to placements, signals, contacts and sound handles, along
 * with integer distance measures. Most of the lookups accept null and answer 0, false or null, so
 * collide and process operations can chain them without tests of their own. Signals and sounds
 * pass through gScriptServices, which must be filled in before a signal is run. The death-signal
 * routines change the placement they read, so a trigger taken by one caller is gone for the next.
 */
#include "game/scripts/common/helpers.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/events/signal.h"
#include "game/objects/collision.h"
#include "game/objects/primitive.h"
#include "game/scripts/common/services.h"

namespace {
// Byte offset of the word within the raw placement. It must stay in step with the field that
// deathSignal() reads, or clearing would miss it.
constexpr uint32_t kPlacementDeathSignal = 44;
// An address outside the image reads as 0, which callers treat as a clear run flag or a marker
// that does not match.
uint32_t imageWord(Addr32 a) {
    return signalInImage(a, 4) ? *ptr32<uint32_t>(a, 4) : 0;
}
} // namespace

Addr32 deathSignalWord(const Object* obj) {
    return obj != nullptr && obj->placement != nullptr ? obj->placement->deathSignal() : 0;
}

bool deathSignalTake(Object* obj) {
    if (deathSignalWord(obj) == 0) return false;
    // The word belongs to the placement, so it stays cleared for a later object of the same
    // placement.
    wr32(obj->placement->raw + kPlacementDeathSignal, 0);
    return true;
}

bool deathSignalTakeIfRun(Object* obj) {
    const Addr32 signal = deathSignalWord(obj);
    // A signal whose flag is not 1 yet is left in place, so a later call can still take it.
    if (signal == 0 || imageWord(signal) != 1) return false;
    wr32(obj->placement->raw + kPlacementDeathSignal, 0);
    return true;
}

void scriptSignalForced(Object* owner, Addr32 signal) {
    // The 8 bytes checked are the run flag and the first word of the stream, which starts at
    // signal + 4.
    if (signal == 0 || !signalInImage(signal, 8)) return;
    gScriptServices.signalRun(owner, signal + 4, 1, nullptr);
}

void scriptSignalFlagged(Object* owner, Addr32 signal) {
    if (signal == 0 || !signalInImage(signal, 8)) return;
    gScriptServices.signalRun(owner, signal + 4, int32_t(imageWord(signal)), nullptr);
}

Addr32 optionalSignal(Addr32 markerWord, uint32_t marker) {
    // Both the marker and the pointer after it are read, hence the check for 8 bytes.
    if (markerWord == 0 || !signalInImage(markerWord, 8) || imageWord(markerWord) != marker) return 0;
    return imageWord(markerWord + 4);
}

int32_t contactClass(const CollisionRecord* c) {
    return c != nullptr ? primitiveClass(c->otherPrim, c->otherKind) : 0;
}

bool contactHitByClass(const CollisionRecord* c, int32_t minClass) {
    return c != nullptr && c->otherKind == kContactHit && c->other != nullptr && contactClass(c) >= minClass;
}

bool contactHeroHitByClass(const CollisionRecord* c, const GameState* gs, int32_t minClass) {
    return gs != nullptr && gs->player != nullptr && contactHitByClass(c, minClass) && c->other == gs->player;
}

int32_t contactOwnPart(const CollisionRecord* c) {
    return c != nullptr ? primitivePart(c->thisPrim, c->thisKind) : 0;
}

int32_t contactOtherPart(const CollisionRecord* c) {
    return c != nullptr ? primitivePart(c->otherPrim, c->otherKind) : 0;
}

int32_t contactOwnClass(const CollisionRecord* c) {
    return c != nullptr ? primitiveClass(c->thisPrim, c->thisKind) : 0;
}

bool contactHeroHit(const CollisionRecord* c, const GameState* gs) {
    return c != nullptr && gs != nullptr && gs->player != nullptr && c->otherKind == kContactHit &&
           c->other == gs->player;
}

void scriptSoundRelease(uint32_t* handle) {
    // The handle is cleared even when there is nothing to stop, so a second release does no harm.
    if (soundHandleValid(*handle) && gScriptServices.soundStop != nullptr) gScriptServices.soundStop(*handle);
    *handle = 0;
}

bool scriptSoundFinished(uint32_t handle) {
    // A missing sound service counts as finished, so a script waiting for a sound cannot hang
    // without a device.
    return !soundHandleValid(handle) || gScriptServices.soundBusy == nullptr ||
           !gScriptServices.soundBusy(handle);
}

uint32_t proxsigDistance(const int16_t v[3]) {
    uint32_t sum = 0;
    // Three squares of 16-bit values add up to at most 3221225472, which fits an unsigned 32-bit
    // sum but not a signed one.
    for (int k = 0; k < 3; ++k)
        sum += uint32_t(int32_t(v[k]) * int32_t(v[k]));
    return sqrtFixedBits(sum, 0);
}

void offset16(const SVector& a, const SVector& b, int16_t out[3]) {
    // The difference is formed in 32 bits and then cut: 30000 minus -30000 is 60000, which is
    // stored as -5536.
    out[0] = int16_t(uint16_t(uint32_t(int32_t(a.x) - b.x)));
    out[1] = int16_t(uint16_t(uint32_t(int32_t(a.y) - b.y)));
    out[2] = int16_t(uint16_t(uint32_t(int32_t(a.z) - b.z)));
}

namespace {

// 30 x largest + 12 x middle + 9 x smallest of the absolute components.
int64_t octagonalSum(int32_t dx, int32_t dy, int32_t dz) {
    // Widened before taking the absolute value, so the smallest 32-bit input and the weighted sum
    // below do not overflow.
    int64_t v[3] = {std::abs(int64_t(dx)), std::abs(int64_t(dy)), std::abs(int64_t(dz))};
    std::sort(v, v + 3);
    // For (100, 40, -20) the sum is 3000 + 480 + 180 = 3660. distanceEstimate makes that 114,
    // against a true length of about 109.5, and octagonalLength makes it 457.
    return 30 * v[2] + 12 * v[1] + 9 * v[0];
}

} // namespace

int32_t distanceEstimate(int32_t dx, int32_t dy, int32_t dz) {
    return int32_t(octagonalSum(dx, dy, dz) / 32);
}

int32_t octagonalLength(int32_t dx, int32_t dy, int32_t dz) {
    return int32_t(octagonalSum(dx, dy, dz) / 8);
}

void placementSplineStart(Object* obj) {
    obj->flags &= ~uint32_t(OBJ_NOT_KEY_DRIVEN);
    if (!(obj->flags2 & kFlags2LoopSoundOff)) obj->flags2 |= kFlags2LoopSoundAllowed;
    obj->flags |= keysPlaying;
}

void placementSplineStartBare(Object* obj) {
    obj->flags &= ~uint32_t(OBJ_NOT_KEY_DRIVEN);
    obj->flags |= keysPlaying;
}

int32_t groupCount(const Placement* p) {
    return p != nullptr && p->group() != 0 ? int32_t(rd32(ptr32<uint8_t>(p->group(), 4))) : 0;
}

Placement* groupEntry(const Placement* p, int32_t entry) {
    // The list's first word is its count, so entry k lies at offset 4k and entry 0 would read the
    // count as an address.
    if (entry < 1 || entry > groupCount(p)) return nullptr;
    const Addr32 member = rd32(ptr32<uint8_t>(p->group() + 4 * uint32_t(entry), 4));
    return member != 0 ? ptr32<Placement>(member) : nullptr;
}

Object* groupEntryObject(const Placement* p, int32_t entry) {
    return placementLiveObject(groupEntry(p, entry));
}

Object* placementObject(const Placement* p) {
    return p != nullptr && p->liveObject() != 0 ? ptr32<Object>(p->liveObject()) : nullptr;
}

Object* placementLiveObject(const Placement* p) {
    // A killed object can still be linked from its placement, so the flag has to be tested as well
    // as the pointer.
    Object* o = placementObject(p);
    return o != nullptr && !(o->flags & OBJ_KILLED) ? o : nullptr;
}
