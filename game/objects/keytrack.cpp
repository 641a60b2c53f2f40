/*
 * Plays key-frame tracks that drive an object's position, rotation and scale. A cursor holds a key
 * number and a time word, counting either frames into that key or a Q15 fraction of its span; the
 * track functions move the cursor, and the evaluators turn it into a vector, angles or a
 * quaternion. The object functions first ask objectKeySet which key set applies and who owns its
 * cursors, then seek or step them, and objectStepKeys writes the results into the object or the
 * key set's matrix. Code that steps by frames converts a fraction cursor first, because
 * evalPositionTrack leaves its cursor in fraction form.
 */
#include "game/objects/keytrack.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/render/geometry.h"

namespace {

// The result vector that keyTrackForward, keyTrackBackward and evalPositionTrack hand back; the next
// call overwrites it.
int16_t gSharedVector[3];

// Rotating x, y, z read as static z, y, x: the three angles that rotMatrix composes (Rx Ry Rz).
constexpr uint32_t kObjectEulerOrder = eulerOrder(2, true, false, true);

// The time sits above the flag bit. Its unit depends on inFraction: frames into the key when the
// flag is clear, a Q15 fraction of the key's duration when it is set.
int32_t timeOf(const KeyCursor* c) {
    return c->timeWord() >> 1;
}
bool inFraction(const KeyCursor* c) {
    return (c->timeWord() & kCursorFraction) != 0;
}
bool keyInRange(const KeyTrack* t, int32_t key) {
    return key >= 0 && key < t->count();
}

// Values start 2 bytes into a key: four shorts in a rotation key, three in any other. The caller
// must have checked the key number, as no range test is made here.
const int16_t* keyValue(const KeyTrack* t, int32_t key, int keyBytes) {
    return ptr32<int16_t>(t->keys() + uint32_t(key) * uint32_t(keyBytes) + 2,
                          keyBytes == kRotationKeyBytes ? 4 : 3);
}
const int16_t* keyValue(const KeyTrack* t, int32_t key) {
    return keyValue(t, key, t->keyBytes());
}

void copy3(int16_t out[3], const int16_t* v) {
    for (int i = 0; i < 3; ++i)
        out[i] = v[i];
}

// Uses the angle order that rotMatrix composes, so the result can be stored as an object's rot or
// turned back into the same rotation.
void quatToAngles(const int16_t q[4], int16_t out[3]) {
    EulerAngles e;
    quatToEuler(q, e, kObjectEulerOrder);
    copy3(out, e);
}

// Evaluates a vector track at a key and time word.
int32_t evalVector(const KeyTrack* t, int32_t key, uint16_t timeWord, int16_t out[3]) {
    // A key outside the track leaves `out` untouched and returns 0.
    if (!keyInRange(t, key)) return 0;
    const int32_t time = timeWord >> 1;
    // A fraction is already scaled to kQ15One, so dividing by it gives the time back unchanged; a
    // frame count is scaled by the key's duration. Frame 3 of 12 becomes a quarter of kQ15One.
    const int32_t divisor = (timeWord & kCursorFraction) ? kQ15One : t->duration(key);
    // The key's own value is used where there is nothing to blend: time words 0 and 1 both mean
    // time 0, a zero duration cannot be divided by, and the last key has no key + 1 to read.
    if (timeWord < 2 || divisor == 0 || key == t->count() - 1) {
        copy3(out, keyValue(t, key));
        return 1;
    }
    hermite3(out, fx::mulWrap(time, kQ15One) / divisor, t->key(key), t->key(key + 1));
    return 1;
}

// Straight-line distance between two points. Each difference can reach 65535, so three squares can
// exceed 32 bits; the sum is built in 64 bits and capped before the root instead of wrapping to a
// short distance.
int32_t chordLength(const int16_t a[3], const int16_t b[3]) {
    uint64_t s = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t d = int64_t(b[i]) - a[i];
        s += uint64_t(d * d);
    }
    return int32_t(sqrtFixedBits(uint32_t(std::min<uint64_t>(s, UINT32_MAX)), 0));
}

// The rotation of the Object's Placement applied to a relative key value, through the geometry engine.
void rotateByPlacement(const Object* obj, const int16_t in[3], int16_t out[3]) {
    const Placement* p = obj->placement;
    // Without a rotation the value passes through unchanged and the shared transform registers are
    // not touched.
    if (p == nullptr || (p->rotX() == 0 && p->rotY() == 0 && p->yaw() == 0)) {
        copy3(out, in);
        return;
    }
    const int16_t angles[3] = {p->rotX(), p->rotY(), p->yaw()};
    int16_t m[3][3];
    rotMatrix(angles, m);
    TransformRegs& regs = gTransformRegs;
    // This overwrites the rotation, v0 and longVector in gTransformRegs and does not restore them,
    // so a caller cannot keep its own transform there across this call.
    std::copy(&m[0][0], &m[0][0] + 9, &regs.rotation[0][0]);
    regs.v0 = SVector{in[0], in[1], in[2]};
    regs.longVector[0] = regs.longVector[1] = regs.longVector[2] = 0;
    transformRotate();
    for (int i = 0; i < 3; ++i)
        out[i] = fx::trunc16(regs.rotated[i]);
}

// Steps a cursor for the given direction (0 stays) and reports whether the step went through.
bool stepCursor(const KeyTrack* t, KeyCursor* c, int32_t direction) {
    // A step that runs past either end reports false even though a looping track has already moved
    // its cursor to the wrapped place.
    if (direction >= 1) return keyTrackAdvance(t, c) != 0;
    if (direction < 0) return keyTrackRetreat(t, c) != 0;
    return true;
}

// The value of a rotation slot as angles or, for the matrix form, a matrix.
bool rotationValue(const KeyTrack* t, const KeyCursor* c, int16_t angles[3], int16_t m[3][3]) {
    // A quaternion track builds the matrix straight from the quaternion, not from the derived
    // angles; an angle track goes the other way and composes the matrix from its angles. Both
    // outputs are filled on success, so the caller can pick the form it stores.
    if (t->isRotation()) {
        int16_t q[4];
        if (!evalKeyPair(t, c, q)) return false;
        quatToMatrix(m, q);
        quatToAngles(q, angles);
        return true;
    }
    if (!evalRotationTrack(t, c, angles)) return false;
    rotMatrix(angles, m);
    return true;
}

// Object-owned cursors let objects that share a key set play it at their own times. Otherwise the
// cursors inside the key set are used, and objects using those advance together.
KeyCursor* cursorFor(Object* obj, KeySet* keySet, int i, int32_t perObject, int32_t relative) {
    if (perObject != 0 || relative != 0) return &obj->keyCursors()[i];
    return keySet != nullptr ? keySet->cursor(i) : nullptr;
}

// Null cursors are replaced by the ones the key set's flags choose.
void chooseCursors(Object* obj, KeySet* keySet, int32_t perObject, int32_t relative, KeyCursor* cursors[3]) {
    for (int i = 0; i < 3; ++i)
        if (cursors[i] == nullptr) cursors[i] = cursorFor(obj, keySet, i, perObject, relative);
}

} // namespace

// Stores nine halfwords row by row in bytes 32 to 49 of the key set; row 1, column 2, for example,
// goes to byte 32 + 2 * 5 = 42.
void KeySet::setMatrix(const int16_t m[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            wr16(raw + 32 + 2 * (3 * r + c), uint16_t(m[r][c]));
}

uint32_t keyRotationOrder() {
    return kObjectEulerOrder;
}

// Switches a cursor between frames and fraction in place. Both directions round down, so a round
// trip can lose a frame: frame 1 of 3 becomes 32768 / 3 = 10922, and 10922 * 3 >> 15 gives 0.
void keyCursorConvert(KeyCursor* cursor, int32_t duration, bool toFraction) {
    const uint16_t word = cursor->timeWord();
    // Time 0 means the same in both forms and its word is left as it is, so after a conversion the
    // flag may still not match the requested form.
    if (word < 2 || inFraction(cursor) == toFraction) return;
    // Keeps the division below from dividing by zero on a key without a duration.
    const int32_t d = duration <= 0 ? 1 : duration;
    const int32_t t = word >> 1;
    if (toFraction) {
        // The cap keeps the fraction below one whole key, since reaching the end of a span is
        // expressed as the next key at time 0.
        const int32_t f = std::min((t << 15) / d, kQ15One - 1);
        cursor->set(cursor->key(), uint16_t(f << 1 | kCursorFraction));
    } else {
        cursor->set(cursor->key(), uint16_t(((t * d) >> 15) << 1));
    }
}

// Sums the durations of the keys before n, which is the time at which key n starts. Passing the
// key count gives the length of the whole track; an n outside the track is clamped.
int32_t keyTrackKeyStart(const KeyTrack* track, int32_t n) {
    const int32_t end = std::clamp<int32_t>(n, 0, std::max<int32_t>(track->count(), 0));
    int32_t sum = 0;
    for (int32_t i = 0; i < end; ++i)
        sum += track->duration(i);
    return sum;
}

// Returns the cursor's time from the start of the track, not the track's length. With key 1
// starting at 10, a duration of 20 and a fraction of 16384, the result is 10 + (16384 * 20 >> 15)
// = 20. A null argument gives kKeyTimeEnd.
int32_t keyTrackDuration(const KeyTrack* track, const KeyCursor* cursor) {
    if (track == nullptr || cursor == nullptr) return kKeyTimeEnd;
    const int32_t key = cursor->key();
    int32_t time = keyTrackKeyStart(track, key);
    int32_t t = timeOf(cursor);
    if (inFraction(cursor)) t = keyInRange(track, key) ? (t * track->duration(key)) >> 15 : 0;
    return time + t;
}

// Places the cursor at a time counted from the start of the track, in frame form. With durations
// 10, 20 and 0, time 15 lands on key 1 at frame 5, time 30 on the last key, and time 35 wraps to
// key 0 at frame 5.
void keyTrackSeek(const KeyTrack* track, KeyCursor* cursor, int32_t time) {
    const int32_t count = track->count();
    if (count <= 0) {
        cursor->set(0, 0);
        return;
    }
    const int32_t total = keyTrackKeyStart(track, count);
    // Only times beyond the total wrap. A time equal to the total is kept, so that asking for the
    // end gives the last key and not the first.
    if (total > 0 && time > total) time %= total;
    for (int32_t i = 0; i < count && time < total; ++i) {
        const int32_t d = track->duration(i);
        // A key of zero duration fails this test and is passed over. A negative time stops at key
        // 0 and is raised to frame 0.
        if (time < d) {
            cursor->set(int16_t(i), uint16_t(std::max(time, 0) << 1));
            return;
        }
        time -= d;
    }
    cursor->set(int16_t(count - 1), 0); // the end: on the last key, as a forward step leaves it
}

// Gives -1 on the first key, 1 on the last and 0 anywhere else, including any time between keys.
// The first key is tested first, so a one-key track answers -1.
int32_t keyCursorAtEnd(const KeyTrack* track, const KeyCursor* cursor) {
    if (track == nullptr || cursor == nullptr) return 0;
    if (timeOf(cursor) != 0) return 0;
    if (cursor->key() == 0) return -1;
    return cursor->key() == track->count() - 1 ? 1 : 0;
}

// True only when the cursor stands exactly on an existing key; a cursor part of the way through a
// key gives false.
bool keyCursorValid(const KeyTrack* track, const KeyCursor* cursor) {
    return keyInRange(track, cursor->key()) && cursor->timeWord() < 2;
}

// The returned pointer refers to the track's own key data, not a copy. The cursor is reset even
// when the track is empty and null is returned.
const int16_t* keyTrackRewindA(const KeyTrack* track, KeyCursor* cursor) {
    if (track == nullptr) return nullptr;
    cursor->set(0, 0);
    return track->count() > 0 ? keyValue(track, 0) : nullptr;
}

// Steps through the keys with the rotation key size whatever the track's own size is, so it must
// be given a track of rotation keys; keyTrackToLast does the same for vector keys. A null or empty
// track leaves the cursor alone.
const int16_t* keyTrackToLastShort(const KeyTrack* track, KeyCursor* cursor) {
    if (track == nullptr || track->count() <= 0) return nullptr;
    cursor->set(int16_t(track->count() - 1), 0);
    return keyValue(track, track->count() - 1, kRotationKeyBytes);
}

const int16_t* keyTrackToLast(const KeyTrack* track, KeyCursor* cursor) {
    if (track == nullptr || track->count() <= 0) return nullptr;
    cursor->set(int16_t(track->count() - 1), 0);
    return keyValue(track, track->count() - 1, kVectorKeyBytes);
}

// Moves one frame forward. A key of duration 3 shows frames 0, 1 and 2, and the next step goes to
// the following key at frame 0. The result is 0 when the track runs out, on a looping track as
// well.
int32_t keyTrackAdvance(const KeyTrack* track, KeyCursor* cursor) {
    const int32_t key = cursor->key();
    if (!keyInRange(track, key)) return 0;
    // The frame count below would be meaningless on a fraction, so the cursor is brought to frames
    // first.
    keyCursorConvert(cursor, track->duration(key), false);
    const int32_t t = timeOf(cursor) + 1;
    if (t < track->duration(key)) {
        cursor->set(int16_t(key), uint16_t(t << 1));
        return 1;
    }
    if (key + 1 < track->count()) {
        cursor->set(int16_t(key + 1), 0);
        return 1;
    }
    cursor->set(track->loops() ? 0 : int16_t(key), 0);
    return 0;
}

// Moves one frame back, mirroring keyTrackAdvance: from frame 0 it goes to the last frame of the
// key before, so a key of duration 3 is entered at frame 2. Passing the start returns 0.
int32_t keyTrackRetreat(const KeyTrack* track, KeyCursor* cursor) {
    const int32_t key = cursor->key();
    if (!keyInRange(track, key)) return 0;
    keyCursorConvert(cursor, track->duration(key), false);
    const int32_t t = timeOf(cursor);
    // A key of zero duration has no last frame, so it is entered at frame 0 rather than at -1.
    auto atEndOf = [&](int32_t k) {
        cursor->set(int16_t(k), uint16_t(std::max(track->duration(k) - 1, 0) << 1));
    };
    if (t > 0) {
        cursor->set(int16_t(key), uint16_t((t - 1) << 1));
        return 1;
    }
    if (key > 0) {
        atEndOf(key - 1);
        return 1;
    }
    // Back past the start. A looping track's last key repeats its first, so it goes on from the key
    // before the last; a track of one key has no such key and stays on key 0.
    if (track->loops()) {
        atEndOf(std::max<int32_t>(track->count() - 2, 0));
    } else {
        cursor->set(0, 0);
    }
    return 0;
}

// Null can mean that the track ended, not just that an argument was null. On a looping track the
// cursor has then already wrapped, and the next call continues from there.
const int16_t* keyTrackForward(const KeyTrack* track, KeyCursor* cursor) {
    if (track == nullptr || cursor == nullptr || keyTrackAdvance(track, cursor) == 0) return nullptr;
    return evalRotationTrack(track, cursor, gSharedVector) ? gSharedVector : nullptr;
}

const int16_t* keyTrackBackward(const KeyTrack* track, KeyCursor* cursor) {
    if (track == nullptr || cursor == nullptr || keyTrackRetreat(track, cursor) == 0) return nullptr;
    return evalRotationTrack(track, cursor, gSharedVector) ? gSharedVector : nullptr;
}

int32_t evalKeyPair(const KeyTrack* track, const KeyCursor* cursor, int16_t quat[4]) {
    const int32_t key = cursor->key();
    if (!track->isRotation() || !keyInRange(track, key)) return 0;
    const int16_t* q0 = keyValue(track, key);
    // The blend position runs from 0 to 4095 here, not in Q15 as for vectors: frame 5 of 10 gives
    // 5 * 4096 / 10 = 2048.
    const int32_t divisor = inFraction(cursor) ? kQ15One : track->duration(key);
    if (cursor->timeWord() < 2 || divisor == 0 || key == track->count() - 1) {
        for (int i = 0; i < 4; ++i)
            quat[i] = q0[i];
        return 1;
    }
    const int32_t t = fx::mulWrap(timeOf(cursor), 4096) / divisor;
    quatSlerp(t, q0, keyValue(track, key + 1), quat, 0);
    return 1;
}

// Also serves position and scale tracks: a track that holds no quaternions is evaluated as a plain
// vector, and the three values come back as they are.
int32_t evalRotationTrack(const KeyTrack* track, const KeyCursor* cursor, int16_t out[3]) {
    if (track->isRotation()) {
        int16_t q[4];
        if (!evalKeyPair(track, cursor, q)) return 0;
        quatToAngles(q, out);
        return 1;
    }
    return evalVector(track, cursor->key(), cursor->timeWord(), out);
}

// Brings cursor B to the same time from the start as cursor A, even if the two tracks place their
// keys differently. A keeps its position. B takes on the fraction form when A has it, unless it
// lands exactly on a key.
void stepKeySet(const KeyTrack* trackA, const KeyCursor* cursorA, const KeyTrack* trackB,
                KeyCursor* cursorB) {
    if (trackA == nullptr || cursorA == nullptr || trackB == nullptr || cursorB == nullptr) return;
    keyTrackSeek(trackB, cursorB, keyTrackDuration(trackA, cursorA));
    if (inFraction(cursorA) && keyInRange(trackB, cursorB->key()))
        keyCursorConvert(cursorB, trackB->duration(cursorB->key()), true);
}

// Moves the cursor along the curve by a distance in world units instead of by time, so speed does
// not depend on how the keys are spaced. It adds up short chords until within 2 units of the
// distance. A call stops at the first key boundary it crosses, even if distance is left over. A
// distance of 0 takes the backward path.
const int16_t* evalPositionTrack(const KeyTrack* track, int32_t distance, KeyCursor* cursor) {
    if (track == nullptr || cursor == nullptr) return nullptr;
    const int32_t count = track->count();
    int32_t key = cursor->key();
    if (!keyInRange(track, key)) return nullptr;
    const bool forward = distance >= 1;
    // At the end of a track that does not loop there is nowhere further to go, so the last value
    // is returned and the cursor stays put.
    if (forward && key == count - 1 && !track->loops()) {
        copy3(gSharedVector, keyValue(track, key));
        return gSharedVector;
    }
    keyCursorConvert(cursor, track->duration(key), true);
    // The conversion leaves time 0 untouched, so a cursor still without the flag here is at the
    // start of its key.
    int32_t t = inFraction(cursor) ? timeOf(cursor) : 0;
    const int32_t wanted = std::abs(distance);
    int16_t at[3];
    evalVector(track, key, uint16_t(t << 1 | kCursorFraction), at);
    int32_t step = forward ? 512 : -512;
    int32_t length = 0;
    for (;;) {
        int32_t nextKey = key;
        int32_t nextT = t + step;
        bool crossed = false;
        // Going forward, a crossing lands exactly on the next key; the part of the step beyond it
        // is dropped.
        if (nextT >= kQ15One) {
            crossed = true;
            nextT = 0;
            nextKey = key + 1;
            if (nextKey > count - 1) nextKey = track->loops() ? 0 : count - 1;
        } else if (nextT < 0) {
            crossed = true;
            if (key > 0) {
                nextKey = key - 1;
                nextT += kQ15One;
            } else if (track->loops()) {
                // The last key of a looping track repeats the first, so going back from key 0
                // enters the span before the last key. A one-key track stays on key 0.
                nextKey = std::max<int32_t>(count - 2, 0);
                nextT += kQ15One;
            } else {
                nextT = 0;
            }
        }
        int16_t p[3];
        evalVector(track, nextKey, uint16_t(nextT << 1 | kCursorFraction), p);
        const int32_t chord = chordLength(at, p);
        // The trial point is accepted only if it does not pass the target by more than 2. With 100
        // wanted, 60 covered and a chord of 50, 110 is above 102, so the step is halved and tried
        // again from the same place.
        if (length + chord > wanted + 2) {
            step /= 2; // overshot: retry with half the step, down to 3
            if (std::abs(step) < 3) break;
            continue;
        }
        length += chord;
        key = nextKey;
        t = nextT;
        copy3(at, p);
        if (crossed || std::abs(length - wanted) <= 2) break;
        // On a slow stretch the points nearly coincide; doubling the step keeps the search from
        // creeping through it.
        if (chord < 2) step *= 2;
    }
    // The cursor is left in fraction form, which stepKeySet passes on to the cursor it
    // synchronizes.
    cursor->set(int16_t(key), uint16_t(t << 1 | kCursorFraction));
    copy3(gSharedVector, at);
    return gSharedVector;
}

// Cubic Hermite blend between two vector keys, with t in Q15. Each key has its value at byte 2,
// the outgoing tangent at byte 8 and the incoming one at byte 20; the span uses A's outgoing and
// B's incoming tangent.
void hermite3(int16_t out[3], int32_t t, const uint8_t* keyA, const uint8_t* keyB) {
    if (t == 0) {
        for (int i = 0; i < 3; ++i)
            out[i] = rdI16(keyA + 2 + 2 * i);
        return;
    }
    // The weights stay in Q15. For t = 16384, t2 is 8192 and t3 is 4096, giving h2 = 16384, h3 =
    // 4096 and h4 = -4096. h1 and h2 add up to kQ15One, so equal values with zero tangents stay
    // constant.
    const int32_t t2 = fx::mulWrap(t, t) >> 15;
    const int32_t t3 = fx::mulWrap(t2, t) >> 15;
    const int32_t h1 = 2 * t3 - 3 * t2 + kQ15One;
    const int32_t h2 = 3 * t2 - 2 * t3;
    const int32_t h3 = t3 - 2 * t2 + t;
    const int32_t h4 = t3 - t2;
    for (int i = 0; i < 3; ++i) {
        const int32_t a = rdI16(keyA + 2 + 2 * i);
        const int32_t b = rdI16(keyB + 2 + 2 * i);
        const int32_t outgoing = rdI32(keyA + 8 + 4 * i);
        const int32_t incoming = rdI32(keyB + 20 + 4 * i);
        // The sum is formed with wrapping arithmetic, so an intermediate result may leave the
        // 32-bit range as long as the final total fits.
        int32_t sum = fx::mulWrap(a, h1);
        sum = fx::addWrap(sum, fx::mulWrap(b, h2));
        sum = fx::addWrap(sum, fx::mulWrap(outgoing, h3));
        sum = fx::addWrap(sum, fx::mulWrap(incoming, h4));
        out[i] = fx::trunc16(sum >> 15);
    }
}

// A key set on the placement wins over the model's default one. `relative` is set only for the
// default set, whose positions are offsets from homePos. Both outputs are cleared first, so they
// are defined even when null is returned.
KeySet* objectKeySet(const Object* obj, int32_t* perObject, int32_t* relative) {
    *perObject = 0;
    *relative = 0;
    if (obj->placement != nullptr && obj->placement->keySet() != 0) {
        // A child object gets its own cursors, so it does not move the ones kept in the
        // placement's key set.
        if ((obj->flags & OBJ_CHILD) && !(obj->flags & OBJ_NOT_KEY_DRIVEN)) *perObject = 1;
        return ptr32<KeySet>(obj->placement->keySet());
    }
    if (obj->def == nullptr || obj->def->modelTable() == 0) return nullptr;
    const Addr32 model = *ptr32<uint32_t>(obj->def->modelTable());
    if (model == 0) return nullptr;
    const Addr32 keySet = rd32(ptr32<uint8_t>(model + kModelDefaultKeySet, 4));
    if (keySet == 0) return nullptr;
    *relative = 1;
    return ptr32<KeySet>(keySet);
}

KeyCursor* keyCursorA(Object* obj, KeySet* keySet, int32_t perObject, int32_t relative) {
    return cursorFor(obj, keySet, 0, perObject, relative);
}
KeyCursor* keyCursorB(Object* obj, KeySet* keySet, int32_t perObject, int32_t relative) {
    return cursorFor(obj, keySet, 1, perObject, relative);
}
KeyCursor* keyCursorC(Object* obj, KeySet* keySet, int32_t perObject, int32_t relative) {
    return cursorFor(obj, keySet, 2, perObject, relative);
}

// Fills all three cursor slots, with null in each if the object has no key set. `relative` may be
// null when the caller does not need it.
KeySet* objectKeyCursors(Object* obj, KeyCursor* cursors[3], int32_t* relative) {
    int32_t perObject = 0, rel = 0;
    KeySet* ks = objectKeySet(obj, &perObject, &rel);
    for (int i = 0; i < 3; ++i)
        cursors[i] = ks != nullptr ? cursorFor(obj, ks, i, perObject, rel) : nullptr;
    if (relative != nullptr) *relative = rel;
    return ks;
}

KeyTrack* objectKeyTrack(const Object* obj) {
    int32_t perObject, relative;
    KeySet* ks = objectKeySet(obj, &perObject, &relative);
    return ks != nullptr ? ks->track(kKeySetPosition) : nullptr;
}

KeyTrack* objectKeyTrackB(const Object* obj) {
    int32_t perObject, relative;
    KeySet* ks = objectKeySet(obj, &perObject, &relative);
    return ks != nullptr ? ks->track(kKeySetRotation) : nullptr;
}

// The length comes from the first track present, in the order position, rotation, scale; the
// others may be longer or shorter. No key set or no track gives 0.
int32_t objectKeyDuration(const Object* obj) {
    int32_t perObject, relative;
    KeySet* ks = objectKeySet(obj, &perObject, &relative);
    if (ks == nullptr) return 0;
    for (int i : {kKeySetPosition, kKeySetRotation, kKeySetScale})
        if (const KeyTrack* t = ks->track(i)) return keyTrackKeyStart(t, t->count());
    return 0;
}

// The cursor must belong to the track chosen here: position if there is one, otherwise rotation.
// With neither track the result is kKeyTimeEnd.
int32_t objectKeyTime(const Object* obj, const KeyCursor* cursor) {
    const KeyTrack* t = objectKeyTrack(obj);
    return keyTrackDuration(t != nullptr ? t : objectKeyTrackB(obj), cursor);
}

void keyCursorsReset(Object*, KeyCursor* a, KeyCursor* b, KeyCursor* c) {
    for (KeyCursor* cursor : {a, b, c})
        if (cursor != nullptr) cursor->set(0, 0);
}

// The slots are asked in order and the first nonzero answer wins, so a track standing on its first
// key returns -1 before later ones are looked at.
int32_t keySetFinished(KeySet* keySet, KeyCursor* a, KeyCursor* b, KeyCursor* c) {
    KeyCursor* cursors[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (const int32_t r = keyCursorAtEnd(keySet->track(i), cursors[i])) return r;
    return 0;
}

// Puts the object at the start of its keys: each track present is rewound and its first key
// written to the object. It also decides, through OBJ_KEY_MATRIX, where later steps store the
// rotation.
void objectApplyPlacementKeys(Object* obj, GameState*) {
    int32_t perObject, relative;
    KeySet* ks = objectKeySet(obj, &perObject, &relative);
    if (ks == nullptr) return;
    if (const KeyTrack* t = ks->track(kKeySetRotation)) {
        KeyCursor* c = keyCursorB(obj, ks, perObject, relative);
        // A non-null result means key 0 exists, so the evaluation below has a value to read and
        // its result is not tested.
        if (keyTrackRewindA(t, c) != nullptr) {
            int16_t angles[3], m[3][3];
            rotationValue(t, c, angles, m);
            // An object with its own cursors keeps its rotation as angles. Otherwise the matrix
            // goes into the shared key set, and the flag makes objectStepKeys keep updating it
            // there.
            if (perObject != 0 || relative != 0) {
                obj->rot = SVector{angles[0], angles[1], angles[2]};
            } else {
                ks->setMatrix(m);
                obj->flags |= OBJ_KEY_MATRIX;
            }
        }
    }
    if (const KeyTrack* t = ks->track(kKeySetPosition)) {
        if (const int16_t* v = keyTrackRewindA(t, keyCursorA(obj, ks, perObject, relative))) {
            if (relative != 0) {
                obj->pos = SVector{fx::trunc16(obj->homePos.x + v[0]), fx::trunc16(obj->homePos.y + v[1]),
                                   fx::trunc16(obj->homePos.z + v[2])};
            } else {
                obj->pos = SVector{v[0], v[1], v[2]};
            }
        }
    }
    if (const KeyTrack* t = ks->track(kKeySetScale)) {
        if (const int16_t* v = keyTrackRewindA(t, keyCursorC(obj, ks, perObject, relative)))
            obj->scale = SVector{v[0], v[1], v[2]};
    }
}

// Steps each track that has a cursor and writes its value. Returns 1 if any track ran past an end,
// looping ones included, or could not be evaluated. The tracks move independently, so one can
// finish while the others go on.
int32_t objectStepKeys(Object* obj, KeySet* keySet, KeyCursor* const cursors[3], int32_t direction,
                       int32_t relative) {
    int32_t result = 0;
    int16_t v[3];
    if (const KeyTrack* t = keySet->track(kKeySetScale); t != nullptr && cursors[2] != nullptr) {
        if (stepCursor(t, cursors[2], direction) && evalRotationTrack(t, cursors[2], v)) {
            // Components 1 and 2 go to z and y.
            obj->scale = SVector{v[0], v[2], v[1]};
        } else {
            result = 1;
        }
    }
    if (const KeyTrack* t = keySet->track(kKeySetRotation); t != nullptr && cursors[1] != nullptr) {
        int16_t m[3][3];
        // Unlike scale and position, which keep their old value when the step fails, rotation is
        // evaluated anyway, so the wrapped or held cursor still sets it.
        if (!stepCursor(t, cursors[1], direction)) result = 1;
        if (rotationValue(t, cursors[1], v, m)) {
            if (obj->flags & OBJ_KEY_MATRIX) {
                keySet->setMatrix(m);
            } else {
                obj->rot = SVector{v[0], v[1], v[2]};
            }
        } else {
            result = 1;
        }
    }
    if (const KeyTrack* t = keySet->track(kKeySetPosition); t != nullptr && cursors[0] != nullptr) {
        if (stepCursor(t, cursors[0], direction) && evalRotationTrack(t, cursors[0], v)) {
            if (relative != 0) {
                int16_t r[3];
                // The offsets are given in the placement's own frame and must be turned by its
                // rotation before homePos is added.
                rotateByPlacement(obj, v, r);
                obj->pos = SVector{fx::trunc16(obj->homePos.x + r[0]), fx::trunc16(obj->homePos.y + r[1]),
                                   fx::trunc16(obj->homePos.z + r[2])};
            } else {
                obj->pos = SVector{v[0], v[1], v[2]};
            }
        } else {
            result = 1;
        }
    }
    return result;
}

// Returns -1 when the object has no key set, otherwise the result of objectStepKeys. Direction 1
// or more steps forward, a negative one back, and 0 evaluates the cursors where they are.
int32_t objectEvalKeys(Object* obj, KeyCursor* a, KeyCursor* b, KeyCursor* c, int32_t direction) {
    int32_t perObject, relative;
    KeySet* ks = objectKeySet(obj, &perObject, &relative);
    if (ks == nullptr) return -1;
    KeyCursor* cursors[3] = {a, b, c};
    chooseCursors(obj, ks, perObject, relative, cursors);
    return objectStepKeys(obj, ks, cursors, direction, relative);
}

void objectSeekKeys(Object* obj, int32_t time, KeyCursor* a, KeyCursor* b, KeyCursor* c) {
    int32_t perObject, relative;
    KeySet* ks = objectKeySet(obj, &perObject, &relative);
    if (ks == nullptr) return;
    KeyCursor* cursors[3] = {a, b, c};
    chooseCursors(obj, ks, perObject, relative, cursors);
    // The end marker is replaced by a real length before seeking, since keyTrackSeek would treat
    // it as an ordinary time.
    if (time == kKeyTimeEnd) time = objectKeyDuration(obj);
    // Each track seeks by its own length, so a shorter one wraps: time 90 on a 60-frame track
    // lands on frame 30.
    for (int i = 0; i < 3; ++i)
        if (const KeyTrack* t = ks->track(i); t != nullptr && cursors[i] != nullptr)
            keyTrackSeek(t, cursors[i], time);
    // Direction 0 applies the sought positions without moving the cursors a further frame.
    objectStepKeys(obj, ks, cursors, 0, relative);
}
