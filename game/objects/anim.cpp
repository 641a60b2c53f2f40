/*
 * Moves an object's frame number through its current animation and keeps OBJ2_ANIM_ENDED for it.
 * objectAnimate steps by ticks or by distance moved, while the set, advance and retreat functions
 * step on request, all on the same frame and flag. They step only when animFrameCount finds an
 * animation; its -1 leaves the frame alone. The point functions write into a table that the object
 * merely points to.
 */
#include "game/objects/anim.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kReverseRate = 1000;

// The last frame of an animation of n frames; an animation without frames stands on frame 0.
int32_t lastFrame(int32_t n) {
    return n > 0 ? n - 1 : 0;
}

void frameSounds(Object* obj) {
    if (obj->def != nullptr && (obj->def->flags2() & DEF2_FRAME_SOUNDS) &&
        gObjectServices.soundPlayFrameSounds != nullptr)
        gObjectServices.soundPlayFrameSounds(obj);
}

// A step past either end wraps at once and leaves the flag set: with 4 frames, 3 forward gives 0
// and 0 backward gives 3.
void stepFrame(Object* obj, int32_t direction, int32_t n) {
    int32_t frame = obj->frame + direction;
    if (frame >= n) {
        frame = 0;
        obj->flags2 |= OBJ2_ANIM_ENDED;
    } else if (frame < 0) {
        frame = lastFrame(n);
        obj->flags2 |= OBJ2_ANIM_ENDED;
    }
    obj->frame = int16_t(frame);
    frameSounds(obj);
}

} // namespace

// -1 means no animation and 0 a record without frames, so callers test n < 0 and n > 0 apart.
int32_t animFrameCount(const Object* obj) {
    if (obj == nullptr || obj->def == nullptr || obj->def->animTable() == 0) return -1;
    if (obj->anim >= obj->def->animCount()) return -1;
    const Addr32 record = ptr32<uint32_t>(obj->def->animTable(), obj->anim + 1u)[obj->anim];
    if (record == 0) return -1;
    return rdI16(ptr32<uint8_t>(record + 2, 2));
}

int32_t animLastFrame(const Object* obj) {
    const int32_t n = animFrameCount(obj);
    return n > 0 ? n - 1 : 0;
}

uint32_t objectAnimate(Object* obj, int32_t rate) {
    int32_t direction = 1;
    // 1005 becomes 5 backward by distance and -1002 becomes -2 backward by ticks; exactly 1000 or
    // -1000 still runs forward.
    if (std::abs(rate) > kReverseRate) {
        rate += rate > 0 ? -kReverseRate : kReverseRate;
        direction = -1;
    }
    const int32_t n = animFrameCount(obj);
    if (rate < 1) {
        // Ticks count downward: at rate -3 the accumulator goes -1, -2, -3, then steps and returns
        // to 0. A positive rest left by distance stepping is cut to 0.
        obj->animAccum -= 1;
        if (obj->animAccum > 0) obj->animAccum = 0;
        if (obj->animAccum <= rate) {
            if (n >= 0) stepFrame(obj, direction, n);
            obj->animAccum = 0;
        }
    } else {
        int32_t d[3] = {std::abs(obj->pos.x - obj->refPos.x), std::abs(obj->pos.y - obj->refPos.y),
                        std::abs(obj->pos.z - obj->refPos.z)};
        std::sort(d, d + 3);
        // Approximate length without a root: 100 along one axis gives 3000 >> 5 = 93, which at
        // rate 40 makes two steps and carries 13 to the next call.
        obj->animAccum += (d[2] * 30 + d[1] * 12 + d[0] * 9) >> 5;
        while (obj->animAccum > rate) {
            if (n >= 0) stepFrame(obj, direction, n);
            obj->animAccum -= rate;
        }
    }
    return obj->flags2 & OBJ2_ANIM_ENDED;
}

int32_t setAnimation(Object* obj, int32_t anim, int32_t frame) {
    // A record without a type (a restart's pre-init scratch record) has no animation to set.
    if (obj->def == nullptr || anim < 0 || anim >= obj->def->animCount()) return -1;
    obj->anim = uint8_t(anim);
    // Cleared before animSetFrame, which may raise it again. A frame of -1 keeps the current frame
    // number.
    obj->flags2 &= ~OBJ2_ANIM_ENDED;
    animSetFrame(obj, frame, 0);
    return anim & 255;
}

int32_t animNextFrame(const Object* obj) {
    return std::min<int32_t>(obj->frame + 1, lastFrame(animFrameCount(obj)));
}

void animSetFrame(Object* obj, int32_t frame, int32_t wrap) {
    const int32_t n = animFrameCount(obj);
    if (frame == -1 || n < 0) return;
    bool store = true;
    // The flag waits until the last frame is asked for a second time. With 4 frames, advancing
    // from 2 gives 3 without the flag; the next advance raises it, or with wrap goes to 0.
    if (frame == lastFrame(n) && obj->frame == lastFrame(n)) obj->flags2 |= OBJ2_ANIM_ENDED;
    if (frame >= n) {
        obj->flags2 |= OBJ2_ANIM_ENDED;
        frame = lastFrame(n);
        store = wrap != 0;
    }
    if (wrap != 0 && (obj->flags2 & OBJ2_ANIM_ENDED)) {
        obj->flags2 &= ~OBJ2_ANIM_ENDED;
        frame = 0;
    }
    if (store) obj->frame = int16_t(frame);
}

int32_t animAdvance(Object* obj, int32_t wrap) {
    animSetFrame(obj, animNextFrame(obj), wrap);
    frameSounds(obj);
    return obj->frame;
}

int32_t animRetreat(Object* obj, int32_t wrap) {
    const int32_t n = animFrameCount(obj);
    if (n < 0) return obj->frame;
    int32_t frame = obj->frame - 1;
    if (frame < 0) {
        if (wrap != 0) {
            frame = lastFrame(n);
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
        } else {
            frame = 0;
            obj->flags2 |= OBJ2_ANIM_ENDED;
        }
    }
    obj->frame = int16_t(frame);
    frameSounds(obj);
    return obj->frame;
}

// Unlike animRetreat, this touches neither the ended flag nor the frame sounds.
void animBackOneFrame(Object* obj) {
    const int32_t n = animFrameCount(obj);
    if (n < 0) return;
    obj->frame = int16_t(obj->frame - 1 < 0 ? lastFrame(n) : obj->frame - 1);
}

int32_t eventAdvanceAnim(Object* obj, int32_t wrap) {
    animAdvance(obj, wrap);
    return 1;
}

int32_t eventSetAnim(Object* obj, int32_t anim, int32_t frame) {
    setAnimation(obj, anim, frame);
    return 1;
}

// The table needs room for n + 1 entries and must outlive its use, since the object keeps the
// pointer. Coordinates stay as the caller left them.
void attachPointTable(Object* obj, PointEntry* table, const uint16_t* ids, int32_t n) {
    obj->points = table;
    for (int32_t i = 0; i < n; ++i)
        table[i].id = ids[i];
    table[std::max(n, 0)].id = kPointTableEnd;
}

int32_t setPointById(Object* obj, int16_t x, int16_t y, int16_t z, uint16_t id) {
    // There is no stop at the first match, so entries with a duplicate id all get the point.
    for (PointEntry* e = obj->points; e != nullptr && e->id != kPointTableEnd; ++e) {
        if (e->id != id) continue;
        e->x = x;
        e->y = y;
        e->z = z;
    }
    return -1;
}

int32_t setPointByIdPacked(Object* obj, uint32_t xy, uint32_t zid) {
    return setPointById(obj, int16_t(uint16_t(xy)), int16_t(uint16_t(xy >> 16)), int16_t(uint16_t(zid)),
                        uint16_t(zid >> 16));
}

int32_t setPointByIdVector(Object* obj, const int16_t vector[3], uint16_t id) {
    return setPointById(obj, vector[0], vector[1], vector[2], id);
}
