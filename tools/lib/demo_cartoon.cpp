/*
 * Builds the cartoon level's files and the key script that plays through it, and reads from live
 * objects what the walk brought about. The level is built through one ScriptLevelWriter: the
 * values that place and block return link the parameter blocks, and a running count of placements
 * goes to finishInCorridor. The script's frames are fixed numbers, so moving an object can make
 * the walk miss it. The rocket helper writes into a caller's level instead.
 */
#include "tools/lib/demo_cartoon.h"

#include <cstdlib>

#include "game/objects/object.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/scriptlevel.h"

DemoLevelFiles demoCartoonFiles() {
    ScriptLevelWriter lv("looney__");
    uint32_t placements = 0;
    // The stack: the lower block's chain names the upper, which falls onto the floor once it is gone.
    const uint32_t blockDef = lv.type(demoTouchableType("brkblok_", "brkblok_", kDemoBlockHalf, 0x20E0A030));
    const uint32_t lower = lv.place(blockDef, kDemoBlockAt[0][0], kDemoBlockAt[0][1], kDemoBlockAt[0][2]);
    const uint32_t upper = lv.place(blockDef, kDemoBlockAt[1][0], kDemoBlockAt[1][1], kDemoBlockAt[1][2]);
    // Set only after both blocks are placed, since the chain needs the upper's offset; the upper's
    // zero ends it.
    lv.params(lower, ParamBlock().ptr(upper).u32(0));
    lv.params(upper, ParamBlock().u32(0).u32(0));
    placements += 2;
    // The see-saw, with its default damping and limits.
    lv.place(lv.type(demoTouchableType("teeter__", "teeter__", kDemoSeesawHalf, 0x2080C040)), kDemoSeesawAt[0],
             kDemoSeesawAt[1], kDemoSeesawAt[2]);
    ++placements;
    // The hunter and his loop of two waypoints; his bullets and the puffs of his shots.
    const uint32_t hunter = lv.place(lv.type(demoTouchableType("hunter__", "hunter__", 90, 0x20406080,
                                                           {80, 8, 8, 6, 6, 8, 20, 12, 10})),
                                     kDemoHunterAt[0], kDemoHunterAt[1], kDemoHunterAt[2]);
    ++placements;
    // Built from the inside out, as ptr needs an offset that exists: a block per waypoint, the
    // table pointing at them, then the hunter's block with the count (2) and the table.
    ParamBlock table;
    for (const auto& w : kDemoHunterWaypoints)
        table.ptr(lv.block(ParamBlock().i16(w[0]).i16(w[1]).i16(w[2])));
    lv.params(hunter, ParamBlock()
                          .i16(0)
                          .i16(kDemoHunterRange)
                          .i32(kDemoHunterFlight)
                          .i16(int16_t(std::size(kDemoHunterWaypoints)))
                          .i16(0)
                          .ptr(lv.block(table)));
    // The bullet and the puff are types without a placement, so the count stays as it is.
    lv.type(demoTouchableType("bullet__", "bullet__", 16, 0x20303030, {1}));
    ScriptTypeSpec puff;
    puff.name = "elmpuff_";
    puff.box = 10;
    puff.boxColour = 0x20F0F0F0;
    lv.type(puff);
    placements += demoEndTv(lv, {kDemoCartoonEndTvAt[0], kDemoCartoonEndTvAt[1], kDemoCartoonEndTvAt[2]}, 0, demoMissions(kDemoCartoonLevel));
    return finishInCorridor(lv, placements);
}

std::string demoCartoonWalkScript() {
    std::vector<DemoKeyHold> holds;
    for (const auto& w : kDemoCartoonWalks)
        holds.push_back({"W", w[0], w[1]});
    // A whip is a 3-frame tap repeated every k[2] frames, released before k[1]: {30, 90, 10} gives
    // 30-33, 40-43 and so on to 80-83.
    for (const auto& k : kDemoCartoonWhips)
        for (uint32_t f = k[0]; f + 3 < k[1]; f += k[2])
            holds.push_back({"K", f, f + 3});
    return demoKeyScript("# The demo's cartoon level: whips that smash the stack of blocks in front of the start with\n"
                         "# the tail, then over the see-saw and on toward the hunter.\n",
                         holds) +
           demoEndTvWalk(kDemoCartoonToTvFrame, kDemoCartoonToTvUntil, kDemoCartoonEnterFrame);
}

int32_t demoHunterState(Object* obj) {
    return hunterView(obj).state;
}

int32_t demoSeesawTilted(Object* obj) {
    return obj->rot.y != 0 ? 1 : 0;
}

int32_t demoBlockSmashed(Object* obj) {
    return (obj->flags & OBJ_HIDDEN) != 0 ? 1 : 0;
}

int32_t demoBulletState(Object* obj) {
    return bulletView(obj).state;
}

// The placement isn't counted here; a caller keeping a count for finishInCorridor adds one.
uint32_t demoPlaceRideRocket(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at, int16_t climb,
                             uint32_t boardingSignal, uint32_t launchSignal) {
    ScriptTypeSpec spec = demoTouchableType("frocket_", "frocket_", kDemoRocketHalf, 0x20E04020, {kDemoRocketFrames});
    spec.flags |= DEF_KEYS_STOP_AT_END;
    const uint32_t rocket = lv.place(lv.type(spec), at[0], at[1], at[2]);
    ParamBlock block;
    for (const uint32_t signal : {boardingSignal, launchSignal})
        if (signal != 0)
            block.ptr(signal);
        else
            block.u32(0);
    lv.params(rocket, block);
    // The first key's 120 frames lead to the second, at[2] + climb, which must fit in 16 bits.
    placePositionKeys(lv.w, rocket,
                      {{kDemoRocketFlight, at[0], at[1], at[2]}, {0, at[0], at[1], int16_t(at[2] + climb)}});
    return rocket;
}
