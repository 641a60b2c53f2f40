#include "tools/lib/demo_final.h"

#include <algorithm>
#include <vector>

#include "game/objects/object.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"

namespace {

// Frame counts of the villain's animations, first stage (float 1, hover 2, swoop 4, hit 6, turn 7,
// collapse 9, knocked 10 and 11) and second stage (idle 1, stamps and steps 3-6, struck 7, slams 8-10,
// beams 11, death 12).
const std::vector<int16_t> kQorAnims = {10, 20, 30, 10, 80, 10, 60, 20, 10, 120, 40, 40};
const std::vector<int16_t> kFqorAnims = {10, 30, 10, 100, 40, 100, 40, 20, 40, 40, 40, 50, 200};
// The second stage and the falling televisions meet each other in the mutual buckets; the villain also
// meets the hero.
constexpr uint32_t kMutual = DEF_BUCKET_8 | DEF_BUCKET_4;
// The second stage stands 1750 below the floor: its pillar rises this far above its position, and its
// collision sphere, at its position, is where the televisions strike it.
constexpr int16_t kPillarHalf = 300, kPillarHeight = 2200, kPillarSphere = 200;

ScriptTypeSpec finalType(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                         uint16_t sphere = 0, uint32_t flags = 0, std::vector<int16_t> anims = {}) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = box;
    t.boxColour = colour;
    t.sphere = sphere;
    t.flags = flags;
    t.animFrames = std::move(anims);
    // The whole arena is in reach from the start.
    t.spawnRadius = 9000;
    t.cullDistance = t.altCullDistance = 14000;
    return t;
}

} // namespace

DemoLevelFiles demoFinalFiles() {
    ScriptLevelWriter lv("final___");
    uint32_t placements = 0;
    const uint32_t popperDef = lv.type(finalType("popper__", "popper__", 100, 0x20C0C0C0));
    std::vector<uint32_t> poppers;
    for (const int side : {-1, 1}) {
        poppers.push_back(lv.place(popperDef, int16_t(kArenaX + side * kDemoFinalPopperOffset), kArenaY, 0));
        ++placements;
    }
    const uint32_t villain =
        lv.place(lv.type(finalType("qorzull_", "qorzull_", 150, 0x2060F060, 150, DEF_BUCKET_16, kQorAnims)),
                 kDemoFinalVillainAt[0], kDemoFinalVillainAt[1], kDemoFinalVillainAt[2]);
    ++placements;
    // The block names the poppers; the second stage takes it over.
    ParamBlock block;
    block.i16(0).i16(int16_t(poppers.size()));
    for (const uint32_t p : poppers)
        block.ptr(p);
    lv.params(villain, block);
    // What the fight spawns: the second stage, the shards, the bombs and their blasts, the televisions.
    ScriptTypeSpec second = finalType("fqor____", "fqor____", 0, 0, kPillarSphere, kMutual | DEF_BUCKET_16, kFqorAnims);
    ModelSpec pillar;
    addBoxSegment(pillar, {int16_t(-kPillarHalf), int16_t(-kPillarHalf), 0}, {kPillarHalf, kPillarHalf, kPillarHeight},
                  0x2060F060, 0, -1);
    pillar.radius = kPillarHeight;
    second.models = {pillar};
    lv.type(second);
    lv.type(finalType("qorfx___", "", 10, 0x20F0F060));
    lv.type(finalType("qorbomb_", "qorbomb_", 40, 0x20F06020));
    lv.type(finalType("qorxpl__", "qorxpl__", 60, 0x20F0A020));
    lv.type(finalType("finltv__", "finaltv_", 120, 0x20404040, 120, kMutual));
    const DemoArena arena{{kArenaX, kArenaY},
                          kDemoFinalArenaHalf,
                          {kArenaX, int16_t(kArenaY + kDemoFinalStartOffset), 0},
                          0};
    return finishInArena(lv, placements, arena);
}

std::string demoFinalWalkScript() {
    std::string s = "# The demo's final arena: the hero waits by the centre while the villain's swoops at him\n"
                    "# cross the inner circle; as it collapses he steps out of its second stage's reach, and the\n"
                    "# televisions end it. JUMP on the credits goes back to the title.\n";
    if (kDemoFinalStepOut[1] > kDemoFinalStepOut[0]) {
        s += std::to_string(kDemoFinalStepOut[0]) + " keydown S\n";
        s += std::to_string(kDemoFinalStepOut[1]) + " keyup S\n";
    }
    if (kDemoFinalCreditsJump != 0) {
        s += std::to_string(kDemoFinalCreditsJump) + " keydown J\n";
        s += std::to_string(kDemoFinalCreditsJump + 3) + " keyup J\n";
    }
    return s;
}

int32_t demoFinalVillainHits(Object*) {
    return int32_t(qorzullRecord().hits);
}

int32_t demoFinalStrikes(Object* obj) {
    return fqorData(obj).hits;
}
