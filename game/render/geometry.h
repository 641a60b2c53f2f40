// The geometry engine: an integer model of a fixed-function geometry coprocessor. Callers load the
// registers of the one global block, call an operation (no arguments), and read its outputs before the
// next operation overwrites them. Matrices are 3 x 3 i16 in 4.12, row-major, acting on column vectors;
// every ">> 12" is an arithmetic (flooring) shift and all sums wrap at 32 bits.
#pragma once

#include <cstdint>

struct SVector {
    int16_t x, y, z;
};

struct ColorRGB {
    uint8_t r, g, b;
};

// Bits of TransformRegs::flags.
enum TransformFlags : uint32_t {
    XFORM_ANY = 0x80000000,        // any other bit is set
    XFORM_X_RANGE = 0x1000000,     // x outside -32768..32767
    XFORM_Y_RANGE = 0x800000,      // y outside -32768..32767
    XFORM_Z_RANGE = 0x400000,      // z outside -32768..32767
    XFORM_Z_OUTSIDE = 0x40000,     // z < 0 or z > 65535 (three-point form: < nearLimit or > 65535)
    XFORM_Z_NEAR = 0x20000,        // z < nearLimit
    XFORM_SCREEN_X_CLAMP = 0x4000, // projected x clamped to -1024..1023
    XFORM_SCREEN_Y_CLAMP = 0x2000, // projected y clamped
};
// The polygon emitters drop a triangle when flags AND this mask is non-zero.
inline constexpr uint32_t kTransformRejectMask = XFORM_Z_OUTSIDE | XFORM_Z_NEAR;

inline constexpr int32_t kScreenClampMin = -1024;
inline constexpr int32_t kScreenClampMax = 1023;
inline constexpr int32_t kDepthLimit = 65535;

struct TransformRegs {
    // Inputs.
    int16_t rotation[3][3];
    int32_t translation[3];
    SVector v0, v1, v2;
    int32_t longVector[3];
    int16_t inPlaceVector[3];
    ColorRGB color;            // also receives the lit / depth-cued colour of v0
    int16_t lightMatrix[3][3]; // one row per light: its direction in the object's frame
    int16_t colorMatrix[3][3]; // one row per channel r, g, b; one column per light
    int32_t backColor[3];      // ambient intensity per channel, 4096 = full
    int32_t farColor[3];       // fog colour, 0..255 per channel

    // View constants.
    int32_t screenOffsetX, screenOffsetY;
    int32_t projection; // projection distance
    int32_t nearLimit;  // nearest depth that may be projected; always positive
    int32_t depthCueA, depthCueB;

    // Outputs.
    int32_t mac[3];
    int32_t rotated[3];
    int32_t longRotated[3];
    uint32_t screenXY0, screenXY1, screenXY2; // (y << 16) | (x & 0xFFFF)
    int32_t screenZ0, screenZ1, screenZ2;
    int32_t otz;
    int32_t depthCue; // 0..4096: 0 own colour, 4096 farColor
    uint32_t flags;
    int32_t normalClip; // twice the signed area of the three screen points
    ColorRGB color1, color2;
};

extern TransformRegs gTransformRegs;

// Zeroes the block and loads the boot view: centre (256, 192), projection 320, near limit 160.
void transformRegsReset();
// Loads depthCueA / depthCueB from the fog near and far distances so that the depth-cue factor is 0
// at depth nearDist and 4096 at depth farDist; equal distances take far = near + near / 4 (+ 1 while
// still equal).
void transformSetFogRange(uint16_t nearDist, uint16_t farDist);

void transformRotateInPlace();
void transformRotate();
void transformRotTrans();
void transformRotTransPers();
void transformRotTransPers3();
void transformLightColorSingle();
void transformLightColor();
void transformLightColor3();
void transformNormalClip();
void transformDepthCue();

// Projects one point: hands back its screen point, depth-cue factor and flags; returns otz.
int32_t transformPointToScreen(const int16_t* vector, uint32_t* screenXY, int32_t* depthCue, uint32_t* flags);
// Projects three points; returns otz.
int32_t transformTriangleToScreen(const int16_t* v0, const int16_t* v1, const int16_t* v2,
                                  uint32_t* screenXY0, uint32_t* screenXY1, uint32_t* screenXY2,
                                  int32_t* depthCue, uint32_t* flags);
int32_t transformNormalClipXY(uint32_t screenXY0, uint32_t screenXY1, uint32_t screenXY2);

// Packs and unpacks a screen point.
constexpr uint32_t packScreenXY(int32_t x, int32_t y) {
    return (uint32_t(y) << 16) | (uint32_t(x) & 0xFFFF);
}
constexpr int16_t screenX(uint32_t xy) {
    return int16_t(uint16_t(xy));
}
constexpr int16_t screenY(uint32_t xy) {
    return int16_t(uint16_t(xy >> 16));
}
