/*
 * Adds the end television's types to the level spec, later fills in their records by name, and
 * writes the key script for the walk.
 */
#include "tools/lib/demo_exit.h"

#include <array>

#include "tools/lib/demo_kit.h"

void demoExitAddTypes(LevelSpec& spec) {
    // Types may already be in the list, so this index finds the first one added here, which alone
    // gets a placement.
    const size_t tv = spec.types.size();
    for (const DemoEndTvType& t : kDemoEndTvTypes)
        spec.types.push_back(LevelTypeSpec{t.name, t.flags, 0, 6000, 8000, 4000, {}, t.script});
    spec.types[tv].placements.push_back(LevelPlacementSpec{kDemoExitTv[0], kDemoExitTv[1], kDemoExitTv[2], 0, {}});
}

void demoExitWrite(ImageWriter& w, const DemoLevelRecords& level) {
    std::array<uint32_t, 5> defs{};
    for (size_t i = 0; i < defs.size(); ++i)
        defs[i] = level.def(kDemoEndTvTypes[i].name);
    demoEndTvWrite(w, defs, level.placementsOf(kDemoEndTvTypes[0].name)[0], kDemoExitRemote);
}

std::string demoExitScript() {
    // W has no keyup, so it stays held; ENTER goes down at frame 1080 and up at 1082.
    return "# The demo hero walks down the corridor onto the end television's plate; ENTER leaves the "
           "tally.\n" +
           std::to_string(kDemoExitWalkFrame) + " keydown W\n" + std::to_string(kDemoExitEnterFrame) +
           " keydown 0x0D\n" + std::to_string(kDemoExitEnterFrame + 2) + " keyup 0x0D\n";
}
