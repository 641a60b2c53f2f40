// Small level images for object-script tests and demo levels: named types with flags, animations, a
// tiny box model and type data; placements with parameter blocks, group lists, key tracks and death
// signals; signals and texts; lights and light groups; tier names and quotas; the start signal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/collisionwriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/worldwriter.h"

class SignalStream;

struct ScriptTypeSpec {
    std::string name;   // object name (8 characters, "_" padded when shorter)
    std::string script; // script name; none when empty
    uint32_t flags = 0, flags2 = 0;
    std::vector<int16_t> animFrames; // frame count of each animation (none when empty)
    int16_t box = 40;                // half size of the type's one-box model; 0: no model
    uint32_t boxColour = 0x2080C0E0;
    uint16_t sphere = 0;            // radius of one collision sphere at the box's centre (0: none)
    std::vector<uint32_t> typeData; // words of the type data; none when empty
    int16_t spawnRadius = 4000, cullDistance = 6000, altCullDistance = 8000;
    // The model table in place of the box: model slots (a type's several models, its skins), each laid
    // out by the model writer (segments, textured quads and flip-books, polygon runs). The collision
    // sphere, when asked for, is given to segment 0 of every model.
    std::vector<ModelSpec> models;
    // The rest pose of each segment (translation x, y, z, rotation x, y, z) in every animation; all
    // zero when empty.
    std::vector<std::array<int16_t, 6>> rest;
    Vec3i16 sphereAt{0, 0, 0};  // the collision sphere's centre in segment 0, when not its origin
    std::vector<BoxSpec> boxes; // collision boxes of segment 0 of every model
};

// An ObjectDef with its names ("_" padded to 8; no script name when empty), flags, spawn radius and cull
// distances; no script row (-1) and no voice category (-1). Returns its offset.
uint32_t placeObjectDef(ImageWriter& w, const std::string& name, const std::string& script, uint32_t flags,
                        uint32_t flags2, int16_t spawnRadius, int16_t cullDistance, int16_t altCullDistance);

// A position track {duration, x, y, z} per key, set as the placement's key set (the track loops when
// `loops`). Returns the key set's offset.
uint32_t placePositionKeys(ImageWriter& w, uint32_t placement, const std::vector<std::array<int16_t, 4>>& keys,
                           bool loops = false);

// A rotation key's quaternion {x, y, z, w} (1.12) for the object angles x, y, z (1/4096 turns), in the
// order the object's rotation composes them (about x, then y, then z of the rotated frame).
std::array<int16_t, 4> keyQuaternion(int32_t ax, int32_t ay, int32_t az);

// A face of a test world: a triangle (c empty: three corners) or a quad (four corners), counter-
// clockwise seen from the side it is solid from, with its polygon flags (0x1 slippery, 0x8 hurts,
// 0x400 runs its signal when crossed from above, 0x4000 never solid, ...) and a signal (image offset of
// a Signal; 0 none).
struct WorldFaceSpec {
    std::vector<std::array<int16_t, 3>> corners;
    uint16_t flags = 0;
    uint32_t signal = 0;
};

// A parameter block laid out field by field, in order, little-endian.
class ParamBlock {
  public:
    ParamBlock& u8(uint8_t v);
    ParamBlock& i16(int16_t v);
    ParamBlock& u32(uint32_t v);
    ParamBlock& i32(int32_t v) { return u32(uint32_t(v)); }
    // A pointer to an image offset already placed (0: a null word).
    ParamBlock& ptr(uint32_t imageOffset);
    // 8 name characters, "_" padded.
    ParamBlock& name(const std::string& n);
    uint32_t size() const { return uint32_t(bytes_.size()); }

  private:
    friend class ScriptLevelWriter;
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<uint32_t, uint32_t>> pointers_; // {offset in block, image offset}
};

class ScriptLevelWriter {
  public:
    // The placement array is reserved up front so that placements have offsets at once.
    explicit ScriptLevelWriter(const std::string& theme = "horror__", uint32_t maxPlacements = 48);

    ImageWriter w;
    uint32_t root = 0;

    uint32_t type(const ScriptTypeSpec& spec); // the ObjectDef's offset
    // The ObjectDef of the type added with this name ("_" padded to 8), or 0 when none was.
    uint32_t typeNamed(const std::string& name) const;
    uint32_t place(uint32_t def, int16_t x, int16_t y, int16_t z, uint32_t flags = 0);
    uint32_t placementCount() const { return placementCount_; }
    uint32_t params(uint32_t placement, const ParamBlock& block); // the block's offset
    uint32_t block(const ParamBlock& block);                      // a block on its own
    uint32_t group(const std::vector<uint32_t>& members);         // {u32 n; Placement pointers}
    // A position track {duration, x, y, z} per key, set as the placement's key set.
    uint32_t keys(uint32_t placement, const std::vector<std::array<int16_t, 4>>& keys);
    uint32_t signal(const SignalStream& stream, uint32_t runFlag = 1);
    void deathSignal(uint32_t placement, uint32_t signal);
    uint32_t text(const std::string& s);
    uint32_t light(const std::array<uint8_t, 3>& colour, const std::array<int16_t, 3>& at, uint16_t radius);
    void lightGroup(int32_t id, const std::vector<uint32_t>& lights);
    void tiers(const std::array<std::string, 3>& names, const std::array<int32_t, 3>& quotas);
    void theme(const std::string& theme); // replaces the constructor's
    // A theme string stored as given (at least 8 characters; longer ones are kept whole).
    void themeString(const std::string& theme);
    // A square floor of two triangles at height z, rising by riseX from its x0 edge to its x1 edge, the
    // level's whole world (drawn and probed).
    void floor(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t z, int16_t riseX = 0);
    // The level's whole world from a table of faces (floors, walls, slopes), drawn and probed, in one
    // leaf. Returns the image offset of each face's first polygon (a quad's second follows it).
    std::vector<uint32_t> world(const std::vector<WorldFaceSpec>& faces);
    // A signal record for a world face (its stream 16 bytes in, as polygons name their signals).
    uint32_t faceSignal(const SignalStream& stream, uint32_t runFlag = 1);
    // A key set with rotation and scale tracks beside the position track, set as the placement's.
    uint32_t keySet(uint32_t placement, const KeySetSpec& spec) { return placeKeySet(w, placement, spec); }
    void startSignal(uint32_t signal);
    bool hasStartSignal() const { return startSignal_ != 0; }
    void start(int16_t x, int16_t y, int16_t z);

    // Writes the lists (types, lights, light groups); call once, after the last record.
    void finish();
    // finish(), then the .dfx file.
    std::vector<uint8_t> file();

  private:
    std::vector<uint32_t> worldFaces(const std::vector<WorldFaceSpec>& faces, WorldSphere sphere);
    uint32_t placements_ = 0, placementCount_ = 0, maxPlacements_ = 0;
    static constexpr uint32_t kMaxLights = 16; // one array, placed with the first light
    uint32_t lightArray_ = 0;
    uint32_t startSignal_ = 0;
    std::vector<uint32_t> defs_, lights_;
    std::vector<std::string> names_; // each ObjectDef's name, padded
    std::vector<std::pair<int32_t, std::vector<uint32_t>>> groups_;
    bool finished_ = false;
};
