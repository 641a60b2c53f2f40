// World polygon emission: the visible leaves, nearest first, turned into drawing packets. World
// geometry is prelit (a colour per vertex) and textured, sorted by its farthest vertex, subdivided
// once near the camera and fogged far away by colour interpolation and a second, overlay triangle.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct CameraState;
struct OrderingTable;
struct PrimBuffer;
struct VisibleLeafList;

// Polygons whose farthest vertex is nearer than this are cut into pieces at their edge midpoints.
inline constexpr int32_t kNearSubdivideDepth = 1700;

// Debug colour words of the wireframe and flat views: near (subdivided) and far polygons.
inline constexpr uint32_t kDebugNearColour = 0x4C00FF00; // green
inline constexpr uint32_t kDebugFarColour = 0x4C800000;  // blue 128

// The third render hook; returns the new buffer cursor (also left in the buffer).
Addr32 renderVisibleLeaves(const VisibleLeafList* list, Addr32 worldTree, const CameraState* camera,
                           PrimBuffer* buffer, OrderingTable* table);

// Emit the triangle the geometry engine has just projected. `polygon` is the WorldPolygon (its flags
// and its material's depth bias are read); the texture words are u8 u, u8 v, u16 upper half; the
// colour words are r, g, b and a flag byte. Returns 0 when the triangle faces away, else 1.
int32_t emitPolygonDepth(Addr32 polygon, const uint32_t* texA, const uint32_t* texB, const uint32_t* texC,
                         uint32_t colourA, uint32_t colourB, uint32_t colourC, PrimBuffer* buffer,
                         OrderingTable* table, uint32_t debugColour);
// The fogged variant: a semi-transparent textured packet under an overlay that fades toward the far
// colour.
void emitPolygonDepthCued(Addr32 polygon, const uint32_t* texA, const uint32_t* texB, const uint32_t* texC,
                          uint32_t colourA, uint32_t colourB, uint32_t colourC, PrimBuffer* buffer,
                          OrderingTable* table, uint32_t debugColour);

// The recursive subdivider (no frame path calls it). A corner is a world position, a texture word
// (u8 u, u8 v, u16 upper half) and a colour word (r, g, b, flag byte).
struct SubdivideCorner {
    int16_t x, y, z;
    uint32_t tex;
    uint32_t colour;
};
// Deepest cut: a triangle is cut at most this many times over.
inline constexpr int32_t kSubdivideMaxLevels = 3;
// Empties the work area the cut corners are kept in.
void subdivideStackReset();
// Cuts the triangle at the quarter points of its edges into 16 pieces; each is projected and, while
// `levels` remain and it lies nearer than the near-subdivision depth, cut again, else emitted.
void subdivideTriangle(const SubdivideCorner& a, const SubdivideCorner& b, const SubdivideCorner& c,
                       int32_t levels, PrimBuffer* buffer, OrderingTable* table);
// Emits the triangle just projected as a 44-byte 0x34 packet in bucket (largest depth >> 2), with the
// wireframe outline when stateFlags has both 0x1 and 0x800. 0 when it faced away, else 1.
int32_t emitSubdividedPiece(const uint32_t tex[3], const uint32_t colour[3], PrimBuffer* buffer,
                            OrderingTable* table);

// True when all three packed screen points (y << 16 | x) lie left of 0, or above 0, or right of 512,
// or below 384.
bool triangleOffScreen(uint32_t xy0, uint32_t xy1, uint32_t xy2);
// Fills a 32-byte 0x4C polyline packet (size, colour, a, b, c, a, end mark); the caller links it.
void writePolylineOutline(uint8_t* packet, uint32_t colour, const uint32_t xy[3]);
