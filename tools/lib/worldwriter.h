// World records of a level image laid out in code: vertices, materials, polygons, the drawing and
// instance trees, background models, vertex animations, texture flip-books and the fog fields of the
// level header. Every function places its record in the ImageWriter and returns its image offset.
// Offset 0 is the image's root record, so 0 stands for "none" wherever a record is optional.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/imagewriter.h"

struct CameraState;
struct MatrixRecord;
class TexturePackWriter;

struct WorldSphere {
    int16_t x = 0, y = 0, z = 0;
    uint16_t radius = 0;
};

struct WorldVertexSpec {
    int16_t x = 0, y = 0, z = 0;
    uint8_t r = 128, g = 128, b = 128;
    uint8_t flags = 0; // 0x01 raw, 0x02 semi-transparent
};

struct MaterialSpec {
    uint8_t uv[3][2] = {};
    uint16_t texture = 0; // packet texture word: texture index bits 0-13, mode bits 14-15
    uint16_t upperA = 0;  // upper half of vertex a's word (copied as is)
    uint8_t thirdC = 0;   // third byte of vertex c's word (copied as is)
    int8_t depthBias = 0; // buckets = 4 x bias further away
    uint32_t colour = 0;  // colour word of model polygons
};

struct WorldPolygonSpec {
    uint16_t a = 0, b = 0, c = 0;
    uint16_t flags = 0;    // 0x8000 hidden, 0x4 no fog overlay
    uint32_t material = 0; // image offset of a PolygonMaterial
};

uint32_t writeWorldVertices(ImageWriter& w, const std::vector<WorldVertexSpec>& vertices);
uint32_t writeMaterial(ImageWriter& w, const MaterialSpec& m);
uint32_t writeWorldPolygons(ImageWriter& w, const std::vector<WorldPolygonSpec>& polygons);
// Tree nodes; `front` and `back` are node offsets or 0.
uint32_t writeWorldLeaf(ImageWriter& w, WorldSphere s, uint32_t polygons, int16_t count);
uint32_t writeTreeNode(ImageWriter& w, WorldSphere s, const int16_t normal[3], int32_t d, uint32_t front,
                       uint32_t back);
uint32_t writeInstanceLeaf(ImageWriter& w, WorldSphere s, const std::vector<uint32_t>& placements,
                           const std::vector<uint32_t>& lights);
uint32_t writeWorldTree(ImageWriter& w, uint32_t drawRoot, uint32_t vertices, uint32_t instanceRoot);

// A world given as leaves of polygons over one vertex array. The drawing tree is built over the leaves:
// each leaf's sphere holds its vertices; an internal node splits its leaves in two halves at the median
// of their centres along the widest axis, with an axis-aligned plane through that median.
struct WorldMesh {
    std::vector<WorldVertexSpec> vertices;
    std::vector<std::vector<WorldPolygonSpec>> leaves;
};
uint32_t writeWorldMesh(ImageWriter& w, const WorldMesh& mesh, uint32_t instanceRoot = 0);

// Fog fields of the level header at `header`: far colour, fog far and near distances, the cue-depth
// word and a fog table (zeroed, filled at run time) that the header points to.
void writeLevelFog(ImageWriter& w, uint32_t header, uint16_t nearDist, uint16_t farDist, int16_t cueWord,
                   const uint8_t farColour[3]);

struct BgTriangleSpec {
    uint16_t a = 0, b = 0, c = 0;
    bool textured = true;
    uint32_t tex[3] = {}; // u8 u, u8 v, u16 upper half
};
struct BgModelSpec {
    int16_t flags = 0;
    std::vector<std::array<int16_t, 3>> vertices; // 1/16 world units around the camera
    std::vector<BgTriangleSpec> triangles;
    WorldSphere sphere;
};
// The array of background models, pointed to (with its count) by the level header.
void writeBackgroundModels(ImageWriter& w, uint32_t header, const std::vector<BgModelSpec>& models);

struct VertexAnimSpec {
    uint32_t flags = 0;
    WorldSphere sphere;
    std::vector<std::array<int16_t, 3>> keys;
    struct Target {
        uint32_t vertex; // image offset of a world vertex
        int16_t base[3];
        int16_t phase;
    };
    std::vector<Target> targets;
    struct Blend {
        uint32_t target, a, b; // image offsets of world vertices
        int32_t weight;        // 4.12
    };
    std::vector<Blend> blends;
};
// The level's vertex animation records, pointed to (with their count) by the level header.
uint32_t writeVertexAnims(ImageWriter& w, uint32_t header, const std::vector<VertexAnimSpec>& anims);

struct TextureAnimSpec {
    uint32_t target = 0; // texture index
    uint32_t rows = 0, rowBase = 0;
    uint32_t period = 1;
    struct Frame {
        uint32_t source, offset; // texture index; start offset (0 = whole texture)
    };
    std::vector<Frame> frames;
};
uint32_t writeTextureAnimTable(ImageWriter& w, const std::vector<TextureAnimSpec>& entries);

struct UVAnimSpec {
    std::array<uint32_t, 4> block{}; // the 16-byte block drawing reads
    std::vector<std::array<uint32_t, 4>> frames;
    uint32_t period = 1;
};
// A UV animation table; each entry's frames are placed right after its target block.
uint32_t writeUVAnimTable(ImageWriter& w, const std::vector<UVAnimSpec>& entries);

// A camera at `position` looking along `heading` (12-bit, along (sin h, -cos h)) tilted down by
// `pitch`: the view matrix (rows: screen right, screen down, forward), its translation, the five world
// view planes and their offsets, for the default projection distance 320 and far distance 12000.
void writeCameraView(CameraState* camera, MatrixRecord* view, const int16_t position[3], int32_t heading,
                     int32_t pitch);

// The demo level's world: a textured floor, walls on both sides and a long corridor that runs into the
// fog. Adds its textures to `pack`, writes the world, points the level header's first word at it and
// fills the header's fog fields. The start position looks down the corridor.
// The step across the demo corridor: from y = near to y = far (near the start first), this high; it lies
// in the leaf of rows kDemoStepRow.. (four rows of 256 a leaf, row r from y = -256 r).
inline constexpr int kDemoStepRow = 60;
inline constexpr int16_t kDemoStepNearY = -15800, kDemoStepFarY = -15400, kDemoStepHeight = 64;
struct DemoWorld {
    uint32_t worldTree;
    int16_t start[3];
    int32_t heading;
};
// A closed hall (the hub's): the floor and walls go on kDemoHallBackRows rows behind the corridor's last
// (to y = kDemoHallBackY), and a wall closes each end (at y = 0 and at kDemoHallBackY), so that no walk
// leads off the floor; the corridor's own rows are as above. The back wall stands behind the place of
// the camera while the hero is at the start (1900 to 3200 behind him, at y -16000), so the hall's first
// pictures still look down it past the hero.
inline constexpr int kDemoHallBackRows = 16;
inline constexpr int16_t kDemoHallBackY = -256 * (64 + kDemoHallBackRows);
DemoWorld writeDemoWorld(ImageWriter& w, uint32_t header, TexturePackWriter& pack, bool closedHall = false);
// A demo arena's world: a square floor of the corridor's textured tiles at height 0, reaching `half` from the
// centre each way (no walls), written as writeDemoWorld writes the corridor. Returns the world tree.
uint32_t writeDemoArenaWorld(ImageWriter& w, uint32_t header, TexturePackWriter& pack, int16_t centreX,
                             int16_t centreY, int16_t half);
