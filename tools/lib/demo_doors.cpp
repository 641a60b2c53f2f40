#include "tools/lib/demo_doors.h"

#include "game/scripts/common/door.h"

#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/signalwriter.h"

namespace {

constexpr int16_t kDoorsSpawn = 5000;
// The door type's data: the camera smoothing a door gives back with the camera (i16 at offset 10).
constexpr int16_t kDoorReleaseSmooth = 16;
constexpr int16_t kPlatformHalf[2] = {150, 130}; // x, y
constexpr int16_t kPlatformDepth = 60;

LevelTypeSpec typeOf(const char* name, const char* script, uint32_t flags,
                     std::vector<LevelPlacementSpec> placements) {
    LevelTypeSpec t;
    t.name = name;
    t.script = script;
    t.flags = flags;
    t.spawnRadius = kDoorsSpawn;
    t.cullDistance = 7000;
    t.altCullDistance = 9000;
    t.placements = std::move(placements);
    return t;
}

void addTypes(LevelSpec& spec) {
    spec.types.push_back(typeOf("hdoor___", "door____", 0,
                                {{int16_t(-kDemoDoorLeaf), kDemoDoorsY, 0, 0, {}},
                                 {kDemoDoorLeaf, kDemoDoorsY, 0, 0, {}}}));
    spec.types.push_back(typeOf("sinkplt_", "tstrplt_", DEF_BUCKET_8,
                                {{kDemoPlatformX, kDemoPlatformY[0], kDemoPlatformTop, 0, {}},
                                 {kDemoPlatformX, kDemoPlatformY[1], kDemoPlatformTop, 0, {}}}));
    spec.types.push_back(typeOf("sparkle_", "magic___", DEF_BUCKET_16,
                                {{kDemoSparkleAt[0], kDemoSparkleAt[1], kDemoSparkleAt[2], 0, {}}}));
    spec.types.push_back(typeOf("fountain", "shittrn_", 0,
                                {{kDemoFountainAt[0], kDemoFountainAt[1], kDemoFountainAt[2], 0, {}}}));
    spec.types.push_back(typeOf("waterfx_", "", 0, {}));
}

uint32_t boxOf(ImageWriter& w, std::array<int16_t, 3> min, std::array<int16_t, 3> max, uint32_t colour) {
    ModelSpec box;
    addBoxSegment(box, min, max, colour, 0, -1);
    box.radius = 800;
    return placeModel(w, box);
}

void write(ImageWriter& w, const DemoLevelRecords& level) {
    // Two leaves, a group of their own: the left one as placed, the right turned half a turn.
    const uint32_t doorDef = level.def("hdoor___");
    setObjectDefModels(w, doorDef, {boxOf(w, {0, -24, 0}, {kDemoDoorLeaf, 24, 640}, 0x20305878)}, {});
    const uint32_t doorData = w.place(12);
    w.putI16(doorData + 10, kDoorReleaseSmooth);
    w.pointer(doorDef + 28, doorData);
    const std::vector<uint32_t>& doors = level.placementsOf("hdoor___");
    w.putI16(doors[1] + 12, 2048);
    const uint32_t doorGroup = placeGroup(w, doors);
    // The doors leave the camera alone: they stand across the walk to the exit, and a pole view there
    // would turn a hero steered by the camera away from the line (the scripted runs hold W).
    const uint32_t doorParams = w.place(2);
    w.putI16(doorParams, int16_t(DOOR_NO_CAMERA));
    for (uint32_t d : doors) {
        w.pointer(d + 4, doorGroup);
        w.pointer(d + 32, doorParams);
    }

    // The platforms: slabs whose tops are their positions, solid boxes to stand on; standing on either
    // sinks both to a little above the floor, and they rise once left alone.
    const uint32_t platformDef = level.def("sinkplt_");
    const std::array<int16_t, 3> min{int16_t(-kPlatformHalf[0]), int16_t(-kPlatformHalf[1]), int16_t(-kPlatformDepth)};
    const std::array<int16_t, 3> max{kPlatformHalf[0], kPlatformHalf[1], 0};
    const uint32_t slab = boxOf(w, min, max, 0x20287850);
    BoxSpec solid;
    solid.min = {min[0], min[1], min[2]};
    solid.max = {max[0], max[1], max[2]};
    writeModelCollision(w, slab, {{0, 0, writeBoxList(w, {solid})}});
    setObjectDefModels(w, platformDef, {slab}, {});
    const std::vector<uint32_t>& platforms = level.placementsOf("sinkplt_");
    const uint32_t platformGroup = placeGroup(w, platforms);
    for (uint32_t p : platforms) {
        w.pointer(p + 4, platformGroup);
        const uint32_t block = w.place(16);
        w.put32(block + 0, 2);
        w.put32(block + 4, 20);
        w.put32(block + 8, 60);
        w.put32(block + 12, uint32_t(kDemoPlatformBottom));
        w.pointer(p + 32, block);
    }

    // The sparkle: a gold box with a sphere the hero's touch or attack meets. It stands beside the walk's
    // line and above it, and is felt at its model's size however small it is drawn: its sphere reaches
    // the hero walking up the corridor's middle.
    const uint32_t sparkle = boxOf(w, {-60, -60, -60}, {60, 60, 60}, 0x2030D0F0);
    CollisionSphereSpec sphere;
    sphere.flags = 0; // a touch, not a wall: it neither stops the hero nor is found by his probes
    sphere.radius = 300;
    writeModelCollision(w, sparkle, {{writeSphereSet(w, {sphere}), 0, 0}});
    setObjectDefModels(w, level.def("sparkle_"), {sparkle}, {});

    // The fountain's drops are the water effect's third model; its splash and debris come first.
    setObjectDefModels(w, level.def("fountain"), {boxOf(w, {-40, -40, 0}, {40, 40, 30}, 0x20404040)}, {});
    setObjectDefModels(w, level.def("waterfx_"),
                       {placeModel(w, effectCardSpec(6, 0x20FFE0A0)), placeModel(w, effectCardSpec(4, 0x20806040)),
                        placeModel(w, effectCardSpec(4, 0x2060D0FF))},
                       {});
}

} // namespace

DemoLevelPart demoDoorsPart() {
    return {"doors", addTypes, write};
}
