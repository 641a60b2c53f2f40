/*
 * Builds the level's files and its key script from the constants of demo_qorop.h. The level
 * builder works in dependency order on one ScriptLevelWriter: an object, block or signal is
 * written first, and the value returned for it then goes into the groups, parameters and signals
 * that refer to it. The running count of placed objects goes to finishInCorridor at the end. The
 * script builder only writes frame numbers, so a change to the pads or the mutant may need the
 * walk retimed.
 */
#include "tools/lib/demo_qorop.h"

#include "game/events/commands.h"
#include "game/objects/object.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"
#include "tools/lib/signalwriter.h"

namespace {

using A = SignalArg;

// The looks of the pads and their screens, model slots 0 to 3: dark, lit, a wrong step, the next target.
const std::vector<uint32_t> kPadColours = {0x20604040, 0x20F0E040, 0x20F02020, 0x2040C0F0};

// A type with one box model a colour (the screens' looks).
ScriptTypeSpec looksSpec(const std::string& name, const std::string& script, int16_t half,
                         const std::vector<uint32_t>& colours) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.flags = DEF_BUCKET_16;
    // Models are added in the order of the colours, so a model slot equals the colour's index:
    // slot 1 of kPadColours is the lit look.
    for (const uint32_t colour : colours) {
        ModelSpec look;
        addBoxSegment(look, {int16_t(-half), int16_t(-half), int16_t(-half)}, {half, half, half}, colour, 0, -1);
        // Twice the half size covers the cube's corners, which lie about 1.73 halves from its
        // centre: for 80 the radius is 160 and the corners are at about 139.
        look.radius = int16_t(2 * half);
        t.models.push_back(look);
    }
    return t;
}

} // namespace

DemoLevelFiles demoQoropFiles() {
    ScriptLevelWriter lv("qorop___");
    uint32_t placements = 0;
    // The sequence puzzle: the controller, three pads, their screens and the barrier in one group.
    const uint32_t ctrl = lv.place(lv.type(demoTouchableType("simon___", "simon___", 40, 0x20808080)), -1400, -15100, 0);
    const uint32_t padDef = demoSlabType(lv, "simontv_", "simontv_", kDemoPadHalf, kDemoPadDepth, kPadColours);
    const uint32_t screenDef = lv.type(looksSpec("simonsc_", "simontv_", 80, kPadColours));
    // The group's order is the controller, pads 0 to 2, screens 0 to 2, then the barrier: eight
    // objects, counted below from the vector's size.
    std::vector<uint32_t> members{ctrl};
    for (const auto& at : kDemoPadAt)
        members.push_back(lv.place(padDef, at[0], at[1], int16_t(at[2] + kDemoPadTop)));
    for (int k = 0; k < 3; ++k)
        members.push_back(lv.place(screenDef, -800, int16_t(-15500 + 300 * k), 400));
    members.push_back(lv.place(lv.type(demoTouchableType("barrier_", "", 100, 0x20606060)), 1600, -14200, 100));
    placements += uint32_t(members.size());
    lv.group(members);
    // The one order to step: pads 0, 1, 2. The controller reaches it through a further block that
    // holds a pointer to it.
    const uint32_t order = lv.block(ParamBlock().i16(0).i16(1).i16(2));
    // Holds nothing but its end, so it runs no command; both signal pointers of the controller
    // share it.
    const uint32_t solved = lv.signal(SignalStream().cmd(EV_END));
    lv.params(ctrl, ParamBlock().ptr(solved).ptr(solved).i16(0).i16(1).ptr(lv.block(ParamBlock().ptr(order))));
    // The crank behind the start kicks the crank platform through its death signal.
    const uint32_t platform = lv.place(demoSlabType(lv, "crnkplt_", "crnkplt_", 200, 60, {0x2040A0C0}),
                                       kDemoCrankPlatformAt[0], kDemoCrankPlatformAt[1], kDemoCrankPlatformAt[2]);
    lv.params(platform, ParamBlock().i16(kDemoCrankPlatformRise));
    const uint32_t kick = lv.signal(SignalStream().cmd(EV_END));
    // Sends the kick signal to the platform, so both must exist before this is written; the
    // crank's parameters then point at it.
    const uint32_t turn = lv.signal(SignalStream().cmd(EV_DSIGNAL, {A::at(platform), A::at(kick)}).cmd(EV_END));
    const uint32_t crank = lv.place(lv.type(demoTouchableType("qorcrnk_", "qorcrnk_", 70, 0x20C0C020)), kDemoCrankAt[0],
                                    kDemoCrankAt[1], kDemoCrankAt[2]);
    lv.params(crank, ParamBlock().ptr(turn).i16(kDemoCrankCoolDown));
    placements += 2;
    // The mutant on a short patrol, its sparks' model and its shot.
    const uint32_t mutant = lv.place(
        lv.type(demoTouchableType("mutant__", "mutant__", 90, 0x2060C060, {40, 30, 20, 24, 60})), kDemoMutantAt[0],
        kDemoMutantAt[1], kDemoMutantAt[2]);
    // The patrol runs in x from 500 to 1100 and back; the last key repeats the first position, so
    // the path closes without a jump.
    lv.keys(mutant, {{60, kDemoMutantAt[0], kDemoMutantAt[1], 0},
                     {60, int16_t(kDemoMutantAt[0] + 600), kDemoMutantAt[1], 0},
                     {0, kDemoMutantAt[0], kDemoMutantAt[1], 0}});
    ++placements;
    // The sparks and the shot are only registered as types, not placed, so they add nothing to the
    // count.
    lv.type(demoTouchableType("mtntfx__", "", 20, 0x20F0F080));
    lv.type(demoTouchableType("mtntsht_", "mtntsht_", 30, 0x20F06020));
    placements += demoEndTv(lv, {kDemoQoropEndTvAt[0], kDemoQoropEndTvAt[1], kDemoQoropEndTvAt[2]}, 0, demoMissions(kDemoQoropLevel));
    return finishInCorridor(lv, placements);
}

std::string demoQoropWalkScript() {
    std::string s = "# The demo's villain's city: the hero's tail turns the crank behind the start; then over the\n"
                    "# puzzle's first two pads towards the mutant, which rises and fires.\n";
    s += std::to_string(kDemoQoropWalkFrame) + " keydown W\n";
    // W goes up at frame 258 (90 + 168), which must stay before the end leg presses it again at
    // 270.
    s += std::to_string(kDemoQoropWalkFrame + kDemoQoropWalkFrames) + " keyup W\n";
    s += demoEndTvWalk(kDemoQoropToTvFrame, kDemoQoropToTvUntil, kDemoQoropEnterFrame);
    return s;
}
