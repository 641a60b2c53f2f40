#include "game/render/fogtable.h"

#include <algorithm>
#include <climits>

#include "platform/sys/addr32.h"
#include "game/core/fixed.h"
#include "game/render/geometry.h"

int16_t* fogTable = nullptr;
int32_t fogStartDepth = INT32_MAX;
int32_t fogCueDepth = INT32_MAX;

void fogReset() {
    fogTable = nullptr;
    fogStartDepth = INT32_MAX;
    fogCueDepth = INT32_MAX;
}

void fogFadeUpdate(const LevelHeader* level) {
    const auto* header = reinterpret_cast<const uint8_t*>(level);
    fogTable = ptr32<int16_t>(rd32(header + fogfield::kFogTable), kFogTableEntries);
    const int64_t far = rd16(header + fogfield::kFogFar);
    const int64_t near = rd16(header + fogfield::kFogNear);
    if (far == near) return;
    // Depth-cue factor at depth z: B + A x 4096 / z, 0 at the near distance and 4096 at the far one.
    const int64_t b = far * fx::kOne / (far - near);
    const int64_t k = (int64_t(gTransformRegs.projection) * 32767) >> 8;
    const int64_t a = std::clamp(-(far * near / (far - near)), -k, k);
    // A far distance of 0 leaves no fade to start: nothing is fogged.
    fogStartDepth = b != 0 ? int32_t(std::clamp<int64_t>(-a * fx::kOne / b, INT32_MIN, INT32_MAX)) : INT32_MAX;
    fogCueDepth = rdI16(header + fogfield::kCueDepth) != -1 ? fogStartDepth : rdI32(header + fogfield::kCueDepth);
    if (fogTable == nullptr) return;
    for (uint32_t i = 0; i < kFogTableEntries; ++i)
        fogTable[i] = int16_t(std::clamp<int64_t>(b + a * fx::kOne / (4 * int64_t(i) + 1), 0, fx::kOne));
}

int32_t fogFactorAt(int32_t depth) {
    if (fogTable == nullptr) return 0;
    return fogTable[std::clamp<int32_t>(depth >> 2, 0, kFogTableEntries - 1)];
}
