#include "tools/lib/demo_enemies.h"

#include <array>
#include <vector>

#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"

namespace {

// Frames of the agent's animations: walk, walk, fall, step, (unused), get up.
const std::vector<int16_t> kAgentAnimFrames = {8, 8, 6, 8, 1, 6};
const std::vector<int16_t> kInsectAnimFrames = {4};

// A box standing on its origin (z from 0 up), with one collision sphere at its middle of the given part
// number and class.
uint32_t standingBox(ImageWriter& w, int16_t half, int16_t height, uint32_t colour, uint8_t part, uint8_t cls) {
    ModelSpec box;
    addBoxSegment(box, {int16_t(-half), int16_t(-half), 0}, {half, half, height}, colour, 0, -1);
    box.radius = height;
    const uint32_t model = placeModel(w, box);
    CollisionSphereSpec sphere;
    sphere.number = part;
    sphere.cls = cls;
    sphere.centre = {0, 0, int16_t(height / 2)};
    sphere.radius = uint16_t(height / 2 + 20);
    writeModelCollision(w, model, {{writeSphereSet(w, {sphere}), 0, 0}});
    return model;
}

std::vector<uint32_t> animations(ImageWriter& w, const std::vector<int16_t>& frames) {
    std::vector<uint32_t> out;
    for (int16_t n : frames) {
        AnimationSpec a;
        a.frames = n;
        a.masks.assign(1, 0);
        a.rest.assign(1, {0, 0, 0, 0, 0, 0});
        out.push_back(placeAnimation(w, a));
    }
    return out;
}

void addTypes(LevelSpec& spec) {
    spec.types.push_back(LevelTypeSpec{"insect__", DEF_BUCKET_16, 0, 6000, 8000, 3000,
                                       {{kDemoInsectAt[0], kDemoInsectAt[1], kDemoInsectAt[2], 0, {}}}, "bug_____"});
    spec.types.push_back(LevelTypeSpec{"agent___", DEF_BUCKET_16, 0, 6000, 8000, 3000,
                                       {{kDemoAgentAt[0], kDemoAgentAt[1], kDemoAgentAt[2], 0, {}}}, "qora____"});
}

void write(ImageWriter& w, const DemoLevelRecords& level) {
    // The insect: a small green box that hovers around its placement and dies to the tail (part 0).
    const uint32_t insectDef = level.def("insect__");
    const uint32_t insect = level.placementsOf("insect__")[0];
    setObjectDefModels(w, insectDef, {standingBox(w, 40, 60, 0x2040E060, 0, 2)}, animations(w, kInsectAnimFrames));
    const int16_t x = kDemoInsectAt[0], y = kDemoInsectAt[1], z = kDemoInsectAt[2];
    placePositionKeys(w, insect,
              {{40, x, y, z}, {40, x, int16_t(y + 300), int16_t(z + 60)}, {40, int16_t(x + 200), int16_t(y + 150), z},
               {0, x, y, z}},
              true);
    const uint32_t insectParams = w.place(12);
    w.putI16(insectParams + 0, z);
    for (uint32_t i = 0; i < 4; ++i)
        w.putI16(insectParams + 2 + 2 * i, kDemoInsectRect[i]);
    w.putI16(insectParams + 10, kDemoInsectChaseSpeed);
    w.pointer(insect + 32, insectParams);

    // The agent: a tall red box pacing along +y and back, a chaser (mode 2) at the normal clock.
    const uint32_t agentDef = level.def("agent___");
    const uint32_t agent = level.placementsOf("agent___")[0];
    setObjectDefModels(w, agentDef, {standingBox(w, 50, 160, 0x20E04030, 0, 2)}, animations(w, kAgentAnimFrames));
    const uint32_t data = w.place(8);
    w.putI16(data + 0, kDemoAgentPeriod);
    w.putI16(data + 2, kDemoAgentPhase);
    w.putI16(data + 4, kDemoAgentChaseStep);
    w.pointer(agentDef + 28, data);
    const int16_t ax = kDemoAgentAt[0], ay = kDemoAgentAt[1], az = kDemoAgentAt[2];
    placePositionKeys(w, agent, {{90, ax, ay, az}, {0, ax, int16_t(ay + kDemoAgentWalk), az}}, false);
    const uint32_t agentParams = w.place(4);
    w.putI16(agentParams + 0, 2);
    w.putI16(agentParams + 2, 128);
    w.pointer(agent + 32, agentParams);
}

} // namespace

DemoLevelPart demoEnemiesPart() {
    return {"enemies", addTypes, write};
}
