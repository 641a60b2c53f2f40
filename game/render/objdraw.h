// Drawing of the active objects: the view-plane cull, the instance's lights, the three model paths
// (per segment, pre-projected, or cut at the surface the object rests against), the mirrored copy about
// the level's mirror plane, and the object's own draw hook.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"
#include "game/render/worldtree.h"

struct GameState;
struct LevelHeader;
struct MatrixRecord;
struct Model;
struct Object;
struct OrderingTable;
struct PrimBuffer;
struct ProjectedVertex;

// The colour of the large-emitter pass (flags2 0x100; nothing writes it, it stays black). The glow pass
// (flags2 0x80) is drawn in GameState's glowColour, which the warp sequence sets.
extern ColorRGB instanceLargeColour;

// A level's mirror plane (little-endian): i16 nx, ny, nz (unit, 4.12), i16 w; the plane is n.p = 2w.
namespace mirrorplane {
inline constexpr uint32_t kNormal = 0;
inline constexpr uint32_t kW = 6;
inline constexpr uint32_t kBytes = 8;
} // namespace mirrorplane

// A light set of the level (64 bytes): i16[3][3] directions at 0 (a row per light), i16[3][3] colours
// at 32 (a row per channel r, g, b, a column per light).
namespace lightset {
inline constexpr uint32_t kDirections = 0;
inline constexpr uint32_t kColours = 32;
inline constexpr uint32_t kBytes = 64;
} // namespace lightset
// Lighting block: ambient u8 r, g, b at 0; pointer to the LightSet array at 4.
inline constexpr uint32_t kLightBlockLightSets = 4;
// The world record's pointers that object drawing reads: its vertex array and its normal table.
inline constexpr uint32_t kWorldVertices = 36;
inline constexpr uint32_t kWorldNormals = world::kNormals;
inline constexpr uint32_t kWorldNormalBytes = world::kNormalBytes;
inline constexpr uint32_t kWorldVertexBytes = 12;

void drawInstances(GameState* gameState, OrderingTable* orderingTable);
void drawInstanceModel(Object* obj, const MatrixRecord* view, ProjectedVertex* projected,
                       PrimBuffer* primBuffer, OrderingTable* orderingTable, const uint8_t* plane);
void drawSegmentedInstance(Object* obj, const MatrixRecord* view, ProjectedVertex* projected,
                           PrimBuffer* primBuffer, OrderingTable* orderingTable);
void transformModelVertices(ProjectedVertex* out, const Model* model, const MatrixRecord* view,
                            const MatrixRecord* segmentXforms, const uint8_t* plane);
void transformSurfaceVertices(ProjectedVertex* out, const Model* model, const MatrixRecord* surface,
                              const MatrixRecord* segmentXforms);

void matrixReflect(MatrixRecord* out, const MatrixRecord* in, const uint8_t* plane);
void matrixLookAlong(MatrixRecord* out, const int16_t direction[3]);
void matrixLookAlongAt(MatrixRecord* out, const int16_t direction[3], const int16_t point[3]);

// out = view x in: rotation view.m x in.m, translation view.m x in.t + view.t (geometry engine).
void composeMatrix(MatrixRecord* out, const MatrixRecord* view, const MatrixRecord* in);
// Loads a composed record into the engine's rotation and translation registers.
void loadMatrixRegs(const MatrixRecord* m);
void setInstanceMatrix(const Object* obj);
// Loads light set 0 of the level as it stands, turned by no object (nothing in the game calls it).
void lightSetApplyUnrotated(GameState* gameState);
// Scales a vector by its approximate length ((30 largest + 12 middle + 9 smallest) / 8): each component
// x 16384 / length, which makes a unit vector about 4096 long; a zero vector stays zero.
void approxNormalise(int32_t v[3]);
void setAmbientFromLevel(const LevelHeader* levelHeader);
