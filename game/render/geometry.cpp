/*
 * Implements integer rotation, projection, lighting and fog on the one shared register block,
 * reached here as R. A point goes through the rotation rows, the translation, the range tests and
 * the perspective divide, leaving its screen point, sort depth and depth-cue factor behind. The
 * normal clip then reads the screen points, and the fog blends read that factor, so projection
 * comes before both. The lighting operations take their input colour from the same register they
 * write, so it must be loaded again before each use. The functions at the end load the inputs, run
 * one operation and copy its outputs.
 */
#include "game/render/geometry.h"

#include <algorithm>
#include <cstring>

#include "game/core/fixed.h"

TransformRegs gTransformRegs;

namespace {

TransformRegs& R = gTransformRegs;

constexpr int32_t kBootCentreX = 256;
constexpr int32_t kBootCentreY = 192;
constexpr int32_t kBootProjection = 320;

// (M[i][0] a0 + M[i][1] a1 + M[i][2] a2) >> 12 with the 32-bit sum wrapping.
int32_t rowProduct(const int16_t row[3], int64_t a0, int64_t a1, int64_t a2) {
    // The products need 64 bits because a 32-bit vector may be passed in. Wrapping comes before
    // the shift: with a row of {4096, 0, 0}, a component of 524288 gives 2^31, which wraps and
    // returns as -524288.
    int64_t sum = int64_t(row[0]) * a0 + int64_t(row[1]) * a1 + int64_t(row[2]) * a2;
    return fx::wrap32(sum) >> 12;
}

void rotate16(const int16_t m[3][3], const SVector& v, int32_t out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = rowProduct(m[i], v.x, v.y, v.z);
}

void rotate32(const int16_t m[3][3], const int32_t v[3], int32_t out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = rowProduct(m[i], v[0], v[1], v[2]);
}

void addTranslation(int32_t v[3]) {
    for (int i = 0; i < 3; ++i)
        v[i] = fx::addWrap(v[i], R.translation[i]);
}

bool outside16(int32_t v) {
    return v < -32768 || v > 32767;
}

// The range and depth tests of the rotate-translate operations.
uint32_t rangeFlags(const int32_t v[3]) {
    // The depth tests overlap. With the boot near limit of 160, depth 100 sets only the near bit,
    // -5 sets both near and outside, and 40000 sets only the 16-bit range bit.
    uint32_t f = 0;
    if (outside16(v[0])) f |= XFORM_X_RANGE;
    if (outside16(v[1])) f |= XFORM_Y_RANGE;
    if (outside16(v[2])) f |= XFORM_Z_RANGE;
    if (v[2] < 0 || v[2] > kDepthLimit) f |= XFORM_Z_OUTSIDE;
    if (v[2] < R.nearLimit) f |= XFORM_Z_NEAR;
    return f;
}

// 32-bit truncating division; the one quotient that does not fit (INT32_MIN / -1) wraps.
int32_t div32(int32_t a, int32_t b) {
    // The divisor must not be zero; callers test the depth first. The quotient truncates toward
    // zero, unlike the flooring shifts used elsewhere.
    return fx::wrap32(int64_t(a) / b);
}

// centre + (c x projection) / z, the product wrapping at 32 bits.
int32_t project(int32_t c, int32_t z, int32_t centre) {
    // With the boot view, c = 100 at depth 640 gives 100 * 320 / 640 = 50, which lands at screen x
    // 256 + 50 = 306.
    return fx::addWrap(centre, div32(fx::mulWrap(c, R.projection), z));
}

int32_t depthCueFactor(int32_t z) {
    return std::clamp(fx::addWrap(R.depthCueB, div32(R.depthCueA, z)), 0, fx::kOne);
}

// Lit colour of one normal: per channel (colour x min(back + c, 4096)) >> 12, still 32-bit.
void lightNormal(const SVector& n, int32_t lit[3]) {
    // Each light's term is the normal's product with one row of the light matrix. Negative terms
    // become 0, so a light behind the surface takes nothing away from the others. Capping the
    // intensity at 4096 means a channel never exceeds its input colour: 200 at intensity 2048
    // gives 100.
    int32_t l[3];
    rotate16(R.lightMatrix, n, l);
    for (int32_t& c : l)
        c = std::max<int32_t>(fx::trunc16(c), 0);
    int32_t c[3];
    rotate32(R.colorMatrix, l, c);
    const uint8_t colour[3] = {R.color.r, R.color.g, R.color.b};
    for (int i = 0; i < 3; ++i) {
        int32_t intensity = std::min(fx::addWrap(R.backColor[i], fx::trunc16(c[i])), fx::kOne);
        lit[i] = fx::mulWrap(colour[i], intensity) >> 12;
    }
}

// Linear blend toward the fog colour: 0 keeps c and 4096 gives far. For c = 100, far = 200 and a
// factor of 1024 the result is 125.
int32_t cueChannel(int32_t c, int32_t far) {
    return fx::addWrap(c, fx::mulWrap(fx::subWrap(far, c), R.depthCue) >> 12);
}

// Keeps the low 8 bits and does not saturate, so a caller whose values can leave 0..255 has to
// clamp them first.
void storeColour(ColorRGB& dst, const int32_t c[3]) {
    dst.r = uint8_t(c[0]);
    dst.g = uint8_t(c[1]);
    dst.b = uint8_t(c[2]);
}

} // namespace

// The matrices become zero, not identity, so they must be loaded before any point is transformed.
// The fog constants are zero too, which holds the depth-cue factor at 0 until a fog range is set.
void transformRegsReset() {
    std::memset(&R, 0, sizeof R);
    R.screenOffsetX = kBootCentreX;
    R.screenOffsetY = kBootCentreY;
    R.projection = kBootProjection;
    R.nearLimit = kBootProjection / 2;
}

void transformSetFogRange(uint16_t nearDist, uint16_t farDist) {
    // An empty range would divide by zero: far moves to near + near / 4, and one further when that is
    // still near (the fog commands' rule). Products are taken in 64 bits before the clamp.
    const int64_t n = nearDist;
    int64_t f = farDist;
    // Near 100 moves far to 125. Near 3 is still 3 after this step because 3 / 4 is 0, so the next
    // line makes far 4.
    if (f == n) f = n + n / 4;
    if (f == n) f += 1;
    // The factor is B + A / z. For near 1000 and far 5000, a is -1250 and B is 5120, giving 0 at
    // depth 1000, 2560 at 2000 and 4096 at 5000: fog thickens fastest close to near. The clamp
    // keeps a * 4096 within 32 bits.
    int64_t a = std::clamp<int64_t>(-(n * f / (f - n)), -32768, 32767);
    R.depthCueA = int32_t(a * fx::kOne);
    R.depthCueB = int32_t(f * fx::kOne / (f - n));
}

void transformRotateInPlace() {
    // All three rows are computed before the vector is overwritten, or the later rows would read
    // components already rotated. mac keeps the full 32-bit results.
    for (int i = 0; i < 3; ++i)
        R.mac[i] = rowProduct(R.rotation[i], R.inPlaceVector[0], R.inPlaceVector[1], R.inPlaceVector[2]);
    for (int i = 0; i < 3; ++i)
        R.inPlaceVector[i] = fx::trunc16(R.mac[i]);
}

void transformRotate() {
    rotate16(R.rotation, R.v0, R.rotated);
    rotate32(R.rotation, R.longVector, R.longRotated);
}

// The flags merge the tests of both vectors, so a value left over in the long vector can raise
// bits even when only v0 is of interest.
void transformRotTrans() {
    rotate16(R.rotation, R.v0, R.rotated);
    addTranslation(R.rotated);
    uint32_t f = rangeFlags(R.rotated);
    rotate32(R.rotation, R.longVector, R.longRotated);
    addTranslation(R.longRotated);
    f |= rangeFlags(R.longRotated);
    R.flags = f ? (f | XFORM_ANY) : 0;
}

// Points behind the viewer are still divided and stored, so the flags decide whether the result
// may be used. mac serves as scratch space and ends with the clamped screen x and y beside the
// unprojected depth.
void transformRotTransPers() {
    rotate16(R.rotation, R.v0, R.mac);
    addTranslation(R.mac);
    uint32_t f = rangeFlags(R.mac);
    int32_t x = R.mac[0], y = R.mac[1];
    const int32_t z = R.mac[2];
    if (z != 0) {
        x = project(x, z, R.screenOffsetX);
        y = project(y, z, R.screenOffsetY);
    }
    if (x < kScreenClampMin || x > kScreenClampMax) {
        x = std::clamp(x, kScreenClampMin, kScreenClampMax);
        f |= XFORM_SCREEN_X_CLAMP;
    }
    if (y < kScreenClampMin || y > kScreenClampMax) {
        y = std::clamp(y, kScreenClampMin, kScreenClampMax);
        f |= XFORM_SCREEN_Y_CLAMP;
    }
    R.mac[0] = x;
    R.mac[1] = y;
    R.flags = f ? (f | XFORM_ANY) : 0;
    R.screenXY0 = packScreenXY(x, y);
    R.screenZ0 = z;
    // At depth 0 there is nothing to divide by: the factor keeps its previous value, and x and y
    // were stored without projection.
    if (z != 0) R.depthCue = z < 0 ? 0 : depthCueFactor(z);
    R.otz = z / 4;
}

void transformRotTransPers3() {
    R.flags = 0;
    const SVector* v[3] = {&R.v0, &R.v1, &R.v2};
    int32_t* screenZ[3] = {&R.screenZ0, &R.screenZ1, &R.screenZ2};
    uint32_t* screenXY[3] = {&R.screenXY0, &R.screenXY1, &R.screenXY2};
    int32_t z[3];
    // Depths first, each with its own early return: the outputs not yet written keep their values.
    for (int k = 0; k < 3; ++k) {
        z[k] = fx::addWrap(rowProduct(R.rotation[2], v[k]->x, v[k]->y, v[k]->z), R.translation[2]);
        *screenZ[k] = z[k];
        // One point nearer than the limit or beyond 65535 rejects the whole triangle. The flag is
        // set without XFORM_ANY, so test it with kTransformRejectMask and not by the top bit.
        if (z[k] < R.nearLimit || z[k] > kDepthLimit) {
            R.flags = XFORM_Z_OUTSIDE;
            return;
        }
    }
    for (int k = 0; k < 3; ++k) {
        int32_t x = fx::addWrap(rowProduct(R.rotation[0], v[k]->x, v[k]->y, v[k]->z), R.translation[0]);
        int32_t y = fx::addWrap(rowProduct(R.rotation[1], v[k]->x, v[k]->y, v[k]->z), R.translation[1]);
        if (z[k] != 0) {
            x = project(x, z[k], R.screenOffsetX);
            y = project(y, z[k], R.screenOffsetY);
        }
        *screenXY[k] = packScreenXY(std::clamp(x, kScreenClampMin, kScreenClampMax),
                                    std::clamp(y, kScreenClampMin, kScreenClampMax));
    }
    // Depths are within nearLimit..65535 here, so the sum cannot wrap.
    const int32_t average = (z[0] + z[1] + z[2]) / 3;
    // Same scale as the single-point form: depths 400, 800 and 1200 average 800 and give 200.
    R.otz = average >> 2;
    if (average != 0) R.depthCue = depthCueFactor(average);
}

void transformLightColorSingle() {
    int32_t lit[3];
    lightNormal(R.v0, lit);
    storeColour(R.color, lit);
}

void transformLightColor() {
    int32_t lit[3];
    lightNormal(R.v0, lit);
    storeColour(R.color, lit);
    // The depth cue works on the stored bytes and keeps 8 bits.
    const int32_t stored[3] = {R.color.r, R.color.g, R.color.b};
    int32_t cued[3];
    for (int i = 0; i < 3; ++i)
        cued[i] = cueChannel(stored[i], R.farColor[i]);
    storeColour(R.color, cued);
}

// Unlike transformLightColor, the fog blend here takes the lit values before they are cut to
// bytes, and clamps afterwards. One depth-cue factor serves all three corners.
void transformLightColor3() {
    const SVector* normals[3] = {&R.v0, &R.v1, &R.v2};
    int32_t out[3][3];
    // All three are lit from the same input colour: compute before storing any.
    for (int k = 0; k < 3; ++k) {
        int32_t lit[3];
        lightNormal(*normals[k], lit);
        for (int i = 0; i < 3; ++i)
            out[k][i] = std::clamp(cueChannel(lit[i], R.farColor[i]), 0, 255);
    }
    storeColour(R.color, out[0]);
    storeColour(R.color1, out[1]);
    storeColour(R.color2, out[2]);
}

// The sign tells the winding: (0,0), (10,0), (0,10) gives 100, and swapping two of the points
// gives -100. Zero means the points lie on a line.
void transformNormalClip() {
    const int32_t x0 = screenX(R.screenXY0), y0 = screenY(R.screenXY0);
    const int32_t x1 = screenX(R.screenXY1), y1 = screenY(R.screenXY1);
    const int32_t x2 = screenX(R.screenXY2), y2 = screenY(R.screenXY2);
    R.normalClip = fx::subWrap(fx::mulWrap(x1 - x0, y2 - y0), fx::mulWrap(x2 - x0, y1 - y0));
}

void transformDepthCue() {
    const int32_t c[3] = {R.color.r, R.color.g, R.color.b};
    for (int i = 0; i < 3; ++i)
        R.mac[i] = std::clamp(cueChannel(c[i], R.farColor[i]), 0, 255);
    storeColour(R.color, R.mac);
}

int32_t transformPointToScreen(const int16_t* vector, uint32_t* screenXY, int32_t* depthCue,
                               uint32_t* flags) {
    R.v0 = {vector[0], vector[1], vector[2]};
    transformRotTransPers();
    *screenXY = R.screenXY0;
    *depthCue = R.depthCue;
    *flags = R.flags;
    return R.otz;
}

// After a rejected triangle the screen points, the depth cue and the returned depth are left from
// earlier operations, so check the flags before using them.
int32_t transformTriangleToScreen(const int16_t* v0, const int16_t* v1, const int16_t* v2,
                                  uint32_t* screenXY0, uint32_t* screenXY1, uint32_t* screenXY2,
                                  int32_t* depthCue, uint32_t* flags) {
    R.v0 = {v0[0], v0[1], v0[2]};
    R.v1 = {v1[0], v1[1], v1[2]};
    R.v2 = {v2[0], v2[1], v2[2]};
    transformRotTransPers3();
    *screenXY0 = R.screenXY0;
    *screenXY1 = R.screenXY1;
    *screenXY2 = R.screenXY2;
    *depthCue = R.depthCue;
    *flags = R.flags;
    return R.otz;
}

// Replaces the screen points held in the registers, so results of an earlier projection must be
// read out first.
int32_t transformNormalClipXY(uint32_t screenXY0, uint32_t screenXY1, uint32_t screenXY2) {
    R.screenXY0 = screenXY0;
    R.screenXY1 = screenXY1;
    R.screenXY2 = screenXY2;
    transformNormalClip();
    return R.normalClip;
}
