#include "tools/lib/demo_hubtv.h"

#include "game/events/commands.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/signalwriter.h"

namespace {

constexpr uint32_t kDefStruck = 0x10; // DEF_BUCKET_16: the hero's attacks find it

uint32_t box(ImageWriter& w, int16_t half, uint32_t colour) {
    ModelSpec spec;
    addBoxSegment(spec, {int16_t(-half), int16_t(-half), int16_t(-half)}, {half, half, half}, colour, 0, -1);
    spec.radius = int16_t(half * 2);
    return placeModel(w, spec);
}

// A box with one collision sphere around it (part 0), so that the hero can strike it.
uint32_t strikable(ImageWriter& w, int16_t half, uint32_t colour) {
    const uint32_t model = box(w, half, colour);
    CollisionSphereSpec sphere;
    sphere.radius = uint16_t(half * 2);
    writeModelCollision(w, model, {{writeSphereSet(w, {sphere}), 0, 0}});
    return model;
}

LevelPlacementSpec at(const int16_t p[3]) {
    LevelPlacementSpec s;
    s.x = p[0];
    s.y = p[1];
    s.z = p[2];
    return s;
}

void corridorTypes(LevelSpec& spec) {
    spec.types.push_back({"bouncer_", kDefStruck, 0, 6000, 8000, 4000, {at(kDemoBouncerAt)}, "bouncer_"});
    spec.types.push_back({"spray___", kDefStruck, 0, 6000, 8000, 4000, {at(kDemoSprayerAt)}, "spray___"});
    spec.types.push_back({"sprysht_", 0, 0, 6000, 8000, 4000, {}, ""});
}

void corridorWrite(ImageWriter& w, const DemoLevelRecords& level) {
    setObjectDefModels(w, level.def("bouncer_"), {strikable(w, 60, 0x20C04040)}, {});
    setObjectDefModels(w, level.def("spray___"), {strikable(w, 70, 0x2040C040)}, {});
    setObjectDefModels(w, level.def("sprysht_"), {box(w, 12, 0x20E0E060)}, {});
    // The bouncer's rail runs along y (placement yaw 1024); kind 1 hops while the hero jumps.
    const uint32_t bouncer = level.placementsOf("bouncer_")[0];
    w.putI16(bouncer + 12, 1024);
    const uint32_t params = w.place(4);
    w.putI16(params, kDemoBouncerRail);
    w.putI16(params + 2, 1);
    w.pointer(bouncer + 32, params);
}

void hubTypes(LevelSpec& spec) {
    spec.types.push_back({"dish____", 0, 0, 6000, 8000, 4000, {at(kDemoDishAt)}, "dish____"});
    spec.types.push_back({"powertv_",
                          kDefStruck,
                          0,
                          6000,
                          8000,
                          4000,
                          {at(kDemoPowerTvAt), at(kDemoCheckpointTvAt)},
                          "powertv_"});
    spec.types.push_back({"ptbug___", 0, 0, 6000, 8000, 4000, {}, "powerbug"});
}

void hubWrite(ImageWriter& w, const DemoLevelRecords& level) {
    const uint32_t dish = level.def("dish____");
    setObjectDefModels(w, dish, {box(w, 120, 0x20B0B0C0)}, {});
    const uint32_t period = w.place(4);
    w.putI32(period, kDemoDishPeriod);
    w.pointer(dish + 28, period);
    // Its run: one still animation of 40 frames, at whose end the bug comes out.
    AnimationSpec run;
    run.frames = kDemoPowerTvRunFrames;
    run.masks = {0};
    run.rest = {{0, 0, 0, 0, 0, 0}};
    setObjectDefModels(w, level.def("powertv_"), {strikable(w, 100, 0x20303040)}, {placeAnimation(w, run)});
    setObjectDefModels(w, level.def("ptbug___"), {box(w, 20, 0x20F0C020)}, {});
    // The first hands out a power bug of kind 0 once; the second is a checkpoint, whose restart signal
    // (the level's start signal once it is struck) starts the hub's music again after a death, as the
    // hub's own start signal does.
    const std::vector<uint32_t>& tvs = level.placementsOf("powertv_");
    const uint16_t kinds[2] = {0, 5};
    for (size_t i = 0; i < tvs.size() && i < 2; ++i) {
        const uint32_t restart = kinds[i] == 5 ? placeSignal(w, demoMusicStart().cmd(EV_END)) : 0;
        const uint32_t params = w.place(8);
        w.put16(params, kinds[i]);
        w.put16(params + 2, 0);
        if (restart != 0) w.pointer(params + 4, restart);
        w.pointer(tvs[i] + 32, params);
    }
}

} // namespace

DemoLevelPart demoHubtvPart() {
    return {"hubtv", corridorTypes, corridorWrite};
}

DemoLevelPart demoHubPropsPart() {
    return {"hubprops", hubTypes, hubWrite};
}
