/*
 * Steps the animations stored in the level image by overwriting live data in place: texture
 * coordinates, texels in board memory, and vertex positions or colours. The flip-book steps take a
 * time from the caller, position loops read the shared animation clock that advanceAnimClock
 * moves, and colour cycles run on a counter kept in their own record. The steppers follow the
 * image's pointers and counts without range checks of their own, so levelAnimValidate has to
 * accept a level before they run on it.
 */
#include "game/render/levelanim.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "game/core/diag.h"
#include "game/core/fixed.h"
#include "game/core/levelfile.h"
#include "game/render/worldtree.h"
#include "platform/glide/glide.h"

int64_t animClock = 0;
int64_t animClockTicks = 0;

namespace {

constexpr int32_t kNccFormat = 1; // YIQ 4-2-2: the NCC table travels with the texels
constexpr uint32_t kNccPartialData = 141;
constexpr uint32_t kPartialData = 12;
constexpr uint32_t kUVBlockBytes = 16;

// Address of a texture's record, or 0 for an index past the table, which stepTextureEntry reports
// as a missing texture.
Addr32 textureRecord(uint32_t index) {
    if (index >= gTextureCount) return 0;
    return rd32(ptr32<uint8_t>(gTextureTable + 4 * index, 4));
}

// One flip-book entry: frame k's source texture replaces the target's texels in board memory.
void stepTextureEntry(uint8_t* entry, uint32_t time) {
    using namespace texanim;
    const uint32_t frames = rd32(entry + kFrameCount), period = rd32(entry + kPeriod);
    if (frames == 0 || period == 0) return;
    // Each frame lasts period units of time and the loop repeats: with period 4 and 3 frames, time
    // 9 gives 9 / 4 = 2, and time 14 gives 3 % 3 = 0.
    const uint32_t k = (time / period) % frames;
    const uint8_t* frame = ptr32<uint8_t>(addr32(entry) + kFrames + k * kFrameBytes, kFrameBytes);
    const uint32_t source = rd32(frame), offset = rd32(frame + 4);
    // The frame is noted whether or not it can be downloaded.
    wr16(entry + kLastFrame, uint16_t(source));
    wr16(entry + kLastFrame + 2, uint16_t(offset));
    // The source index belongs to the frame and the target index to the entry: the source supplies
    // the texels, the target the board address they go to.
    const Addr32 s = textureRecord(source), t = textureRecord(rd32(entry + kTarget));
    if (s == 0 || t == 0) {
        diagPrintf("texture flip-book: texture %u or %u not in the level\n", source, rd32(entry + kTarget));
        return;
    }
    const uint8_t* src = ptr32<uint8_t>(s, texrec::kHeaderBytes);
    uint8_t* dst = ptr32<uint8_t>(t, texrec::kHeaderBytes);
    GrTexInfo info{};
    info.smallLod = GrLOD_t(rdI32(src + texrec::kSmallLod));
    info.largeLod = GrLOD_t(rdI32(src + texrec::kLargeLod));
    info.aspectRatio = GrAspectRatio_t(rdI32(src + texrec::kAspect));
    info.format = GrTextureFormat_t(rdI32(src + texrec::kFormat));
    info.data = rd32(src + texrec::kData);
    const bool ncc = info.format == kNccFormat;
    // Texels in this format are decoded through the NCC table, so the target's record must take
    // over the source's table along with its texels.
    if (ncc) std::memcpy(dst + texrec::kNcc, src + texrec::kNcc, texrec::kNccBytes);
    const FxU32 address = rd32(dst + texrec::kTexMemAddress);
    // Offset 0 means a whole texture is downloaded. Any other offset marks a partial frame: a run
    // of rows read from inside the source record and written over rows 0 to rows - 1 of the
    // target.
    if (offset == 0) {
        grTexDownloadMipMap(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
    } else {
        const uint32_t rows = rd32(entry + kRows);
        const Addr32 data =
            ncc ? s + kNccPartialData + (offset >> 1) : s + kPartialData + 4 * rd32(entry + kRowBase) + offset;
        // The rows read must lie in the source record.
        uint32_t width = 0, height = 0;
        const bool known = textureLevelSize(info.smallLod, info.aspectRatio, &width, &height) &&
                           textureFormatValid(info.format);
        // Glide formats from 8 up take two bytes a texel, so 32 rows of width 64 need 2048 bytes
        // below format 8 and 4096 from it on. The sums are 64 bits wide so that a large row count
        // cannot wrap and pass the range test.
        const uint64_t bytes = uint64_t(rows) * width * (info.format >= 8 ? 2 : 1);
        const uint64_t end = uint64_t(s) + texrec::kHeaderBytes + rd32(src + texrec::kTexelBytes);
        if (rows == 0 || !known || uint64_t(data) + bytes > end) {
            diagPrintf("texture flip-book: partial frame of texture %u outside it\n", source);
        } else {
            grTexDownloadMipMapLevelPartial(GR_TMU0, address, info.smallLod, info.largeLod, info.aspectRatio,
                                            info.format, GR_MIPMAPLEVELMASK_BOTH, ptr32<uint8_t>(data, uint32_t(bytes)),
                                            0, int(rows) - 1);
        }
    }
}

// k = (phase + time) % frames, taken into 0..frames - 1 so a negative phase cannot index before the
// keys.
int32_t loopFrame(int32_t phase, int64_t time, int32_t frames) {
    // The remainder takes the sign of the sum: phase -3 at time 1 with 8 frames gives -2, which
    // becomes key 6. The caller must ensure frames is above 0.
    const int32_t k = int32_t((phase + time) % frames);
    return k < 0 ? k + frames : k;
}

// The record's own counter one frame on. Past the top of its i32 it goes on at the value that shows the
// same key (equal modulo the frame count), so a colour cycle neither repeats nor skips a key there.
int32_t nextOwnCount(int32_t count, int32_t frames) {
    if (count < INT32_MAX) return count + 1;
    // With 10 frames, INT32_MAX shows key 7 and the count goes on at 8. Without a positive frame
    // count there is no key to keep, and a remainder by 0 must not be taken.
    return frames > 0 ? INT32_MAX % frames + 1 : fx::addWrap(count, 1);
}

// Writes each target as its stored base plus the current key. Nothing is added to the vertex's
// last value, so the result does not drift and frames missed out of view leave no error. The phase
// lets several vertices share one key loop at different points.
void animateTargets(const uint8_t* rec, bool colourMode) {
    using namespace vertexanim;
    const int32_t frames = rdI32(rec + kFrameCount);
    const int32_t targets = rdI32(rec + kTargetCount);
    if (frames <= 0 || targets <= 0) return;
    const uint8_t* keys = ptr32<uint8_t>(rd32(rec + kKeys), uint32_t(frames) * 6);
    const uint8_t* list = ptr32<uint8_t>(rd32(rec + kTargets), uint32_t(targets) * kTargetBytes);
    // Position loops follow the global clock; colour cycles the record's own counter.
    const int64_t time = colourMode ? rdI32(rec + kCounter) : animClockTicks;
    for (int32_t i = 0; i < targets; ++i) {
        const uint8_t* t = list + i * kTargetBytes;
        uint8_t* vertex = ptr32<uint8_t>(rd32(t), world::kVertexBytes);
        const uint8_t* key = keys + loopFrame(rdI16(t + 10), time, frames) * 6;
        for (int c = 0; c < 3; ++c) {
            // A colour base of 200 with a key of 100 is held at 255; a position is stored as the
            // low 16 bits of the sum.
            const int32_t value = rdI16(t + 4 + 2 * c) + rdI16(key + 2 * c);
            if (colourMode)
                wr8(vertex + world::kVertexColour + c, uint8_t(std::clamp(value, 0, 255)));
            else
                wr16(vertex + 2 * c, uint16_t(value));
        }
    }
}

// Sets each target to A + (B - A) * weight / 4096, so weight 0 gives A, 4096 gives B, and 1024
// between 100 and 200 gives 125. Blends run in list order, so one may read a vertex that an
// earlier one has just written.
void applyBlends(const uint8_t* rec, bool colourMode) {
    using namespace vertexanim;
    const int32_t blends = rdI32(rec + kBlendCount);
    if (blends <= 0) return;
    const uint8_t* list = ptr32<uint8_t>(rd32(rec + kBlends), uint32_t(blends) * kBlendBytes);
    for (int32_t i = 0; i < blends; ++i) {
        const uint8_t* b = list + i * kBlendBytes;
        uint8_t* target = ptr32<uint8_t>(rd32(b), world::kVertexBytes);
        const uint8_t* a = ptr32<uint8_t>(rd32(b + 4), world::kVertexBytes);
        const uint8_t* s = ptr32<uint8_t>(rd32(b + 8), world::kVertexBytes);
        const int64_t weight = rdI32(b + 12);
        for (int c = 0; c < 3; ++c) {
            if (colourMode) {
                const int32_t va = rd8(a + world::kVertexColour + c), vb = rd8(s + world::kVertexColour + c);
                // The shift rounds down, also for a falling value: from 200 towards 100 with
                // weight 1, -100 >> 12 is -1 and the result is 199.
                wr8(target + world::kVertexColour + c, uint8_t(va + int32_t(((vb - va) * weight) >> 12)));
            } else {
                const int32_t va = rdI16(a + 2 * c), vb = rdI16(s + 2 * c);
                wr16(target + 2 * c, uint16_t(va + int32_t(((vb - va) * weight) >> 12)));
            }
        }
    }
}

} // namespace

void animUVTableStep(Addr32 table, uint32_t time) {
    if (table == 0 || time == 0xFFFFFFFF) return;
    const uint32_t count = rd32(ptr32<uint8_t>(table, 4));
    const uint8_t* entries = ptr32<uint8_t>(table + 4, count * 12);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * 12;
        const uint32_t frames = rd32(e + 4), period = rd32(e + 8);
        // Either value at zero would make the next line divide by zero, so such an entry stays on
        // the coordinates it has.
        if (frames == 0 || period == 0) continue;
        const uint32_t k = (time / period) % frames;
        const Addr32 target = rd32(e);
        // The live block sits just in front of its frames, hence 1 + k: frame 0 is read from
        // target + 16 and frame 2 from target + 48.
        std::memmove(ptr32<uint8_t>(target, kUVBlockBytes),
                     ptr32<uint8_t>(target + kUVBlockBytes * (1 + k), kUVBlockBytes), kUVBlockBytes);
    }
}

void animTextureTableStep(Addr32 table, uint32_t time, PrimBuffer*, OrderingTable*) {
    if (table == 0) return;
    const uint32_t count = rd32(ptr32<uint8_t>(table, 4));
    const uint8_t* entries = ptr32<uint8_t>(table + 4, count * 4);
    for (uint32_t i = 0; i < count; ++i)
        if (uint8_t* entry = ptr32<uint8_t>(rd32(entries + 4 * i), texanim::kFrames))
            stepTextureEntry(entry, time);
}

void advanceAnimClock(int32_t delta) {
    animClock += delta;
    // Derived from the full clock and not counted separately, so fractions of a frame add up: two
    // steps of 128 make one tick.
    animClockTicks = animClock >> 8;
}

// Runs in two passes over the records: all offsets first, then all blends. A blend's sources may
// be vertices that another record moves, so blending inside the first loop could mix this frame's
// positions with the last one's.
void updateVertexAnims(const LevelHeader* level, const CameraState* camera) {
    using namespace vertexanim;
    const auto* header = reinterpret_cast<const uint8_t*>(level);
    const uint32_t count = rd32(header + kLevelCount);
    if (count == 0) return;
    uint8_t* records = ptr32<uint8_t>(rd32(header + kLevelArray), count * kBytes);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* rec = records + i * kBytes;
        const uint32_t flags = rd32(rec + kFlags);
        if (flags & DISABLED) {
            // Clearing the bit here also keeps the second pass from blending a disabled record.
            // Its counter stands still until it is enabled again.
            wr32(rec + kFlags, flags & ~VISIBLE);
            continue;
        }
        // Counted before the view test, so a colour cycle keeps its pace while out of sight and
        // comes back at the right key.
        wr32(rec + kCounter, uint32_t(nextOwnCount(rdI32(rec + kCounter), rdI32(rec + kFrameCount))));
        const Sphere s{rdI16(rec + kSphere), rdI16(rec + kSphere + 2), rdI16(rec + kSphere + 4), rd16(rec + kSphere + 6)};
        if (!sphereInFrustum(s, camera)) continue; // keeps its visible bit from earlier frames
        wr32(rec + kFlags, flags | VISIBLE);
        animateTargets(rec, (flags & COLOUR) != 0);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = records + i * kBytes;
        const uint32_t flags = rd32(rec + kFlags);
        if (flags & VISIBLE) applyBlends(rec, (flags & COLOUR) != 0);
    }
}

// Walks the same tables as the steppers and checks each array before reading an element from it.
// Returns at the first fault found, so the text names one problem even if there are more.
const char* levelAnimValidate(const LevelHeader* level, Addr32 image, uint32_t bytes) {
    const uint64_t end = uint64_t(image) + bytes;
    // The end is compared in 64 bits: address 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32
    // bits and look as if it lay inside.
    auto inside = [&](Addr32 a, uint64_t size) { return a >= image && uint64_t(a) + size <= end; };
    const auto* header = reinterpret_cast<const uint8_t*>(level);
    for (const uint32_t field : {texanim::kLevelTableA, texanim::kLevelTableB}) {
        const Addr32 table = rd32(header + field);
        if (table == 0) continue;
        if (!inside(table, 4)) return "flip-book table outside the image";
        const uint32_t count = rd32(ptr32<uint8_t>(table, 4));
        if (!inside(table, 4 + uint64_t(count) * 4)) return "flip-book table outside the image";
        for (uint32_t i = 0; i < count; ++i) {
            const Addr32 entry = rd32(ptr32<uint8_t>(table + 4 + 4 * i, 4));
            if (entry == 0) continue;
            if (!inside(entry, texanim::kFrames)) return "flip-book entry outside the image";
            const uint64_t frames = rd32(ptr32<uint8_t>(entry + texanim::kFrameCount, 4));
            if (!inside(entry, texanim::kFrames + frames * texanim::kFrameBytes)) return "flip-book frames outside the image";
        }
    }
    using namespace vertexanim;
    const uint32_t count = rd32(header + kLevelCount);
    if (count == 0) return nullptr;
    const Addr32 records = rd32(header + kLevelArray);
    if (!inside(records, uint64_t(count) * kBytes)) return "vertex animations outside the image";
    auto vertexInside = [&](Addr32 v) { return inside(v, world::kVertexBytes); };
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = ptr32<uint8_t>(records + i * kBytes, kBytes);
        const int32_t frames = rdI32(rec + kFrameCount), targets = rdI32(rec + kTargetCount);
        const int32_t blends = rdI32(rec + kBlendCount);
        // The same condition under which animateTargets does any work; with no frames or no
        // targets the two pointers are not followed and may hold anything.
        if (frames > 0 && targets > 0) {
            if (!inside(rd32(rec + kKeys), uint64_t(frames) * 6)) return "vertex animation keys outside the image";
            const Addr32 list = rd32(rec + kTargets);
            if (!inside(list, uint64_t(targets) * kTargetBytes)) return "vertex animation targets outside the image";
            for (int32_t t = 0; t < targets; ++t)
                if (!vertexInside(rd32(ptr32<uint8_t>(list + uint32_t(t) * kTargetBytes, 4))))
                    return "vertex animation target outside the image";
        }
        if (blends > 0) {
            const Addr32 list = rd32(rec + kBlends);
            if (!inside(list, uint64_t(blends) * kBlendBytes)) return "vertex animation blends outside the image";
            for (int32_t b = 0; b < blends; ++b) {
                const uint8_t* e = ptr32<uint8_t>(list + uint32_t(b) * kBlendBytes, kBlendBytes);
                // The target and both sources are checked, since applyBlends reads two vertices
                // and writes the third.
                if (!vertexInside(rd32(e)) || !vertexInside(rd32(e + 4)) || !vertexInside(rd32(e + 8)))
                    return "vertex animation blend outside the image";
            }
        }
    }
    return nullptr;
}

// 01:02:03.004 gives (62 * 60 + 3) * 1000 + 4 = 3723004. The value starts again from 0 at
// midnight, so a difference taken across it needs care.
uint32_t systemTimeToMs(const SystemTime* t) {
    return ((uint32_t(t->hour) * 60 + t->minute) * 60 + t->second) * 1000 + t->milliseconds;
}
