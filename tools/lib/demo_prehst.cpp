/*
 * Turns the positions, sizes and frame numbers of demo_prehst.h into the level's files and its
 * timed key script. The level builder sends types, placements, keys and parameters to one
 * ScriptLevelWriter, counts what it places and hands both to finishInCorridor. The script builder
 * never consults the level, so an object moved without retiming the keys can be missed by the
 * walk.
 */
#include "tools/lib/demo_prehst.h"

#include <utility>
#include <vector>

#include "game/objects/object.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/scriptlevel.h"

namespace {

// A type the hero's collision pass meets, bound to the script of its name.
ScriptTypeSpec meetable(const std::string& name, int16_t box, uint32_t colour, std::vector<int16_t> anims,
                        std::vector<uint32_t> typeData = {}) {
    ScriptTypeSpec t = demoTouchableType(name, name, box, colour, std::move(anims));
    t.typeData = std::move(typeData);
    return t;
}

// The flower: a flat pad whose top face the hero stands on.
uint32_t addFlower(ScriptLevelWriter& lv) {
    ScriptTypeSpec t;
    t.name = "zviolet_";
    t.script = "zviolet_";
    t.animFrames = {8, 12};
    // After two zero words come the hop row (words 2 to 5) and the launch row (words 6 to 9): the
    // hop's lift of 80 is word 2, the launch's 100 is word 6.
    t.typeData = typeWords16({0, 0, kDemoFlowerHop[0], kDemoFlowerHop[1], kDemoFlowerHop[2], kDemoFlowerHop[3],
                              kDemoFlowerLaunch[0], kDemoFlowerLaunch[1], kDemoFlowerLaunch[2], kDemoFlowerLaunch[3]});
    const uint32_t def = demoPadType(lv, t, {kDemoFlowerPad, kDemoFlowerPad}, kDemoFlowerTop, 0x20D040C0);
    return lv.place(def, kDemoFlowerAt[0], kDemoFlowerAt[1], kDemoFlowerAt[2]);
}

} // namespace

DemoLevelFiles demoPrehstFiles() {
    ScriptLevelWriter lv("prehst__");
    uint32_t placements = 0;
    addFlower(lv);
    ++placements;
    // The boulder run: each boulder plays the generator's path, down onto the floor and across.
    const uint32_t gen =
        lv.place(lv.type(meetable("bldrgen_", 0, 0, {})), kDemoBoulderGenAt[0], kDemoBoulderGenAt[1], kDemoBoulderGenAt[2]);
    ++placements;
    const int16_t y = kDemoBoulderGenAt[1], x = kDemoBoulderGenAt[0], floorZ = kDemoBoulderHalf;
    // x goes 450, 300, -450 while z drops from 600 to 60 (kDemoBoulderHalf) and stays there.
    lv.keys(gen, {{20, x, y, kDemoBoulderGenAt[2]}, {40, int16_t(x - 150), y, floorZ}, {0, int16_t(-x), y, floorZ}});
    lv.params(gen, ParamBlock()
                       .i32(kDemoBoulderPeriod)
                       .i32(0)
                       .u32(1)
                       .ptr(lv.block(ParamBlock().u32(kDemoBoulderImpactKey))));
    // Registered but not placed, so the count does not grow: the generator supplies the boulders.
    lv.type(meetable("boulder_", kDemoBoulderHalf, 0x20808080, {1}));
    lv.place(lv.type(meetable("raptor__", 70, 0x2040A040, {12, 10, 8, 30},
                              typeWords16({kDemoRaptorWords[0], kDemoRaptorWords[1], kDemoRaptorWords[2],
                                           kDemoRaptorWords[3], kDemoRaptorWords[4]}))),
             kDemoRaptorAt[0], kDemoRaptorAt[1], kDemoRaptorAt[2]);
    ++placements;
    placements += demoEndTv(lv, {kDemoPrehstEndTvAt[0], kDemoPrehstEndTvAt[1], kDemoPrehstEndTvAt[2]}, 0, demoMissions(kDemoPrehstLevel));
    return finishInCorridor(lv, placements);
}

std::string demoPrehstWalkScript() {
    std::vector<DemoKeyHold> holds = {{"W", kDemoPrehstWalkFrame, kDemoPrehstWalkFrame + kDemoPrehstWalkFrames},
                                      {"J", kDemoPrehstJumpFrame, kDemoPrehstJumpFrame + kDemoPrehstJumpFrames}};
    for (uint32_t i = 0; i < kDemoPrehstWhips; ++i) {
        // The presses start at 260, 272 and so on to 416, the last two after W is released at 400.
        // Each leaves K up for 9 frames; kDemoPrehstWhipEvery must stay above the 3 held, or the
        // presses run together.
        const uint32_t f = kDemoPrehstWhipFrame + i * kDemoPrehstWhipEvery;
        holds.push_back({"K", f, f + 3});
    }
    // The last hold ends at frame 419, before the end leg starts at 430.
    return demoKeyScript("# The demo's prehistoric level: onto the launcher flower, a jump held through the landing on it,\n"
                         "# through the boulder run, then tail whips at the raptor.\n",
                         holds) +
           demoEndTvWalk(kDemoPrehstToTvFrame, kDemoPrehstToTvUntil, kDemoPrehstEnterFrame);
}
