// The demo corridor's collectables: tier-0 collectables and a roaming one on the walking line (the
// walking hero picks them up), one of each higher tier beside the line, a silver remote beside it, and
// the level's tier names and quotas. The quotas lie above what the line holds, so walking by gives no
// prize and the hero's walk is not held up.
#include "game/core/levelfile.h"
#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/demo_collect.h"
#include "tools/lib/demo_hud.h"
#include "tools/lib/modelwriter.h"

namespace {

constexpr int16_t kHeight = 120;
constexpr int16_t kReach = 2500;
constexpr int32_t kQuotas[3] = {kDemoCollectOnLine + 1, 3, 2};

LevelTypeSpec collectable(const char* name, std::vector<LevelPlacementSpec> at, const char* script) {
    return LevelTypeSpec{name, DEF_BUCKET_16, 0, 6000, 8000, kReach, std::move(at), script};
}

// A small box the hero touches through one sphere.
uint32_t touchable(ImageWriter& w, int16_t half, uint32_t colour) {
    ModelSpec spec;
    addBoxSegment(spec, {int16_t(-half), int16_t(-half), int16_t(-half)}, {half, half, half}, colour, 0, -1);
    spec.radius = int16_t(half * 2);
    const uint32_t model = placeModel(w, spec);
    CollisionSphereSpec sphere;
    sphere.radius = uint16_t(half * 2);
    writeModelCollision(w, model, {{writeSphereSet(w, {sphere}), 0, 0}});
    return model;
}

void addTypes(LevelSpec& spec) {
    std::vector<LevelPlacementSpec> line;
    for (int i = 0; i < kDemoCollectOnLine - 1; ++i)
        line.push_back({0, int16_t(kDemoCollectFirstY + 300 * i), kHeight, 0, {}});
    spec.types.push_back(collectable("cola____", line, "cola____"));
    spec.types.push_back(collectable("colb____", {{-350, -10300, kHeight, 0, {}}}, "colb____"));
    spec.types.push_back(collectable("colc____", {{350, -10000, kHeight, 0, {}}}, "colc____"));
    spec.types.push_back(collectable(
        "cold____", {{0, int16_t(kDemoCollectFirstY + 300 * (kDemoCollectOnLine - 1)), kHeight, 0, {}}},
        "cold____"));
    spec.types.push_back(collectable("remsilv_", {{-350, -9800, 160, 0, {}}}, "remsilv_"));
    spec.types.push_back(LevelTypeSpec{"oneup___", DEF_BUCKET_16, 0, 6000, 8000, kReach, {}, "remsilv_"});
}

void write(ImageWriter& w, const DemoLevelRecords& level) {
    const char* names[3] = {"cola____", "colb____", "colc____"};
    for (uint32_t k = 0; k < 3; ++k) {
        w.pointer(level.root + lvh::kTierNames + 4 * k, w.placeString(names[k]));
        w.putI32(level.root + lvh::kTierQuotas + 4 * k, kQuotas[k]);
        setObjectDefModels(w, level.def(names[k]), {placeDemoCollectableModel(w, int(k))}, {});
    }
    // The roaming type borrows tier 0's models at the level load; its own stand in until then.
    setObjectDefModels(w, level.def("cold____"), {placeDemoCollectableModel(w, 0)}, {});
    setObjectDefModels(w, level.def("oneup___"), {touchable(w, 40, 0x20F0F0F0)}, {});
    const uint32_t remote = touchable(w, 40, 0x20C0C0C0);
    setObjectDefModels(w, level.def("remsilv_"), {remote, remote}, {});
    const uint32_t silver = w.place(4);
    w.put32(silver, 0);
    w.pointer(level.def("remsilv_") + 28, silver);
}

} // namespace

const DemoLevelPart kDemoCollectPart = {"collect", addTypes, write};
