#include "tools/lib/demo_vuzzil.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/objects/object.h"
#include "tools/lib/citymodels.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"

namespace {

// Frame counts of the robot's eighteen animations: 0 leap (launch at 19, lands by 47), 1 charge, 2 fall
// (down at 19, hit at 21, lying at 56), 3 hit while lying, 4/15/16 walks, 5 hit, 6 stand, 7 roar, 9
// destroyed, 10 to 14 the shot.
const std::vector<int16_t> kRobotAnims = {60, 60, 70, 40, 24, 30, 16, 20, 8,
                                          60, 10, 16, 10, 10, 10, 24, 24, 60};
constexpr int16_t kBuildingFrames = 6; // four hits
constexpr int16_t kBuildingHitFrames = 30;
// The walk, under the boss's camera (behind the hero, looking at the robot: W walks toward it, S away,
// A to the left and D to the right of that line): the hero goes up the street by its left side while
// the robot, its walking limit soon spent, charges down the middle and runs out short of him. The
// charge spent, the robot leaps onto the roof nearest to it, the right-hand building in the middle,
// and shoots at the hero, who stands beyond the left-hand building nearest to him: the beam stops at
// that building. The hero steps out toward the middle of the street; the robot jumps down where he
// stood, lands on the street, and is whipped there. It walks at the hero, pushing him up the street;
// he turns his back to it and his tail whip breaks it. ENTER leaves the tally that follows the prize.
const std::vector<DemoKeyHold> kWalkHolds = {{"A", 20, 75},   {"D", 75, 135},  {"W", 140, 156},
                                             {"D", 258, 285}, {"A", 292, 294}, {"S", 382, 386}};
constexpr uint32_t kWhips[][3] = {{305, 382, 8}, {386, 480, 8}};
constexpr int16_t kRobotHalfWidth = 150, kRobotHeight = 700, kRobotSphere = 150;
// Buckets 28 and up collide with each other (and, as every bucket from 16 on, with the hero).
constexpr uint32_t kMutualBuckets = DEF_BUCKET_16 | DEF_BUCKET_8 | DEF_BUCKET_4;
// The first phase's walking limit: short, so that the first charge starts among the buildings.
constexpr int16_t kFirstWalkLimit = 60, kWalkLimit = 240;

ScriptTypeSpec cityType(const std::string& name, const std::string& script, ModelSpec model, uint16_t sphere,
                        std::vector<int16_t> anims = {}) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.models = {std::move(model)};
    t.sphere = sphere;
    t.flags = DEF_BUCKET_16;
    t.animFrames = std::move(anims);
    // The whole arena is in reach from the start.
    t.spawnRadius = 8000;
    t.cullDistance = t.altCullDistance = 12000;
    return t;
}

ScriptTypeSpec boxType(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                       std::vector<int16_t> anims = {}) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = box;
    t.boxColour = colour;
    t.animFrames = std::move(anims);
    return t;
}

} // namespace

DemoLevelFiles demoCityFiles() {
    ScriptLevelWriter lv("vuzzil__");
    uint32_t placements = 0;
    const std::array<int16_t, 3> half = {kDemoCityBuildingHalf[0], kDemoCityBuildingHalf[1],
                                         kDemoCityBuildingHalf[2]};
    // Solid boxes to the hero and the robot; the robot meets them as another member of the mutual buckets.
    ScriptTypeSpec building =
        cityType("bldg____", "bldg____", cityBuildingModel(half, kBuildingFrames), 0, {kBuildingHitFrames});
    building.flags |= kMutualBuckets;
    building.boxes = {cityBuildingBox(half)};
    const uint32_t buildingDef = lv.type(building);
    std::vector<uint32_t> buildings;
    // The buildings are kept alive wherever the camera looks: the robot's beam stops at a standing one.
    for (const auto& at : kDemoCityBuildingAt) {
        buildings.push_back(lv.place(buildingDef, at[0], at[1], at[2], PLACE_KEEP_ALIVE));
        ++placements;
    }
    // The robot's sphere rests on its feet; it meets the terrain (the floor its flights end on) and the
    // buildings (the roofs its leaps land on).
    ScriptTypeSpec robotType =
        cityType("mecha___", "mecha___", cityRobotModel(kRobotHalfWidth, kRobotHeight, kDemoCityRobotColour),
                 kRobotSphere, kRobotAnims);
    robotType.sphereAt = {0, 0, kRobotSphere};
    robotType.flags |= kMutualBuckets | DEF_BUCKET_1;
    robotType.rest = cityRobotRest(kRobotHeight);
    BoxSpec body;
    body.min = {-kRobotHalfWidth, -kRobotHalfWidth, 0};
    body.max = {kRobotHalfWidth, kRobotHalfWidth, kRobotHeight};
    robotType.boxes = {body};
    const uint32_t robot =
        lv.place(lv.type(robotType), kDemoCityRobotAt[0], kDemoCityRobotAt[1], kDemoCityRobotAt[2]);
    ++placements;
    ParamBlock p;
    p.u32(0).i16(kDemoCityRobotHits).i16(0).i16(30).i16(0); // max hits, idle frames
    for (int phase = 0; phase < 3; ++phase) {
        // wind-up, leap delay, head turn, body turn, step, recovery, knock limit, charge limit, bolts,
        // walk limit, charge distance, charge speed
        p.i16(2).i16(20).i16(64).i16(160).i16(int16_t(24 + 4 * phase)).i16(30);
        p.i16(1).i16(1).i16(1).i16(0).i16(phase == 0 ? kFirstWalkLimit : kWalkLimit).i16(0).i16(700).i16(16);
    }
    for (int k = 0; k < 6; ++k)
        p.u32(0).u32(0);
    p.i16(0).i16(60).i16(0).i16(kDemoCityFallDamage); // aim height, invulnerable, blink, fall damage
    while (p.size() < 176)
        p.u8(0);
    p.u32(uint32_t(buildings.size()));
    for (uint32_t b : buildings)
        p.ptr(b);
    lv.params(robot, p);
    // What the robot and the buildings spawn, and the prize.
    lv.type(boxType("mekblst_", "mekblst_", 120, 0x2040A0F0));
    lv.type(boxType("redgas__", "mechjet_", 40, 0x20F08020, {8}));
    lv.type(boxType("explode_", "explode_", 40, 0x20F0C040));
    lv.type(boxType("bluspot_", "", 20, 0x2040C0F0));
    lv.type(boxType("blusmal_", "", 12, 0x2040C0F0));
    lv.type(boxType("blububl_", "", 16, 0x2080E0F0));
    lv.type(boxType("ebolt___", "ebolt___", 10, 0x2060F0F0));
    lv.type(boxType("mechlif_", "", 8, 0x20F04040));
    lv.type(boxType("vuzlif__", "", 8, 0x2040F040));
    ScriptTypeSpec gold = boxType("remgold_", "remsilv_", 25, 0x20F0D020);
    gold.typeData = {1};
    lv.type(gold);
    return finishInCorridor(lv, placements);
}

std::string demoCityWalkScript() {
    // The walks (A, D, W) and the tail whips (K).
    std::vector<DemoKeyHold> holds = kWalkHolds;
    for (const auto& k : kWhips)
        for (uint32_t f = k[0]; f + 3 < k[1]; f += k[2])
            holds.push_back({"K", f, f + 3});
    holds.push_back({"0x0D", kDemoCityEnterFrame, kDemoCityEnterFrame + 2});
    return demoKeyScript(
        "# The demo's city arena: the robot's first charge runs out short of the hero; it leaps onto a roof\n"
        "# and shoots, and the building between them stops the beam. It jumps down where the hero stood and\n"
        "# is whipped twice on the street, which breaks it. After the prize, ENTER leaves the tally for the\n"
        "# hub.\n",
        holds);
}
