#include "tools/lib/demo_enemies.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/objects/object.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"

namespace {

// A box standing on its origin (z from 0 up) under an empty root segment, so that its animations can
// turn it, with one collision sphere at its middle of the given part number and class.
uint32_t standingBox(ImageWriter& w, int16_t half, int16_t height, uint32_t colour, uint8_t part, uint8_t cls) {
    ModelSpec box;
    box.segments.push_back({});
    addBoxSegment(box, {int16_t(-half), int16_t(-half), 0}, {half, half, height}, colour, POLY_GOURAUD, 0);
    box.radius = height;
    const uint32_t model = placeModel(w, box);
    CollisionSphereSpec sphere;
    sphere.number = part;
    sphere.cls = cls;
    sphere.centre = {0, 0, int16_t(height / 2)};
    sphere.radius = uint16_t(height / 2 + 20);
    writeModelCollision(w, model, {{writeSphereSet(w, {sphere}), 0, 0}, {0, 0, 0}});
    return model;
}

// An animation of the box: `frames` values of one channel of its body segment (`channel` 0: none).
uint32_t boxAnimation(ImageWriter& w, int16_t frames, uint16_t channel, int16_t from, int16_t to) {
    AnimationSpec a;
    a.frames = frames;
    a.masks = {0, channel};
    a.rest = {{{0, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0}}};
    if (channel != 0)
        for (int16_t f = 0; f < frames; ++f)
            a.channels.push_back(int16_t(from + (to - from) * f / std::max<int16_t>(frames - 1, 1)));
    return placeAnimation(w, a);
}

void addTypes(LevelSpec& spec) {
    spec.types.push_back(LevelTypeSpec{"insect__", DEF_BUCKET_16, 0, 7000, 8000, 5000,
                                       {{kDemoInsectAt[0], kDemoInsectAt[1], kDemoInsectAt[2], 0, {}}}, "bug_____"});
    spec.types.push_back(LevelTypeSpec{"agent___", DEF_BUCKET_16, 0, 7000, 8000, 5000,
                                       {{kDemoAgentAt[0], kDemoAgentAt[1], kDemoAgentAt[2], 0, {}}}, "qora____"});
}

void write(ImageWriter& w, const DemoLevelRecords& level) {
    // The insect: a small green box that hovers around its placement and dies to the tail (part 0).
    const uint32_t insectDef = level.def("insect__");
    const uint32_t insect = level.placementsOf("insect__")[0];
    // Its wings: a quick spin about its height.
    setObjectDefModels(w, insectDef, {standingBox(w, 40, 60, 0x3040E060, 0, 2)},
                       {boxAnimation(w, 4, CHAN_ROT_Z, 0, 3072)});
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
    // Walk (a sway each way), fall (over onto its back), step, idle, get up (back on its feet).
    setObjectDefModels(w, agentDef, {standingBox(w, 50, 160, 0x30E04030, 0, 2)},
                       {boxAnimation(w, 8, CHAN_ROT_Y, -120, 120), boxAnimation(w, 8, CHAN_ROT_Y, 120, -120),
                        boxAnimation(w, 6, CHAN_ROT_X, 0, 1024), boxAnimation(w, 8, CHAN_ROT_Y, 0, 0),
                        boxAnimation(w, 1, 0, 0, 0), boxAnimation(w, 6, CHAN_ROT_X, 1024, 0)});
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
