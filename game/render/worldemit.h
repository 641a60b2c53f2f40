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

// True when all three packed screen points (y << 16 | x) lie left of 0, or above 0, or right of 512,
// or below 384.
bool triangleOffScreen(uint32_t xy0, uint32_t xy1, uint32_t xy2);
// Fills a 32-byte 0x4C polyline packet (size, colour, a, b, c, a, end mark); the caller links it.
void writePolylineOutline(uint8_t* packet, uint32_t colour, const uint32_t xy[3]);
