// Drawing a model against a surface: vertices come in the surface's frame (z = height above it); what
// lies at or above the surface is drawn opaque, what lies below semi-transparent or not at all, and
// triangles that cross the surface are cut along it.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct MatrixRecord;
struct Model;
struct Object;
struct OrderingTable;
struct PrimBuffer;
struct ProjectedVertex;

// 1: the parts below the surface are drawn semi-transparent; 0: they are dropped. Set by the caller
// right before each drawModelPolygons.
extern uint32_t belowSurfaceSwitch;

// `surface` holds, for each model vertex, i16 x, y, z in the surface frame at the start of its entry;
// `toCamera` maps the surface frame to the camera. Returns the new cursor.
Addr32 drawModelPolygons(const Model* model, const Object* obj, const ProjectedVertex* surface,
                         const MatrixRecord* toCamera, PrimBuffer* primBuffer, OrderingTable* orderingTable);
