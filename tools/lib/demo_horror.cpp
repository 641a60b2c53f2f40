/*
 * Builds the haunted-house level's files and writes the key script that walks the hero through it.
 * Both halves take their positions and frames from the same header constants, so moving an object
 * there can also call for new walk frames. The level half hands the ids it gets from the level
 * writer to the groups, parameters and signals that refer to them, so an object or signal is made
 * before anything names it.
 */
#include "tools/lib/demo_horror.h"

#include "game/events/commands.h"
#include "game/objects/object.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"
#include "tools/lib/signalwriter.h"

namespace {

using A = SignalArg;

constexpr uint16_t kLampProximity = 0x10;
constexpr uint8_t kLampLightsHero = 1; // the hero lit: skeletons chase him

} // namespace

DemoLevelFiles demoHorrorFiles() {
    ScriptLevelWriter lv("horror__");
    // Counts the lv.place calls made here plus what demoEndTv returns, and goes to
    // finishInCorridor at the end. An object placed without raising it would leave the total
    // short.
    uint32_t placements = 0;
    // Two lamps and a skeleton in one group; the lamps' light group is two of the level's lights.
    ScriptTypeSpec lampType = demoTouchableType("fltlamp_", "fltlamp_", 60, 0x2030C0F0, {8, 34});
    // The range is a squared distance: 900 * 900 = 810000.
    lampType.typeData = {kDemoLampRange, 0};
    const uint32_t lampDef = lv.type(lampType);
    const uint32_t lampA = lv.place(lampDef, kDemoLampAt[0][0], kDemoLampAt[0][1], kDemoLampAt[0][2]);
    const uint32_t lampB = lv.place(lampDef, kDemoLampAt[1][0], kDemoLampAt[1][1], kDemoLampAt[1][2]);
    const uint32_t skel = lv.place(lv.type(demoTouchableType("skel____", "skel____", 80, 0x20E0E0C0, {16, 16, 16})),
                                   kDemoSkeletonAt[0], kDemoSkeletonAt[1], kDemoSkeletonAt[2]);
    // The skeleton's path runs from y -13800 to -13000 and back; the last key repeats the first
    // position, so the path closes.
    lv.keys(skel, {{60, kDemoSkeletonAt[0], kDemoSkeletonAt[1], 0}, {60, kDemoSkeletonAt[0], int16_t(kDemoSkeletonAt[1] + 800), 0},
                   {0, kDemoSkeletonAt[0], kDemoSkeletonAt[1], 0}});
    placements += 3;
    lv.group({lampA, lampB, skel});
    // Both lamps get the same block, so they share chain 1 and the light group. The order and
    // width of the fields are the layout; keep both when changing a value.
    for (const uint32_t lamp : {lampA, lampB})
        lv.params(lamp, ParamBlock()
                            .i16(int16_t(kLampProximity))
                            .i16(0)
                            .i16(1) // the chain
                            .i16(kDemoLampGroup)
                            .u8(kLampLightsHero)
                            .u8(0)
                            .i16(0)
                            .u32(0)
                            .u32(0)
                            .u32(0));
    const uint32_t lightA = lv.light({0, 180, 60}, {kDemoLampAt[0][0], kDemoLampAt[0][1], 500}, 1500);
    const uint32_t lightB = lv.light({0, 180, 60}, {kDemoLampAt[1][0], kDemoLampAt[1][1], 500}, 1500);
    // The group number must be the one written in the lamps' parameters.
    lv.lightGroup(kDemoLampGroup, {lightA, lightB});
    // The zombie, its limbs and the collectables it drops.
    const uint32_t zombie = lv.place(lv.type(demoTouchableType("zombie__", "zombie__", 90, 0x2060A060,
                                                               {16, 16, 12, 12, 16, 20, 20, 20, 12, 12, 12})),
                                     kDemoZombieAt[0], kDemoZombieAt[1], kDemoZombieAt[2]);
    lv.params(zombie, ParamBlock().u32(kDemoZombieLeash));
    ++placements;
    // These three types are registered without being placed, so they add nothing to the count.
    lv.type(demoTouchableType("zomarm__", "zomarm__", 30, 0x2060A060, {1}));
    lv.type(demoTouchableType("zomleg__", "zomleg__", 30, 0x2060A060, {1}));
    lv.type(demoTouchableType("cold____", "cold____", 30, 0x20F0D020));
    // The chandelier, fallen to the floor across the walk: it sinks under the hero who waits at it.
    const uint32_t chand = lv.place(lv.type(demoTouchableType("chand___", "chand___", 120, 0x20C0A040)),
                                    kDemoChandelierAt[0], kDemoChandelierAt[1], kDemoChandelierAt[2]);
    lv.params(chand, ParamBlock().i32(kDemoChandelierDepth));
    ++placements;
    // The start signal starts the level's music and switches the first lamp of the chain on.
    const uint32_t on = lv.signal(SignalStream().cmd(EV_END));
    lv.startSignal(lv.signal(demoMusicStart().cmd(EV_DSIGNAL, {A::at(lampA), A::at(on)}).cmd(EV_END)));
    placements += demoEndTv(lv, {kDemoHorrorEndTvAt[0], kDemoHorrorEndTvAt[1], kDemoHorrorEndTvAt[2]}, 0, demoMissions(kDemoHorrorLevel));
    return finishInCorridor(lv, placements);
}

std::string demoHorrorWalkScript() {
    std::string s = "# The demo's haunted house: down the corridor past the lamp chain and its skeleton, under the\n"
                    "# chandelier, then tail whips at the zombie.\n";
    s += std::to_string(kDemoHorrorWalkFrame) + " keydown W\n";
    s += std::to_string(kDemoHorrorWalkFrame + kDemoHorrorWalkFrames) + " keyup W\n";
    // No release is written here: W stays down through the whips and into the last leg.
    s += std::to_string(kDemoHorrorOnwardFrame) + " keydown W\n";
    for (uint32_t i = 0; i < kDemoHorrorWhips; ++i) {
        // Whips start at frames 220, 230 and so on to 390. Each holds K for 3 frames, so the
        // spacing must stay above 3; the last release, at 393, comes before the leg at 400.
        const uint32_t f = kDemoHorrorWhipFrame + i * kDemoHorrorWhipEvery;
        s += std::to_string(f) + " keydown K\n" + std::to_string(f + 3) + " keyup K\n";
    }
    s += demoEndTvWalk(kDemoHorrorToTvFrame, kDemoHorrorToTvUntil, kDemoHorrorEnterFrame, {{"D", kDemoHorrorToTvFrame, kDemoHorrorSideStepUntil}});
    return s;
}
