#include "tools/lib/scriptlevel.h"

#include <algorithm>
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
    if (spec.box > 0) {
        ModelSpec box;
        addBoxSegment(box, {int16_t(-spec.box), int16_t(-spec.box), int16_t(-spec.box)},
                      {spec.box, spec.box, spec.box}, spec.boxColour, 0, -1);
        box.radius = int16_t(spec.box * 2);
        models.push_back(placeModel(w, box));
        if (spec.sphere > 0) {
            CollisionSphereSpec sphere;
            sphere.radius = spec.sphere;
            writeModelCollision(w, models.back(), {{writeSphereSet(w, {sphere}), 0, 0}});
        }
    }
    for (int16_t frames : spec.animFrames) {
        AnimationSpec a;
        a.frames = frames;
        const size_t segments = models.empty() ? 0 : 1;
        a.masks.assign(segments, 0);
        a.rest.assign(segments, {0, 0, 0, 0, 0, 0});
        anims.push_back(placeAnimation(w, a));
    }
    if (!models.empty() || !anims.empty()) setObjectDefModels(w, d, models, anims);
    if (!spec.typeData.empty()) {
        const uint32_t data = w.place(uint32_t(4 * spec.typeData.size()));
        for (size_t i = 0; i < spec.typeData.size(); ++i)
            w.put32(data + uint32_t(4 * i), spec.typeData[i]);
        w.pointer(d + 28, data);
    }
    defs_.push_back(d);
    return d;
}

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

uint32_t ScriptLevelWriter::group(const std::vector<uint32_t>& members) {
    const uint32_t g = placeGroup(w, members);
    for (uint32_t member : members)
        w.pointer(member + 4, g);
    return g;
}

uint32_t placePositionKeys(ImageWriter& w, uint32_t placement, const std::vector<std::array<int16_t, 4>>& keys,
                           bool loops) {
    const uint32_t set = placePositionKeySet(w, keys, loops);
    w.pointer(placement + 40, set);
    return set;
}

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

void ScriptLevelWriter::lightGroup(int32_t id, const std::vector<uint32_t>& lights) {
    groups_.push_back({id, lights});
}

void ScriptLevelWriter::tiers(const std::array<std::string, 3>& names, const std::array<int32_t, 3>& quotas) {
    for (uint32_t k = 0; k < 3; ++k) {
        if (!names[k].empty()) w.pointer(root + lvh::kTierNames + 4 * k, w.placeString(padded(names[k])));
        w.putI32(root + lvh::kTierQuotas + 4 * k, quotas[k]);
    }
}

void ScriptLevelWriter::theme(const std::string& theme) {
    w.pointer(root + lvh::kTheme, w.placeString(padded(theme)));
}

void ScriptLevelWriter::themeString(const std::string& theme) {
    w.pointer(root + lvh::kTheme, w.placeString(theme.size() >= 8 ? theme : padded(theme)));
}

void ScriptLevelWriter::floor(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t z, int16_t riseX) {
    const int16_t z1 = int16_t(z + riseX);
    const std::vector<WorldVertexSpec> corners{{x0, y0, z}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z}};
    const std::vector<WorldPolygonSpec> faces{{0, 1, 2}, {0, 2, 3}};
    const uint32_t polygons = writeWorldPolygons(w, faces);
    NormalTableSpec normals;
    for (size_t i = 0; i < faces.size(); ++i) {
        const auto at = [&](uint16_t k) { return Vec3i16{corners[k].x, corners[k].y, corners[k].z}; };
        writePolygonNormals(w, polygons + uint32_t(world::kPolygonBytes * i), at(faces[i].a), at(faces[i].b),
                            at(faces[i].c), normals);
    }
    const uint32_t leaf = writeWorldLeaf(w, WorldSphere{0, 0, z1, 30000}, polygons, int16_t(faces.size()));
    const uint32_t tree = writeWorldTree(w, leaf, writeWorldVertices(w, corners), 0);
    setWorldNormals(w, tree, writeNormalTable(w, normals));
    w.pointer(root + lvh::kWorld, tree);
}

void ScriptLevelWriter::startSignal(uint32_t signal) {
    w.pointer(root + lvh::kStartSignal, signal);
}

void ScriptLevelWriter::start(int16_t x, int16_t y, int16_t z) {
    w.putI16(root + lvh::kStartX, x);
    w.putI16(root + lvh::kStartX + 2, y);
    w.putI16(root + lvh::kStartX + 4, z);
}

void ScriptLevelWriter::finish() {
    if (finished_) return;
    finished_ = true;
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
        const uint32_t rows = w.place(uint32_t(12 * groups_.size()));
        for (size_t i = 0; i < groups_.size(); ++i) {
            const uint32_t row = rows + uint32_t(12 * i);
            w.putI32(row, groups_[i].first);
            w.putI32(row + 4, int32_t(groups_[i].second.size()));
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
