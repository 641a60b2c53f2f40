/*
 * Assembles a level image record by record. Most methods write a record through the shared
 * ImageWriter and return its image offset, which later calls take to link records together. The
 * constructor sets up the header, theme, fog table and placement array. Placements update the
 * header's count at once, but object types, lights and light groups are only remembered until
 * finish() writes their lists and header fields, so they must be added before it. file() runs
 * finish() itself and returns the bytes.
 */
#include "tools/lib/scriptlevel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "game/core/levelfile.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/signalwriter.h"
#include "game/render/worldtree.h"
#include "tools/lib/worldwriter.h"

namespace {
constexpr uint32_t kObjectDefBytes = 52, kPlacementBytes = 48;
constexpr uint32_t kLightBytes = 44;
constexpr uint32_t kFogTableBytes = 2 * 3464;

// Names become exactly 8 characters: "box" gives "box_____", and anything past the eighth is cut
// off.
std::string padded(const std::string& name) {
    std::string s = name.substr(0, 8);
    s.resize(8, '_');
    return s;
}
} // namespace

uint32_t placeObjectDef(ImageWriter& w, const std::string& name, const std::string& script, uint32_t flags,
                        uint32_t flags2, int16_t spawnRadius, int16_t cullDistance, int16_t altCullDistance) {
    const uint32_t d = w.place(kObjectDefBytes);
    w.put32(d + 0, flags);
    w.putI16(d + 4, -1);
    w.putI16(d + 6, -1);
    w.putI16(d + 22, spawnRadius);
    w.putI16(d + 24, cullDistance);
    w.putI16(d + 26, altCullDistance);
    w.pointer(d + 36, w.placeString(padded(name)));
    if (!script.empty()) w.pointer(d + 32, w.placeString(padded(script)));
    w.put32(d + 48, flags2);
    return d;
}

ParamBlock& ParamBlock::u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}
// The bytes go out low first, through uint16_t so that negative values keep their bit pattern: -2
// is stored as FE FF.
ParamBlock& ParamBlock::i16(int16_t v) {
    bytes_.push_back(uint8_t(uint16_t(v)));
    bytes_.push_back(uint8_t(uint16_t(v) >> 8));
    return *this;
}
ParamBlock& ParamBlock::u32(uint32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes_.push_back(uint8_t(v >> (8 * k)));
    return *this;
}
// The block has no image offset yet, so this notes the slot and its target and appends a zero
// word; ScriptLevelWriter::block fills the slot in later. The slot must start on a multiple of 4
// within the block, so a single u8 before it makes this throw. Offset 0 notes nothing and leaves
// the word null.
ParamBlock& ParamBlock::ptr(uint32_t imageOffset) {
    if (bytes_.size() % 4 != 0) throw std::invalid_argument("ParamBlock: pointer not on a word boundary");
    if (imageOffset != 0) pointers_.push_back({uint32_t(bytes_.size()), imageOffset});
    return u32(0);
}
ParamBlock& ParamBlock::name(const std::string& n) {
    for (char c : padded(n))
        bytes_.push_back(uint8_t(c));
    return *this;
}

// All rows of the placement array are reserved here, 48 bytes each, so the default of 48
// placements takes 2304 bytes. The header's placement count is written by place().
ScriptLevelWriter::ScriptLevelWriter(const std::string& theme, uint32_t maxPlacements)
    : maxPlacements_(maxPlacements) {
    root = w.place(lvh::kBytes);
    w.pointer(root + lvh::kTheme, w.placeString(padded(theme)));
    w.pointer(root + lvh::kFogTable, w.place(kFogTableBytes));
    placements_ = w.place(kPlacementBytes * maxPlacements);
    w.pointer(root + lvh::kPlacements, placements_);
}

uint32_t ScriptLevelWriter::type(const ScriptTypeSpec& spec) {
    const uint32_t d = placeObjectDef(w, spec.name, spec.script, spec.flags, spec.flags2, spec.spawnRadius,
                                      spec.cullDistance, spec.altCullDistance);
    std::vector<uint32_t> models, anims;
    std::vector<ModelSpec> specs = spec.models;
    // Models given in the spec win; the box stands in only when there are none and its half size
    // is above zero.
    if (specs.empty() && spec.box > 0) {
        ModelSpec box;
        addBoxSegment(box, {int16_t(-spec.box), int16_t(-spec.box), int16_t(-spec.box)},
                      {spec.box, spec.box, spec.box}, spec.boxColour, 0, -1);
        // Twice the half size takes in the corners: with 40 they lie about 69.3 from the centre,
        // within 80.
        box.radius = int16_t(spec.box * 2);
        specs.push_back(box);
    }
    // The largest segment count of any model sizes the animations below, since one set of them
    // serves all of the type's models.
    size_t segments = 0;
    for (const ModelSpec& m : specs) {
        models.push_back(placeModel(w, m));
        segments = std::max(segments, m.segments.size());
        // Collision goes to segment 0, so a model without segments gets none. The table still has
        // a row for every segment; the others keep their defaults.
        if ((spec.sphere > 0 || !spec.boxes.empty()) && !m.segments.empty()) {
            std::vector<SegmentCollisionSpec> table(m.segments.size());
            if (spec.sphere > 0) {
                CollisionSphereSpec sphere;
                sphere.radius = spec.sphere;
                sphere.centre = spec.sphereAt;
                table[0].spheres = writeSphereSet(w, {sphere});
            }
            if (!spec.boxes.empty()) table[0].boxes = writeBoxList(w, spec.boxes);
            writeModelCollision(w, models.back(), table);
        }
    }
    for (int16_t frames : spec.animFrames) {
        AnimationSpec a;
        a.frames = frames;
        a.masks.assign(segments, 0);
        a.rest.assign(segments, {0, 0, 0, 0, 0, 0});
        // The shorter length limits the copy: surplus poses are dropped, and segments without one
        // keep the zeros assigned above.
        std::copy_n(spec.rest.begin(), std::min(spec.rest.size(), segments), a.rest.begin());
        anims.push_back(placeAnimation(w, a));
    }
    if (!models.empty() || !anims.empty()) setObjectDefModels(w, d, models, anims);
    if (!spec.typeData.empty()) {
        const uint32_t data = w.place(uint32_t(4 * spec.typeData.size()));
        for (size_t i = 0; i < spec.typeData.size(); ++i)
            w.put32(data + uint32_t(4 * i), spec.typeData[i]);
        w.pointer(d + 28, data);
    }
    // defs_ and names_ grow together, because typeNamed finds an offset by the index of its name.
    defs_.push_back(d);
    names_.push_back(padded(spec.name));
    return d;
}

// Both sides are compared padded, so names that agree in their first 8 characters match. When a
// name was added twice, the first type is returned.
uint32_t ScriptLevelWriter::typeNamed(const std::string& name) const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (names_[i] == padded(name)) return defs_[i];
    return 0;
}

// Rows are handed out in order, the third one starting 96 bytes into the array. The array can't
// grow, so a full one throws before anything is written.
uint32_t ScriptLevelWriter::place(uint32_t def, int16_t x, int16_t y, int16_t z, uint32_t flags) {
    if (placementCount_ == maxPlacements_) throw std::length_error("ScriptLevelWriter: too many placements");
    const uint32_t p = placements_ + kPlacementBytes * placementCount_++;
    w.pointer(p + 0, def);
    w.putI16(p + 16, x);
    w.putI16(p + 18, y);
    w.putI16(p + 20, z);
    w.put32(p + 28, flags);
    w.put32(root + lvh::kPlacementCount, placementCount_);
    return p;
}

// Pointers are set only after the bytes are placed, because their slots are noted relative to the
// block's start: a slot at 8 ends up at `at` + 8.
uint32_t ScriptLevelWriter::block(const ParamBlock& b) {
    const uint32_t at = w.placeBytes(b.bytes_.data(), b.bytes_.size());
    for (const auto& [offset, target] : b.pointers_)
        w.pointer(at + offset, target);
    return at;
}

uint32_t ScriptLevelWriter::params(uint32_t placement, const ParamBlock& b) {
    const uint32_t at = block(b);
    w.pointer(placement + 32, at);
    return at;
}

// The link runs both ways: the group lists its members, and each member's word at +4 points back
// to the group.
uint32_t ScriptLevelWriter::group(const std::vector<uint32_t>& members) {
    const uint32_t g = placeGroup(w, members);
    for (uint32_t member : members)
        w.pointer(member + 4, g);
    return g;
}

// Builds one quaternion per axis, multiplies them in the order x, y, z and scales the result so
// that 1.0 is 4096. Three zero angles give {0, 0, 0, 4096}; a quarter turn about x, 1024, gives
// {2896, 0, 0, 2896}.
std::array<int16_t, 4> keyQuaternion(int32_t ax, int32_t ay, int32_t az) {
    // q = qx qy qz: the rotation Rx Ry Rz that the object's three angles compose.
    using Q = std::array<double, 4>; // x, y, z, w
    const auto about = [](int axis, int32_t angle) {
        // A quaternion takes half the angle. A full turn of 4096 is 2 pi, so half the angle in
        // radians is angle * pi / 4096.
        const double half = angle * M_PI / 4096.0;
        Q q{0, 0, 0, std::cos(half)};
        q[size_t(axis)] = std::sin(half);
        return q;
    };
    // The Hamilton product with w stored last. It doesn't commute, so swapping the operands
    // changes the composed rotation.
    const auto mul = [](const Q& a, const Q& b) {
        return Q{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                 a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                 a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                 a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    const Q q = mul(mul(about(0, ax), about(1, ay)), about(2, az));
    std::array<int16_t, 4> out{};
    for (size_t k = 0; k < 4; ++k)
        out[k] = int16_t(std::lround(q[k] * 4096));
    return out;
}

uint32_t placePositionKeys(ImageWriter& w, uint32_t placement, const std::vector<std::array<int16_t, 4>>& keys,
                           bool loops) {
    KeySetSpec spec;
    spec.position = keys;
    spec.positionLoops = loops;
    return placeKeySet(w, placement, spec);
}

// The track doesn't loop, as the default is left in place; a looping one needs placePositionKeys
// or keySet.
uint32_t ScriptLevelWriter::keys(uint32_t placement, const std::vector<std::array<int16_t, 4>>& keys) {
    return placePositionKeys(w, placement, keys);
}

uint32_t ScriptLevelWriter::signal(const SignalStream& stream, uint32_t runFlag) {
    return placeSignal(w, stream, runFlag);
}

void ScriptLevelWriter::deathSignal(uint32_t placement, uint32_t signal) {
    w.pointer(placement + 44, signal);
}

uint32_t ScriptLevelWriter::text(const std::string& s) {
    return w.placeString(s);
}

// The first light reserves room for all 16, so the records stay contiguous even when other data is
// placed between two calls. The 17th light throws.
uint32_t ScriptLevelWriter::light(const std::array<uint8_t, 3>& colour, const std::array<int16_t, 3>& at,
                                  uint16_t radius) {
    if (lights_.size() == kMaxLights) throw std::length_error("ScriptLevelWriter: too many lights");
    if (lightArray_ == 0) lightArray_ = w.place(kLightBytes * kMaxLights);
    const uint32_t l = lightArray_ + kLightBytes * uint32_t(lights_.size());
    for (uint32_t k = 0; k < 3; ++k) {
        w.put8(l + 8 + k, colour[k]);
        w.putI16(l + 12 + 2 * k, at[k]);
    }
    w.put16(l + 18, radius);
    lights_.push_back(l);
    return l;
}

// Only the offsets are kept here; finish() writes the group's row and its pointer list.
void ScriptLevelWriter::lightGroup(int32_t id, const std::vector<uint32_t>& lights) {
    groups_.push_back({id, lights});
}

// An empty name leaves that tier's name pointer untouched, while its quota is still written.
void ScriptLevelWriter::tiers(const std::array<std::string, 3>& names, const std::array<int32_t, 3>& quotas) {
    for (uint32_t k = 0; k < 3; ++k) {
        if (!names[k].empty()) w.pointer(root + lvh::kTierNames + 4 * k, w.placeString(padded(names[k])));
        w.putI32(root + lvh::kTierQuotas + 4 * k, quotas[k]);
    }
}

void ScriptLevelWriter::theme(const std::string& theme) {
    w.pointer(root + lvh::kTheme, w.placeString(padded(theme)));
}

// Unlike theme(), this doesn't cut a long string to 8 characters; only shorter ones go through
// padded().
void ScriptLevelWriter::themeString(const std::string& theme) {
    w.pointer(root + lvh::kTheme, w.placeString(theme.size() >= 8 ? theme : padded(theme)));
}

// The corners run round the rectangle from (x0, y0), so swapping x0 with x1 alone reverses the
// winding and with it the solid side. The sphere is fixed, not fitted: corners must lie within
// 30000 of (0, 0, z1).
void ScriptLevelWriter::floor(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t z, int16_t riseX) {
    const int16_t z1 = int16_t(z + riseX);
    worldFaces({{{{x0, y0, z}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z}}}}, WorldSphere{0, 0, z1, 30000});
}

std::vector<uint32_t> ScriptLevelWriter::world(const std::vector<WorldFaceSpec>& faces) {
    // One leaf whose sphere holds every corner.
    int32_t lo[3] = {INT16_MAX, INT16_MAX, INT16_MAX}, hi[3] = {INT16_MIN, INT16_MIN, INT16_MIN};
    for (const WorldFaceSpec& f : faces)
        for (const auto& c : f.corners)
            for (size_t k = 0; k < 3; ++k) {
                lo[k] = std::min<int32_t>(lo[k], c[k]);
                hi[k] = std::max<int32_t>(hi[k], c[k]);
            }
    // The sums are taken in 32 bits, so two large coordinates can't overflow before they are
    // halved.
    WorldSphere s{int16_t((lo[0] + hi[0]) / 2), int16_t((lo[1] + hi[1]) / 2), int16_t((lo[2] + hi[2]) / 2), 0};
    double r2 = 0;
    for (const WorldFaceSpec& f : faces)
        for (const auto& c : f.corners) {
            const double d[3] = {double(c[0] - s.x), double(c[1] - s.y), double(c[2] - s.z)};
            r2 = std::max(r2, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
    // Distances are measured from the rounded centre, then rounded up with one unit to spare: a
    // flat 200 by 200 square has corners 141.4 away and gets radius 143.
    s.radius = uint16_t(std::min(65535.0, std::ceil(std::sqrt(r2)) + 1));
    return worldFaces(faces, s);
}

// Turns the faces into triangles, then writes polygons, normals, leaf, vertices and tree, and
// points the header at the tree. Corners aren't shared between faces. Vertex indices are 16-bit
// and the polygon count is passed as int16_t, which limits a world to 32,767 triangles.
std::vector<uint32_t> ScriptLevelWriter::worldFaces(const std::vector<WorldFaceSpec>& faces, WorldSphere sphere) {
    std::vector<WorldVertexSpec> corners;
    std::vector<WorldPolygonSpec> polygons;
    std::vector<size_t> firstOfFace;
    for (const WorldFaceSpec& f : faces) {
        if (f.corners.size() != 3 && f.corners.size() != 4)
            throw std::invalid_argument("ScriptLevelWriter::world: a face has 3 or 4 corners");
        const auto base = uint16_t(corners.size());
        for (const auto& c : f.corners)
            corners.push_back({c[0], c[1], c[2]});
        // Quads take two polygons, so a face's index isn't its polygon's: quad, triangle, quad
        // start at polygons 0, 2 and 3.
        firstOfFace.push_back(polygons.size());
        polygons.push_back({base, uint16_t(base + 1), uint16_t(base + 2), f.flags, f.signal});
        // The second triangle fans out from the same first corner, which keeps the quad's winding,
        // flags and signal.
        if (f.corners.size() == 4) polygons.push_back({base, uint16_t(base + 2), uint16_t(base + 3), f.flags, f.signal});
    }
    const uint32_t array = writeWorldPolygons(w, polygons);
    NormalTableSpec normals;
    // Every polygon adds to the same normal table, so that table is written only after this loop.
    for (size_t i = 0; i < polygons.size(); ++i) {
        const auto at = [&](uint16_t k) { return Vec3i16{corners[k].x, corners[k].y, corners[k].z}; };
        writePolygonNormals(w, array + uint32_t(world::kPolygonBytes * i), at(polygons[i].a), at(polygons[i].b),
                            at(polygons[i].c), normals);
    }
    const uint32_t leaf = writeWorldLeaf(w, sphere, array, int16_t(polygons.size()));
    const uint32_t tree = writeWorldTree(w, leaf, writeWorldVertices(w, corners), 0);
    setWorldNormals(w, tree, writeNormalTable(w, normals));
    w.pointer(root + lvh::kWorld, tree);
    std::vector<uint32_t> out;
    for (size_t first : firstOfFace)
        out.push_back(array + uint32_t(world::kPolygonBytes * first));
    return out;
}

uint32_t ScriptLevelWriter::faceSignal(const SignalStream& stream, uint32_t runFlag) {
    // A polygon's signal record holds its stream 16 bytes in: 12 bytes before the run flag.
    const uint32_t record = w.place(12);
    // The signal must start straight after the 12 bytes just placed, since its run flag takes the
    // next 4 and the stream begins at 16. The check catches a gap between the two. Callers get the
    // record's offset, not the signal's.
    if (placeSignal(w, stream, runFlag) != record + 12)
        throw std::logic_error("ScriptLevelWriter::faceSignal: the signal does not follow its record");
    return record;
}

// The offset is also kept in a member, because hasStartSignal() answers from it.
void ScriptLevelWriter::startSignal(uint32_t signal) {
    startSignal_ = signal;
    w.pointer(root + lvh::kStartSignal, signal);
}

void ScriptLevelWriter::start(int16_t x, int16_t y, int16_t z) {
    w.putI16(root + lvh::kStartX, x);
    w.putI16(root + lvh::kStartX + 2, y);
    w.putI16(root + lvh::kStartX + 4, z);
}

void ScriptLevelWriter::finish() {
    // A second call does nothing, so file() works whether or not finish() was called before.
    if (finished_) return;
    finished_ = true;
    // One extra slot closes the list with a pointer to the list itself: three types take 16 bytes,
    // and the word at +12 points back to the start.
    const uint32_t list = w.place(uint32_t(4 * defs_.size() + 4));
    for (size_t i = 0; i < defs_.size(); ++i)
        w.pointer(list + uint32_t(4 * i), defs_[i]);
    w.pointer(list + uint32_t(4 * defs_.size()), list);
    w.pointer(root + lvh::kObjectDefs, list);
    // The lights are one array: the header's count and pointer name its first record.
    if (!lights_.empty()) {
        w.put32(root + lvh::kLightCount, uint32_t(lights_.size()));
        w.pointer(root + lvh::kLights, lightArray_);
    }
    if (!groups_.empty()) {
        // A row is 12 bytes: the group's id, its light count and a pointer to its list of light
        // pointers.
        const uint32_t rows = w.place(uint32_t(12 * groups_.size()));
        for (size_t i = 0; i < groups_.size(); ++i) {
            const uint32_t row = rows + uint32_t(12 * i);
            w.putI32(row, groups_[i].first);
            w.putI32(row + 4, int32_t(groups_[i].second.size()));
            // An empty group still gets one word, so its row has a list of its own to point at.
            const uint32_t ptrs = w.place(uint32_t(4 * std::max<size_t>(groups_[i].second.size(), 1)));
            for (size_t k = 0; k < groups_[i].second.size(); ++k)
                w.pointer(ptrs + uint32_t(4 * k), groups_[i].second[k]);
            w.pointer(row + 8, ptrs);
        }
        w.putI32(root + lvh::kLightGroupCount, int32_t(groups_.size()));
        w.pointer(root + lvh::kLightGroups, rows);
    }
}

std::vector<uint8_t> ScriptLevelWriter::file() {
    finish();
    return w.file();
}
