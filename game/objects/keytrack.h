// Keyframe tracks: timed keys in the level image that move (vector keys, cubic Hermite in Q15), turn
// (quaternion keys) and scale an object; the cursor that walks a track; the key set of three tracks
// with its three cursors.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

inline constexpr int kVectorKeyBytes = 32;
inline constexpr int kRotationKeyBytes = 10;
inline constexpr uint8_t kTrackKindRotation = 1;
inline constexpr uint8_t kTrackLoopFlags = 0x2 | 0x4;
inline constexpr uint8_t kTrackNoReverse = 0x4;
// Time-word unit bit: 0 frames within the key, 1 a Q15 fraction of the key's duration.
inline constexpr uint16_t kCursorFraction = 1;
inline constexpr int32_t kQ15One = 32768;
// Seek time meaning "the end of the keys".
inline constexpr int32_t kKeyTimeEnd = 65535;

// A track (level image, 8 bytes).
struct KeyTrack {
    uint8_t raw[8];

    Addr32 keys() const { return rd32(raw + 0); }
    int16_t count() const { return rdI16(raw + 4); }
    uint8_t kind() const { return rd8(raw + 6); }
    uint8_t endFlags() const { return rd8(raw + 7); }
    bool loops() const { return (endFlags() & kTrackLoopFlags) != 0; }
    bool isRotation() const { return kind() == kTrackKindRotation; }
    int keyBytes() const { return isRotation() ? kRotationKeyBytes : kVectorKeyBytes; }
    // The key's first bytes: i16 duration in frames, then the value (three i16, or a quaternion).
    const uint8_t* key(int32_t i) const {
        return ptr32<uint8_t>(keys() + uint32_t(i) * keyBytes(), keyBytes());
    }
    int16_t duration(int32_t i) const { return rdI16(key(i)); }
};
static_assert(sizeof(KeyTrack) == 8);

// A key set (level image): three track pointers, three shared cursors, and the 4.12 rotation matrix
// written when the object's rotation is driven as a matrix.
struct KeySet {
    uint8_t raw[64];

    KeyTrack* track(int i) const { return ptr32<KeyTrack>(rd32(raw + 4 * i)); }
    KeyCursor* cursor(int i) { return reinterpret_cast<KeyCursor*>(raw + 16 + 4 * i); }
    int16_t matrix(int r, int c) const { return rdI16(raw + 32 + 2 * (3 * r + c)); }
    void setMatrix(const int16_t m[3][3]);
};
static_assert(sizeof(KeySet) == 64);
inline constexpr int kKeySetPosition = 0;
inline constexpr int kKeySetRotation = 1;
inline constexpr int kKeySetScale = 2;
// Byte offset, in a Model, of its default key set pointer.
inline constexpr uint32_t kModelDefaultKeySet = 40;

// Cursor units.
void keyCursorConvert(KeyCursor* cursor, int32_t duration, bool toFraction);

// Track primitives.
int32_t keyTrackKeyStart(const KeyTrack* track, int32_t n);
int32_t keyTrackDuration(const KeyTrack* track, const KeyCursor* cursor);
void keyTrackSeek(const KeyTrack* track, KeyCursor* cursor, int32_t time);
int32_t keyCursorAtEnd(const KeyTrack* track, const KeyCursor* cursor);
bool keyCursorValid(const KeyTrack* track, const KeyCursor* cursor);
const int16_t* keyTrackRewindA(const KeyTrack* track, KeyCursor* cursor);
const int16_t* keyTrackToLastShort(const KeyTrack* track, KeyCursor* cursor);
const int16_t* keyTrackToLast(const KeyTrack* track, KeyCursor* cursor);
int32_t keyTrackAdvance(const KeyTrack* track, KeyCursor* cursor);
int32_t keyTrackRetreat(const KeyTrack* track, KeyCursor* cursor);
const int16_t* keyTrackForward(const KeyTrack* track, KeyCursor* cursor);
const int16_t* keyTrackBackward(const KeyTrack* track, KeyCursor* cursor);
int32_t evalKeyPair(const KeyTrack* track, const KeyCursor* cursor, int16_t quat[4]);
int32_t evalRotationTrack(const KeyTrack* track, const KeyCursor* cursor, int16_t out[3]);
void stepKeySet(const KeyTrack* trackA, const KeyCursor* cursorA, const KeyTrack* trackB, KeyCursor* cursorB);
const int16_t* evalPositionTrack(const KeyTrack* track, int32_t distance, KeyCursor* cursor);
void hermite3(int16_t out[3], int32_t t, const uint8_t* keyA, const uint8_t* keyB);
// The Euler order in which rotation keys become an object's three angles (rotMatrix composes them).
uint32_t keyRotationOrder();

// Key sets of objects.
KeySet* objectKeySet(const Object* obj, int32_t* perObject, int32_t* relative);
KeyCursor* keyCursorA(Object* obj, KeySet* keySet, int32_t perObject, int32_t relative);
KeyCursor* keyCursorB(Object* obj, KeySet* keySet, int32_t perObject, int32_t relative);
KeyCursor* keyCursorC(Object* obj, KeySet* keySet, int32_t perObject, int32_t relative);
// The Object's key set with the three cursors that keyCursorA, B and C choose for it (its own for a
// key-driven child or a model's key set, else the key set's shared ones); null without a key set.
KeySet* objectKeyCursors(Object* obj, KeyCursor* cursors[3], int32_t* relative = nullptr);
KeyTrack* objectKeyTrack(const Object* obj);
KeyTrack* objectKeyTrackB(const Object* obj);
int32_t objectKeyDuration(const Object* obj);
int32_t objectKeyTime(const Object* obj, const KeyCursor* cursor);
void keyCursorsReset(Object* obj, KeyCursor* a, KeyCursor* b, KeyCursor* c);
int32_t keySetFinished(KeySet* keySet, KeyCursor* a, KeyCursor* b, KeyCursor* c);
void objectApplyPlacementKeys(Object* obj, GameState* gameState);
void objectSeekKeys(Object* obj, int32_t time, KeyCursor* a, KeyCursor* b, KeyCursor* c);
int32_t objectEvalKeys(Object* obj, KeyCursor* a, KeyCursor* b, KeyCursor* c, int32_t direction);
int32_t objectStepKeys(Object* obj, KeySet* keySet, KeyCursor* const cursors[3], int32_t direction,
                       int32_t relative);
