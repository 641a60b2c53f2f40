// The world records of the level image and the visibility decisions made on them each frame: the
// view-frustum sphere test, the near-to-far walk of the drawing tree into the visible-leaf list, the
// instance-tree walk that spawns placements and lists level lights, the sphere walk offered to
// scripts, and the background models drawn at the far end of the ordering table.
//
// Record layouts (little-endian, offsets from the start of each record; pointers are image pointers
// after relocation) are the constants below.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct CameraState;
struct LevelHeader;
struct MatrixRecord;
struct OrderingTable;
struct PrimBuffer;
struct RenderLists;

namespace world {
// WorldTree.
inline constexpr uint32_t kDrawRoot = 0;     // u32 root TreeNode of the drawing tree
inline constexpr uint32_t kVertices = 36;    // u32 WorldVertex array
inline constexpr uint32_t kNormals = 44;     // u32 the world's normal table (8 bytes an entry), 0 none
inline constexpr uint32_t kNormalBytes = 8;
inline constexpr uint32_t kInstanceRoot = 52; // u32 root TreeNode of the instance tree, 0 none
inline constexpr uint32_t kWorldTreeBytes = 56;

// TreeNode, shared by both trees.
inline constexpr uint32_t kNodeCentre = 0;  // i16 x, y, z of the bounding sphere
inline constexpr uint32_t kNodeRadius = 6;  // u16
inline constexpr uint32_t kNodeNormal = 12; // i16 x, y, z, 4.12 (internal nodes)
inline constexpr uint32_t kNodeFlags = 18;  // i16
inline constexpr uint32_t kNodePlaneD = 20; // i32: front side when (normal . p >> 12) - d >= 0
inline constexpr uint32_t kNodeFront = 24;  // u32 or 0
inline constexpr uint32_t kNodeBack = 28;   // u32 or 0
inline constexpr uint32_t kNodeBytes = 32;
inline constexpr uint16_t NODE_INTERNAL = 0x1;
inline constexpr uint16_t NODE_DRAW_LEAF = 0x2;
// WorldLeaf (drawing tree, NODE_DRAW_LEAF).
inline constexpr uint32_t kLeafPolygons = 12;  // u32 WorldPolygon array
inline constexpr uint32_t kLeafPolyCount = 16; // i16
// InstanceLeaf (instance tree, NODE_INTERNAL clear).
inline constexpr uint32_t kLeafPlacements = 12;     // u32 array of Placement pointers
inline constexpr uint32_t kLeafPlacementCount = 16; // i16
inline constexpr uint32_t kLeafLights = 20;         // u32 array of light-record pointers
inline constexpr uint32_t kLeafLightCount = 24;     // i16

// WorldVertex.
inline constexpr uint32_t kVertexBytes = 12; // i16 x, y, z; u16 spare; u32 colour word at 8
inline constexpr uint32_t kVertexColour = 8; // bytes r, g, b, flags
inline constexpr uint8_t VERTEX_RAW = 0x01;
inline constexpr uint8_t VERTEX_SEMI = 0x02;

// WorldPolygon.
inline constexpr uint32_t kPolygonBytes = 20;
inline constexpr uint32_t kPolyA = 0, kPolyB = 2, kPolyC = 4; // u16 vertex indexes
inline constexpr uint32_t kPolyFlags = 6;                     // i16
inline constexpr uint32_t kPolyCollision = 8; // i16 face normal, three edge normals: signed table indexes
inline constexpr uint32_t kPolyMaterial = 16;                 // u32 PolygonMaterial
inline constexpr uint16_t POLY_NO_OVERLAY = 0x4;
inline constexpr uint16_t POLY_HIDDEN = 0x8000;

// PolygonMaterial: three texture words (u8 u, u8 v, u16 upper half), then the model colour word.
inline constexpr uint32_t kMaterialBytes = 16;
inline constexpr uint32_t kMaterialBias = 11; // i8 depth bias, in the upper half of word c

// BackgroundModel (array at LevelHeader offset 36, count u32 at 32).
inline constexpr uint32_t kLevelBgCount = 32;
inline constexpr uint32_t kLevelBgModels = 36;
inline constexpr uint32_t kBgBytes = 24;
inline constexpr uint32_t kBgFlags = 0;      // i16: bit 0 hidden
inline constexpr uint32_t kBgTriCount = 2;   // i16
inline constexpr uint32_t kBgVertices = 4;   // u32: 8 bytes a vertex, i16 x, y, z, spare
inline constexpr uint32_t kBgTriangles = 8;  // u32 BackgroundTriangle array
inline constexpr uint32_t kBgCentre = 12;    // i16 x, y, z, 1/16 world units
inline constexpr uint32_t kBgRadius = 18;    // i16
inline constexpr uint32_t kBgVertexBytes = 8;
inline constexpr uint32_t kBgTriBytes = 12;  // i16 a, b, c, spare; u32 texture words (3 x u32) or 0
inline constexpr uint32_t kBgTriTexture = 8;
} // namespace world

// A bounding sphere as the records and the callers hold it.
struct Sphere {
    int16_t x, y, z;
    uint16_t radius;
};

inline constexpr uint32_t kVisibleLeafMax = 2048;

// Rebuilt every frame, nearest leaf first; lives in the arena (8196 bytes).
struct VisibleLeafList {
    uint32_t count;
    Addr32 leaves[kVisibleLeafMax];
};
static_assert(sizeof(VisibleLeafList) == 8196);

inline constexpr int kWalkStackDepth = 1024;
inline constexpr uint32_t kWalkVisitLimit = 1u << 16;

// The explicit stack of the tree walks: a node outside the 32-bit space or past the stack's depth is
// dropped, and a walk ends after kWalkVisitLimit nodes, so a malformed tree can only shorten a walk.
class WorldWalkStack {
  public:
    explicit WorldWalkStack(Addr32 root) { push(root); }
    bool next(Addr32* node) {
        if (size_ == 0 || visits_ >= kWalkVisitLimit) return false;
        ++visits_;
        *node = stack_[--size_];
        return true;
    }
    void push(Addr32 node);

  private:
    Addr32 stack_[kWalkStackDepth];
    int size_ = 0;
    uint32_t visits_ = 0;
};

// Margin of the sphere walk: 320 until a level sets it from its header.
extern int32_t collisionMargin;

// 1 when the sphere lies inside the five view planes and nearer than the far distance + radius.
int32_t sphereInFrustum(const Sphere& sphere, const CameraState* camera);

// Resets and fills the list with the visible leaves of the drawing tree, near to far.
void bspCollectVisibleLeaves(Addr32 worldTree, const CameraState* camera, VisibleLeafList* list);

// The instance walk: runs when the world has an instance tree.
void renderMarkVisible(Addr32 worldTree, const CameraState* camera, RenderLists* lists);
void bspMarkVisibleLeaves(Addr32 instanceRoot, const CameraState* camera);
void leafMarkInstances(Addr32 instanceLeaf);

// The spawn request for a placement the instance walk found in view. The object system connects
// this to its spawn operation (which spawns when the camera is within the type's spawn radius); until
// then it does nothing. Tests replace it to watch the calls.
using PlacementSpawnFn = void (*)(Addr32 placement, const int16_t cameraPosition[3]);
extern PlacementSpawnFn worldSpawnPlacement;
void worldSpawnPlacementUnconnected(Addr32 placement, const int16_t cameraPosition[3]);

// Calls `callback` for every drawing-tree leaf the sphere (grown by the collision margin) may touch.
using LeafCallback = void (*)(Addr32 leaf);
void bspForLeavesInSphere(Addr32 root, const Sphere& sphere, LeafCallback callback);

// Background models: culled in a space shrunk sixteen times around the camera and emitted at the far
// end of the ordering table. Returns the buffer cursor.
Addr32 renderBGModels(const LevelHeader* level, const CameraState* camera, PrimBuffer* buffer,
                      OrderingTable* table);
void renderEmitBGModel(const MatrixRecord* view, Addr32 model, PrimBuffer* buffer, OrderingTable* table);

// Checks a world tree against the image that holds it: every node, leaf array, polygon, vertex
// index, material, placement and light inside [image, image + bytes), and no node reached twice.
// Returns null when the tree is sound, else what is wrong.
const char* worldTreeValidate(Addr32 worldTree, Addr32 image, uint32_t bytes);
// The same for the level's background models: arrays, vertex indexes and texture words in the image.
const char* bgModelsValidate(const LevelHeader* level, Addr32 image, uint32_t bytes);
