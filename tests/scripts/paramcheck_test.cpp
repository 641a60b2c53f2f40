// The load check of the parameter blocks that the scripts read.
#include <gtest/gtest.h>

#include <functional>

#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

struct BlockCase {
    const char* name;
    const char* script;
    // Lays out the placement's block (the level is finished first when `last` is set, so that the
    // block ends the image).
    std::function<void(ScriptLevelWriter&, uint32_t placement, uint32_t signal)> build;
    bool last;
    const char* reason; // empty: accepted
};

class ParamBlockCheck : public ScriptTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ParamBlockCheck, RefusesBlocksThatRunOutOfTheImage) {
    const BlockCase& c = GetParam();
    const uint32_t p = level().place(type("thing", c.script), 0, 0, 0);
    const uint32_t signal = countingSignal(0);
    if (c.last) level().finish();
    c.build(level(), p, signal);
    std::string reason;
    const bool ok = load(&reason);
    if (*c.reason == '\0') {
        EXPECT_TRUE(ok) << reason;
    } else {
        EXPECT_FALSE(ok);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

using L = ScriptLevelWriter;

INSTANTIATE_TEST_SUITE_P(
    Blocks, ParamBlockCheck,
    ::testing::Values(
        BlockCase{"BonusTimerWithSignal", "btimer__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().i16(60).i16(30).u32(1010).ptr(s)); },
                  false, ""},
        BlockCase{"BonusTimerWithoutSignal", "btimer__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(60).i16(30).u32(0)); }, true, ""},
        BlockCase{"BonusTimerMarkerWithoutSignal", "btimer__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(60).i16(30).u32(1010)); }, true,
                  "BonusTimerParams"},
        BlockCase{"RemoteWhole", "remsilv_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).u32(1234).u32(2)); }, false,
                  ""},
        BlockCase{"RemoteWithoutHeightRule", "remsilv_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, "RemoteParams"},
        BlockCase{"BandsWhole", "proxsig_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().u32(1).i16(0).i16(9).ptr(s)); },
                  false, ""},
        BlockCase{"BandsPastTheImage", "proxsig_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().u32(2).i16(0).i16(9).ptr(s)); },
                  true, "ProximityBands"},
        BlockCase{"SwitchWithSignal", "onoff___",
                  [](L& l, uint32_t p, uint32_t s) {
                      l.params(p, ParamBlock().i16(1).i16(0).ptr(p).u32(666).ptr(s));
                  },
                  false, ""},
        BlockCase{"SwitchWithoutMarkerWord", "onoff___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(0).ptr(p)); }, true,
                  "signal marker"},
        BlockCase{"SwitchMarkerWithoutSignal", "onoff___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(0).u32(666)); }, true,
                  "OnOffParams"},
        BlockCase{"SwitchNegativeCount", "onoff___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(-1).i16(0).u32(0)); }, false,
                  "negative count"},
        BlockCase{"GateOpenerShort", "kgateop_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(0)); }, true,
                  "GateOpParams"},
        BlockCase{"GeneratorShort", "gengen__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(1).i32(0).name("spark")); },
                  true, "GenGenParams"},
        BlockCase{"HintLinesPastTheImage", "qmark___",
                  [](L& l, uint32_t p, uint32_t) {
                      l.params(p, ParamBlock().i16(0).i16(0).i16(9).i16(9).i16(5).i16(1));
                  },
                  true, "HintPanelParams"},
        BlockCase{"HintTextUnended", "qmark___",
                  [](L& l, uint32_t p, uint32_t) {
                      const uint32_t text = l.text("ok");
                      const uint32_t b = l.params(
                          p, ParamBlock().i16(0).i16(0).i16(9).i16(9).i16(5).i16(1).i16(1).i16(1).ptr(text));
                      const uint32_t unended = l.w.placeBytes("abcd", 4);
                      l.w.pointer(b + 16, unended);
                  },
                  true, "not ended inside the image"},
        BlockCase{"ProgramOutside", "animseq_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0)); }, true, "parameters"},
        BlockCase{"DoorFlagsWhole", "door____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0x12)); }, false, ""},
        BlockCase{"GasBlockShort", "gas_____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(5).i32(9).i16(0)); }, true,
                  "GasPlacementParams"},
        BlockCase{"SinkPlatformBlockShort", "tstrplt_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(2).u32(20).u32(60)); }, true,
                  "SinkPlatformParams"},
        BlockCase{"SaveTelevisionWhole", "loadtv__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().u32(1).ptr(s).ptr(0)); }, false, ""},
        BlockCase{"SaveTelevisionShort", "loadtv__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().u32(1).ptr(s)); }, true,
                  "LoadTvParams"},
        BlockCase{"BouncerShort", "bouncer_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(100)); }, true, "parameters"},
        BlockCase{"PowerTelevisionShort", "powertv_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(5).i16(0)); }, true,
                  "PowerTvParams"},
        BlockCase{"TorchShort", "lktorch_", [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0)); },
                  true, "parameters"},
        BlockCase{"LockDoorWithTorches", "lkdoor__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(0).i16(1).ptr(p)); },
                  false, ""},
        BlockCase{"LockDoorTorchesPastTheImage", "lkdoor__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(0).i16(3).ptr(p)); },
                  true, "LockDoorParams"},
        BlockCase{"LockDoorNegativeCount", "lkdoor__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(0).i16(-1)); }, false,
                  "negative count"},
        BlockCase{"ColorSetShort", "colorset",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u8(3)); }, true, "parameters"},
        BlockCase{"InsectWhole", "bug_____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(2).i16(3).i16(4).i16(5).i16(6)); },
                  true, ""},
        BlockCase{"InsectShort", "bug_____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(2).i16(3).i16(4).i16(5)); },
                  true, "BugParams"},
        BlockCase{"RobotWhole", "gnrobot_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u8(0).u8(0).i16(2).u32(1).i16(5).u8(1).u8(0)); },
                  true, ""},
        BlockCase{"RobotEntriesPastTheImage", "gnrobot_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u8(0).u8(0).i16(2).u32(2).i16(5).u8(1).u8(0)); },
                  true, "RobotParams"},
        BlockCase{"EndTelevisionWhole", "tvend___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(0).i16(0).i16(0)); }, true,
                  ""},
        BlockCase{"EndTelevisionShort", "tvend___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(0).i16(5)); }, true,
                  "TvEndParams"},
        BlockCase{"LevelTvWhole", "lvltv___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(4).name("horror").u8(0)); },
                  true, ""},
        BlockCase{"LevelTvNameUnended", "lvltv___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(4).name("horror")); },
                  true, "level name"},
        BlockCase{"SelectShort", "select__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).ptr(s).ptr(s)); }, true,
                  "SelectParams"},
        BlockCase{"SpeakerButtonOutside", "speaker_",
                  [](L& l, uint32_t p, uint32_t) {
                      const uint32_t b = l.params(p, ParamBlock().u32(0).i16(1));
                      l.w.pointer(b, b + 2);
                  },
                  true, "button"},
        BlockCase{"SpikeWhole", "spike___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(0).i16(30).i16(30)); }, true,
                  ""},
        BlockCase{"SpikeShort", "spike___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1).i16(0).i16(30)); }, true,
                  "SpikeParams"},
        BlockCase{"SliderWithoutSignal", "slider__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0)); }, true, ""},
        BlockCase{"SliderSignalItself", "slider__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, ""},
        BlockCase{"SliderCountWithBothSignals", "slider__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().u32(1).ptr(s).u32(0)); }, true, ""},
        BlockCase{"SliderCountWithoutTheEndWord", "slider__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().u32(1).ptr(s)); }, true,
                  "SliderParams"},
        BlockCase{"OtherScriptsKeepTheirBlocks", "zombie__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0)); }, true, ""},
        // The types of the second registry.
        BlockCase{"WheelCarWhole", "wheelcar",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).u32(0).i32(0).i32(8)); }, true,
                  ""},
        BlockCase{"WheelCarShort", "wheelcar",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).u32(0).i32(0)); }, true,
                  "WheelCarParams"},
        BlockCase{"LeapStoneWhole", "leapstn_",
                  [](L& l, uint32_t p, uint32_t) {
                      l.params(p, ParamBlock().u32(0).i16(0).i16(0).i16(0).i16(0).i32(1).i32(0).u32(0).u32(0).ptr(p).u32(0));
                  },
                  true, ""},
        BlockCase{"LeapStoneWaypointsPastTheImage", "leapstn_",
                  [](L& l, uint32_t p, uint32_t) {
                      l.params(p, ParamBlock().u32(0).i16(0).i16(0).i16(0).i16(0).i32(2).i32(0).u32(0).u32(0).ptr(p).u32(0));
                  },
                  true, "LeapStoneParams"},
        BlockCase{"SwoopFlyerShort", "swpflyr_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).i32(0)); }, true,
                  "SwoopFlyerParams"},
        BlockCase{"RunnerSpawnerWithoutItsPathWords", "runspawn",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).u32(0x20).i32(4)); }, true,
                  "PathBlock"},
        BlockCase{"RemoteTallyWithSignal", "rtally__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, ""}),
    CaseName());

} // namespace
