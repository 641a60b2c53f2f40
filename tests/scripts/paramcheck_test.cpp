// The load check of the parameter blocks that the scripts read.
#include <gtest/gtest.h>

#include <functional>

#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// One row of the block tables: build writes the parameter block for a placement whose type runs
// script, the level is loaded, and the outcome is held against reason. A row supplies its script,
// its block and where that block lies; the type, the placement and the signal are made by the test
// body in the same way for each row.
struct BlockCase {
    const char* name;
    // Eight characters, filled up with underscores where the word is shorter, as in "onoff___";
    // "wheelcar" needs no filling.
    const char* script;
    // Lays out the placement's block (the level is finished first when `last` is set, so that the
    // block ends the image).
    std::function<void(ScriptLevelWriter&, uint32_t placement, uint32_t signal)> build;
    // Set where the verdict depends on where the image ends. It stays false where a bad value
    // alone must cause the refusal, such as a count of -1, or where a whole block must load with
    // other records behind it.
    bool last;
    // Matched as a part of the load's message, so a row can give the name of a parameter struct or
    // a phrase such as "negative count" without repeating the whole text.
    const char* reason; // empty: accepted
};

// Loads the level: refused naming `expected`, or accepted when it is empty.
class VerdictTest : public ScriptTest {
  protected:
    // Loads the level that the test has laid out and compares the outcome with the expected text.
    // The level must be complete before the call, since the image is loaded here.
    void expectVerdict(const char* expected) {
        // Filled in by a refused load; it is also printed when an expectation fails, so that an
        // unexpected refusal explains itself.
        std::string reason;
        const bool ok = load(&reason);
        // The accepted case needs its own branch: searching for an empty string succeeds in any
        // message, so the search below would let a refusal pass as a match.
        if (*expected == '\0') {
            EXPECT_TRUE(ok) << reason;
        } else {
            // An EXPECT and not an ASSERT, so that the text is still compared, and printed, when
            // the level was wrongly accepted.
            EXPECT_FALSE(ok);
            // Being refused is not enough: the message must name the expected struct or fault.
            // Otherwise a row could pass because some other check stopped the load first, and the
            // check it is meant for would go untested.
            EXPECT_NE(reason.find(expected), std::string::npos) << reason;
        }
    }
};

// Joins the verdict helper to the rows. The instantiations further down all feed the one test body
// below, and their prefixes keep equal row names, such as the two called FlowerWhole in other
// tables, from clashing.
class ParamBlockCheck : public VerdictTest, public ::testing::WithParamInterface<BlockCase> {};

// Builds a level with one type, one placement and one signal, lets the row add its block, and
// checks the verdict. The order of the steps decides what lies behind the block in the image, and
// with that whether a short block really runs out of it.
TEST_P(ParamBlockCheck, RefusesBlocksThatRunOutOfTheImage) {
    const BlockCase& c = GetParam();
    // The type's own name is the same in each row; the script name is what selects the layout that
    // the block is checked against. The placement also serves the rows as a valid target wherever
    // a block needs a pointer to an object.
    const uint32_t p = level().place(type("thing", c.script), 0, 0, 0);
    // Made for each row, even those that ignore it, and before the level is finished: a signal
    // written after the block would give a short block more bytes to run into.
    const uint32_t signal = countingSignal(0);
    // With the level finished first, the block written next ends the image, and a field missing
    // from it lies outside. Without this step other records could follow, and a check reading past
    // a short block would find bytes there and might accept it.
    if (c.last) level().finish();
    // A row that needs tables or strings of its own writes them in here too, normally ahead of the
    // block, so that the block still comes last.
    c.build(level(), p, signal);
    expectVerdict(c.reason);
}

using L = ScriptLevelWriter;

// The city boss's block: 9 hits, the phases left 0, the first signal pair {1, signal}, the building
// count and `listed` building pointers (each the placement itself).
ParamBlock mechaBlock(uint32_t placement, uint32_t signal, uint32_t count, uint32_t listed) {
    // Lays out 180 bytes plus 4 for each listed pointer. The count and the number of pointers are
    // separate arguments so that a row can claim more buildings than it lists: count 1 with 1
    // listed is whole at 184 bytes, while count 3 with 1 listed is still 184 bytes but needs 192.
    ParamBlock b;
    // The hit count is the i16 at offset 4, so six bytes are laid before the filling starts.
    b.u32(0).i16(9);
    // Fills with zeros up to offset 96, where the first signal pair starts: 90 bytes after the six
    // above. Padding to an absolute size keeps the later offsets right if a field is added in
    // front.
    while (b.size() < 96)
        b.u8(0);
    // The pair takes offsets 96 to 103: the number at 96 and the signal's pointer at 100.
    b.u32(1).ptr(signal);
    // Another 72 zero bytes, from 104 to 176. They leave the remaining words before the building
    // count at 0, so no further signal pointer has to be valid.
    while (b.size() < 176)
        b.u8(0);
    // The building count lies at offset 176 and the pointers start at 180. A block that stops
    // before 176 has no count to read at all, which another row tests.
    b.u32(count);
    // Each entry points at the placement, a whole record inside the image, so a refusal can come
    // from the length of the list and not from a bad target.
    for (uint32_t i = 0; i < listed; ++i)
        b.ptr(placement);
    // The caller hands the result to params, which writes it into the level; until then nothing
    // has been placed in the image.
    return b;
}

// Most scripts have a whole block that loads, a cut one that is refused, or both. A whole block
// that ends the image also shows that the check does not ask for more than the script's layout.
// Some lengths depend on the content: the bonus timer's word at offset 4 is 0 in an accepted block
// of 8 bytes, but with 1010 there a signal pointer must follow at offset 8. The rows that expect
// "parameters" lay out just one or two bytes, too few for the placement's general check, so the
// script's own check is not what refuses them.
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
                      // The count in the first i16 moves the fields behind it. With a count of 1 a
                      // single object pointer lies at offset 4, the marker word 666 at 8 and the
                      // signal at 12. With a count of 0, as in the row for a marker without a
                      // signal, the marker is already at offset 4.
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
                      // Six i16 make 12 bytes, while the first text pointer of a whole block lies
                      // at offset 16, as the next row lays it out. The block therefore ends before
                      // its lines begin.
                      l.params(p, ParamBlock().i16(0).i16(0).i16(9).i16(9).i16(5).i16(1));
                  },
                  true, "HintPanelParams"},
        BlockCase{"HintTextUnended", "qmark___",
                  [](L& l, uint32_t p, uint32_t) {
                      // A properly ended string to start with, so that the block can be written as
                      // a valid one and its text pointer then be moved.
                      const uint32_t text = l.text("ok");
                      // Eight i16 fill offsets 0 to 15, which puts the text pointer at offset 16.
                      // The address returned is kept because that word is changed below.
                      const uint32_t b = l.params(
                          p, ParamBlock().i16(0).i16(0).i16(9).i16(9).i16(5).i16(1).i16(1).i16(1).ptr(text));
                      // Written after the block, so these four letters are the last bytes of the
                      // image and no zero byte follows them. Placed before the block, the text
                      // would run on into the block's first i16, which is 0 and would end it.
                      const uint32_t unended = l.w.placeBytes("abcd", 4);
                      // Moves the text pointer from "ok" to the unended letters. The pointer
                      // itself is still inside the image, so the refusal has to come from looking
                      // for the end of the text.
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
                      // Six bytes: the word for the button, 0 for now, and one i16. The pointer
                      // needs the block's own address, so it can be set only after the block has
                      // been written.
                      const uint32_t b = l.params(p, ParamBlock().u32(0).i16(1));
                      // Points the button word two bytes into its own block. That address is
                      // inside the image, but only four bytes remain from there to the end, so a
                      // check that tested the address alone would miss it.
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
        BlockCase{"HunterWhole", "hunter__",
                  [](L& l, uint32_t p, uint32_t) {
                      // Written from the inside out, because each record needs the address of the
                      // one before: the point of three i16, then the table that points to it, then
                      // the block that points to the table.
                      const uint32_t point = l.block(ParamBlock().i16(1).i16(2).i16(3));
                      // One entry, matching the count of 1 in the block below.
                      const uint32_t table = l.block(ParamBlock().ptr(point));
                      // The waypoint count is the i16 at offset 8 and the table's pointer is at
                      // offset 12, so the block is 16 bytes long. The short row stops at 12 and is
                      // refused although its count is 0: the pointer word has to be there even
                      // when no waypoint is used.
                      l.params(p, ParamBlock().i16(0).i16(1800).i32(90).i16(1).i16(0).ptr(table));
                  },
                  false, ""},
        BlockCase{"HunterWaypointsPastTheImage", "hunter__",
                  [](L& l, uint32_t p, uint32_t) {
                      // A table with room for a single pointer, far fewer than the count below
                      // claims.
                      const uint32_t table = l.block(ParamBlock().u32(0));
                      // A count of 100 asks for 400 bytes of pointers. From the start of the table
                      // to the end of the image there are only 20: the table's 4 and this block's
                      // 16. The block itself is whole, so the refusal comes from measuring the
                      // table.
                      l.params(p, ParamBlock().i16(0).i16(1800).i32(90).i16(100).i16(0).ptr(table));
                  },
                  true, "HunterParams"},
        BlockCase{"HunterShort", "hunter__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(1800).i32(90).i16(0).i16(0)); },
                  true, "HunterParams"},
        // Shorter than any parameter block: refused by the placement's own check before the trap's.
        BlockCase{"SpringTrapShort", "trapsit_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(5)); }, true, "parameters"},
        BlockCase{"HopTrapNegativeCount", "trapmuv_",
                  [](L& l, uint32_t p, uint32_t) {
                      // The table is a real record inside the image, which leaves the count as the
                      // only thing wrong with the block.
                      const uint32_t table = l.block(ParamBlock().u32(0));
                      // The count of -1 must be refused as a signed number. Multiplied by an entry
                      // size it would give a negative length, which a test of the end address
                      // alone could let through.
                      l.params(p, ParamBlock().i16(-1).i16(0).ptr(table));
                  },
                  false, "negative count"},
        BlockCase{"PusherShort", "pusher__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(60).i16(10).i16(60).i16(10)); },
                  true, "PusherParams"},
        BlockCase{"FallGeneratorEntriesPastTheImage", "fallgen_",
                  [](L& l, uint32_t p, uint32_t) {
                      // Eight bytes of entries. Because the generator's block is written after
                      // them, they are not the end of the image.
                      const uint32_t entries = l.block(ParamBlock().u32(0).u32(0));
                      // The count of 50 is the i16 at offset 12 and the pointer is at offset 16.
                      // Between the start of the entries and the end of the image lie 8 + 20 = 28
                      // bytes, too few for 50 entries even at one byte each.
                      l.params(p, ParamBlock().i16(0).i16(0).i32(1).i16(0).i16(0).i16(50).i16(0).ptr(entries));
                  },
                  true, "FallGenParams"},
        BlockCase{"CartoonBlockChainToAShortRecord", "brkblok_",
                  [](L& l, uint32_t p, uint32_t) {
                      // A record of a single word, used below as the next link of the chain.
                      const uint32_t stub = l.block(ParamBlock().u32(0));
                      // The first word links to the stub. The block's own two words are present,
                      // so the check has to follow the link to find the fault, and its message
                      // must speak of the chain and not of the block.
                      l.params(p, ParamBlock().ptr(stub).u32(0));
                  },
                  true, "chain"},
        BlockCase{"BoulderGeneratorWithImpactKeys", "bldrgen_",
                  [](L& l, uint32_t p, uint32_t) {
                      // The inner block call is an argument, so the keys are written before the
                      // generator's block and have an address to point to. The count at offset 8
                      // is 2 and the keys at the pointer are two words, so the two agree.
                      l.params(p, ParamBlock().i32(60).i32(0).u32(2).ptr(l.block(ParamBlock().u32(2).u32(4))));
                  },
                  false, ""},
        BlockCase{"BoulderGeneratorImpactKeysPastTheImage", "bldrgen_",
                  [](L& l, uint32_t p, uint32_t) {
                      // The same block with its count raised to 100000, which at four bytes a key
                      // asks for 400000 bytes. From the keys to the end of the image there are 24.
                      // Just the count differs from the accepted row, so that is what the refusal
                      // is about.
                      l.params(p, ParamBlock().i32(60).i32(0).u32(100000).ptr(l.block(ParamBlock().u32(2).u32(4))));
                  },
                  true, "impact keys"},
        BlockCase{"BoulderGeneratorShort", "bldrgen_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(60).i32(0).u32(0)); }, true,
                  "BoulderGenParams"},
        BlockCase{"LavaDropShort", "lavadrp_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(3).i16(10).i16(5).i16(20)); }, true,
                  "LavaDropParams"},
        BlockCase{"CaveEnemyWhole", "cavevuz_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(3000).i32(1280)); }, true, ""},
        BlockCase{"CaveEnemyWithoutChase", "cavevuz_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(3000)); }, true, "CaveEnemyParams"},
        BlockCase{"BuildingWhole", "bldg____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(2)); }, true, ""},
        BlockCase{"MechaWhole", "mecha___",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, mechaBlock(p, s, 1, 1)); }, true, ""},
        BlockCase{"MechaBuildingsPastTheEnd", "mecha___",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, mechaBlock(p, s, 3, 1)); }, true, "MechaParams"},
        BlockCase{"MechaWithoutItsBuildingCount", "mecha___",
                  [](L& l, uint32_t p, uint32_t) {
                      // Built by hand because mechaBlock cannot leave out the building count,
                      // which it writes for any arguments.
                      ParamBlock b;
                      b.u32(0).i16(9);
                      // Stops at 150 bytes, beyond the first signal pair at 96 to 103 but before
                      // the count at 176. The pair is left 0 here, so no pointer in the block can
                      // be at fault.
                      while (b.size() < 150)
                          b.u8(0);
                      // As the last record of the image, the block leaves nothing at offset 176
                      // that could be mistaken for a count.
                      l.params(p, b);
                  },
                  true, "MechaParams"},
        BlockCase{"OtherScriptsKeepTheirBlocks", "zombie__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0)); }, true, ""},
        BlockCase{"MutantShort", "mutant__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(9)); }, true, "parameters"},
        BlockCase{"CrankWhole", "qorcrnk_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(10)); }, true, ""},
        BlockCase{"CrankWithoutCoolDown", "qorcrnk_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, "CrankParams"},
        BlockCase{"CrankPlatformShort", "crnkplt_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u8(1)); }, true, "parameters"},
        BlockCase{"TiltPlatformShort", "snkplat_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u8(1)); }, true, "parameters"},
        BlockCase{"SwingPlatformWhole", "spnplat_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).ptr(p).u32(0)); }, true, ""},
        BlockCase{"SwingPlatformWithoutObjectWord", "spnplat_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).ptr(p)); }, true,
                  "SwingPlatformParams"},
        BlockCase{"SwingPlatformPartnerOutside", "spnplat_",
                  [](L& l, uint32_t p, uint32_t) {
                      // Sixteen bytes, four more than the accepted block of 12, so the length
                      // cannot be the reason for the refusal.
                      const uint32_t b = l.params(p, ParamBlock().u32(0).u32(0).u32(0).u32(0));
                      // The partner word at offset 4 is pointed at offset 8 of the same block.
                      // Eight bytes are left there before the image ends, and the accepted row
                      // shows what belongs in this word: the address of a placement.
                      l.w.pointer(b + 4, b + 8);
                  },
                  true, "partner"},
        BlockCase{"SearchLightShort", "srchlit_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(1)); }, true, "parameters"},
        BlockCase{"RebugMasterWhole", "rbmastr_",
                  [](L& l, uint32_t p, uint32_t) {
                      // Two counts, as many as the first word of the block below announces.
                      const uint32_t counts = l.block(ParamBlock().u32(2).u32(3));
                      // The number of counts is at offset 0 and the pointer to them at offset 4.
                      l.params(p, ParamBlock().u32(2).ptr(counts));
                  },
                  false, ""},
        BlockCase{"RebugMasterCountsPastTheImage", "rbmastr_",
                  [](L& l, uint32_t p, uint32_t) {
                      // The block is 12 bytes, longer than the 8 of the accepted row, so its own
                      // length is in order. The last word stands in as the start of the counts.
                      const uint32_t b = l.params(p, ParamBlock().u32(3).u32(0).u32(1));
                      // Three counts need 12 bytes, but only the 4 bytes at offset 8 are left
                      // before the image ends. The first count could be read; the second and third
                      // lie outside, so checking the pointer's target alone would not be enough.
                      l.w.pointer(b + 4, b + 8);
                  },
                  true, "counts"},
        BlockCase{"IrisWithSignals", "iris____",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).ptr(s)); }, false, ""},
        BlockCase{"IrisWithoutExit", "iris____",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, "IrisParams"},
        BlockCase{"GeneratorWhole", "tvgen___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(30).u32(0).name("gurney").i16(0)); },
                  true, ""},
        BlockCase{"GeneratorWithoutFlags", "tvgen___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(30).u32(0).name("gurney")); }, true,
                  "TvGenParams"},
        BlockCase{"LairRobotShort", "qorbot__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u8(1)); }, true, "parameters"},
        BlockCase{"LairFanWhole", "qorfan__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(30).i16(90).i16(0).i16(0).i16(0)); },
                  true, ""},
        BlockCase{"LairFanShort", "qorfan__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(30).i16(90).i16(0).i16(0)); },
                  true, "LairFanParams"},
        BlockCase{"SamuraiWhole", "samuri__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(800).i16(0)); }, true, ""},
        BlockCase{"SamuraiShort", "samuri__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(800)); }, true,
                  "SamuraiParams"},
        BlockCase{"NinjaShort", "ninja___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).i16(1)); }, true, "NinjaParams"},
        BlockCase{"CannonShort", "cannon__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).i16(200).i16(30)); }, true,
                  "CannonBlock"},
        BlockCase{"BoatGeneratorWhole", "kbgen___",
                  [](L& l, uint32_t p, uint32_t) {
                      // Two marks of one word each, written first so that the block can point to
                      // them.
                      const uint32_t marks = l.block(ParamBlock().u32(5).u32(9));
                      // The number of marks at offset 0 agrees with the two words above; the
                      // fields after the pointer are the same as in the refused row.
                      l.params(p, ParamBlock().u32(2).ptr(marks).u32(30).u32(0).name("kboat").i16(0));
                  },
                  false, ""},
        BlockCase{"BoatGeneratorMarksPastTheImage", "kbgen___",
                  [](L& l, uint32_t p, uint32_t) {
                      // The same two marks as in the accepted row.
                      const uint32_t marks = l.block(ParamBlock().u32(5).u32(9));
                      // A count of 900 asks for 3600 bytes of marks. The block does not have to
                      // end the image for this row, since so long a list outruns this small level
                      // even with other records behind the block.
                      l.params(p, ParamBlock().u32(900).ptr(marks).u32(30).u32(0).name("kboat").i16(0));
                  },
                  false, "frame marks"},
        BlockCase{"JoyrideShort", "joyride_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, "JoyrideParams"},
        BlockCase{"HeadHunterWhole", "hedhntr_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(2).i16(0)); }, true, ""},
        BlockCase{"DragonWhole", "dragon__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(0).i16(0).u32(1).ptr(p)); },
                  false, ""},
        BlockCase{"DragonListPastTheImage", "dragon__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).i16(0).i16(0).u32(40).ptr(p)); },
                  true, "DragonParams"},
        // The types of the second registry.
        BlockCase{"WheelCarWhole", "wheelcar",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).u32(0).i32(0).i32(8)); }, true,
                  ""},
        BlockCase{"WheelCarShort", "wheelcar",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).u32(0).i32(0)); }, true,
                  "WheelCarParams"},
        BlockCase{"LeapStoneWhole", "leapstn_",
                  [](L& l, uint32_t p, uint32_t) {
                      // The waypoint count is the i32 at offset 12, after one word and four i16.
                      // The waypoint's pointer is at offset 28 and the block ends at 36, which is
                      // enough for the count of 1.
                      l.params(p, ParamBlock().u32(0).i16(0).i16(0).i16(0).i16(0).i32(1).i32(0).u32(0).u32(0).ptr(p).u32(0));
                  },
                  true, ""},
        BlockCase{"LeapStoneWaypointsPastTheImage", "leapstn_",
                  [](L& l, uint32_t p, uint32_t) {
                      // Only the count changes, from 1 to 2. The block keeps its 36 bytes and ends
                      // the image, so there is no room for what a second waypoint needs.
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
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, ""},
        BlockCase{"CameraLiftWhole", "camlift_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0)); },
                  true, ""},
        BlockCase{"CameraLiftWithoutItsViewWord", "camlift_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).u32(0).u32(0).u32(0).u32(0).u32(0)); },
                  true, "CameraLiftParams"},
        BlockCase{"BreathingModelShort", "breathmd",
                  [](L& l, uint32_t p, uint32_t) {
                      // Built in a loop because the record is long: one word and 95 i16 come to 4
                      // + 190 = 194 bytes.
                      ParamBlock b;
                      b.u32(0);
                      // The values are all 0, so nothing but the length can be the reason for the
                      // refusal.
                      for (int i = 0; i < 95; ++i)
                          b.i16(0);
                      l.params(p, b);
                  },
                  true, "BreathingModelParams"},
        BlockCase{"BurrowerWithoutHideTime", "burrower",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(2560000)); }, true,
                  "BurrowerParams"},
        BlockCase{"BurrowerWhole", "burrower",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(2560000).i32(160)); }, true, ""},
        BlockCase{"HandBeamShort", "handbeam",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).i32(100).i16(0).i16(0).u8(0).u8(0)); },
                  true, "HandBeamParams"},
        BlockCase{"HandBeamWhole", "handbeam",
                  [](L& l, uint32_t p, uint32_t) {
                      // Fifteen bytes: two words, two i16 and three single bytes. The row above
                      // has 14 and is refused, so the check must ask for exactly 15. A size
                      // rounded up to a multiple of four would be 16 and would wrongly refuse this
                      // block at the end of the image.
                      l.params(p, ParamBlock().u32(0).i32(100).i16(0).i16(0).u8(0).u8(0).u8(0));
                  },
                  true, ""},
        BlockCase{"TurretWhole", "turret__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(300)); }, true, ""}),
    CaseName());

// The final level's blocks.
INSTANTIATE_TEST_SUITE_P(
    FinalBlocks, ParamBlockCheck,
    ::testing::Values(
        BlockCase{"VillainWithItsPoppers", "qorzull_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(2).ptr(p).ptr(p)); }, true,
                  ""},
        BlockCase{"VillainPoppersPastTheImage", "qorzull_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(3).ptr(p).ptr(p)); }, true,
                  "QorzullParams"},
        BlockCase{"SecondStagePoppersPastTheImage", "fqor____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(2).ptr(p)); }, true,
                  "QorzullParams"},
        BlockCase{"TimetabledTvWhole", "oldpoptv",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(5).u32(90)); }, true, ""},
        BlockCase{"TimetabledTvWithoutItsPeriod", "oldpoptv",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(5)); }, true, "OldPopTvParams"},
        BlockCase{"ScriptedCameraWhole", "qorcam__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(0).i16(-400).i16(0).i16(2000)); },
                  true, ""},
        BlockCase{"ScriptedCameraWithoutItsDistance", "qorcam__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(0).i16(-400).i16(0)); }, true,
                  "QorCamParams"}),
    CaseName());

// The circuit's blocks: whole ones load, and a block shorter than its own words say is refused.
INSTANTIATE_TEST_SUITE_P(
    CircuitBlocks, ParamBlockCheck,
    ::testing::Values(
        BlockCase{"PathPlatformWhole", "plat____",
                  [](L& l, uint32_t p, uint32_t) {
                      // One point of 12 bytes: a pointer to an object, here the placement itself,
                      // and two more words.
                      const uint32_t points = l.block(ParamBlock().ptr(p).u32(0).i32(30));
                      // The number of points is at offset 0 and their address at offset 8.
                      l.params(p, ParamBlock().i32(1).u32(0).ptr(points));
                  },
                  true, ""},
        BlockCase{"PathPlatformPointsPastTheImage", "plat____",
                  [](L& l, uint32_t p, uint32_t) {
                      // The same single point as in the accepted row, followed in the image by the
                      // 12 bytes of the platform's block.
                      const uint32_t points = l.block(ParamBlock().ptr(p).u32(0).i32(30));
                      // The count is 3 and not 2 for a reason: at 12 bytes a point, two points
                      // would still fit in the 24 bytes up to the end of the image, because the
                      // block itself lies behind the first one. Three need 36 and run out.
                      l.params(p, ParamBlock().i32(3).u32(0).ptr(points));
                  },
                  true, "PathPlatformParams"},
        BlockCase{"ChargerWhole", "charger_", [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(300).i16(0)); },
                  true, ""},
        BlockCase{"BridgeCameraRecordWhole", "ebridge_",
                  [](L& l, uint32_t p, uint32_t) {
                      // The word 666 at offset 4 is also in the short row, which stops after 12
                      // bytes and is refused. Here the rest of the record follows it.
                      ParamBlock b;
                      b.i32(300).u32(666);
                      // Six zero words bring the block to 8 + 24 = 32 bytes.
                      for (int i = 0; i < 6; ++i)
                          b.u32(0);
                      l.params(p, b);
                  },
                  true, ""},
        BlockCase{"BridgeCameraRecordShort", "ebridge_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(300).u32(666).u32(0)); }, true,
                  "BridgeParams"},
        BlockCase{"JackDirectionsWhole", "ebrijac_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(3).i16(0).i16(1).i16(0)); }, true, ""},
        BlockCase{"JackDirectionsShort", "ebrijac_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(4).i16(0).i16(1).i16(0)); }, true,
                  "JackParams"},
        BlockCase{"OrbitPoleShort", "orbpole_", [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0)); },
                  true, "OrbPoleParams"},
        BlockCase{"LaunchWhole", "launch__", [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(900)); },
                  true, ""},
        BlockCase{"RobotProgramCoversItsPoints", "robo____",
                  [](L& l, uint32_t p, uint32_t) {
                      // The group is written before the block, so the block still ends the image.
                      // Its size matters: the same six words are refused in the next row, where
                      // the group has four members.
                      l.group({p, p, p});
                      // Six words, 24 bytes, which are enough for a group of three. The length
                      // that the check asks for is thus not fixed by the block alone.
                      l.params(p, ParamBlock().i32(0).u32(2).u32(0).u32(20).u32(0).u32(3));
                  },
                  true, ""},
        BlockCase{"RobotProgramPastTheImage", "robo____",
                  [](L& l, uint32_t p, uint32_t) {
                      // One member more than in the row above, with the block left unchanged.
                      l.group({p, p, p, p});
                      // The same 24 bytes as before, now too short because the program has to
                      // serve a larger group. Whoever changes the group or the block in one of
                      // these two rows must keep the other in step, or the pair no longer tests
                      // the limit.
                      l.params(p, ParamBlock().i32(0).u32(2).u32(0).u32(20).u32(0).u32(3));
                  },
                  true, "BombRobotParams"},
        BlockCase{"BombWhole", "bomb____", [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(3)); }, true,
                  ""},
        BlockCase{"PulseValuesWhole", "pulse___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).u32(0x9).i32(40).i32(12)); }, true,
                  ""},
        BlockCase{"PulseValuesShort", "pulse___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i32(0).u32(0x9).i32(40)); }, true,
                  "PulseParams"},
        BlockCase{"ResistorValuesShort", "resist__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0x1001).i16(5)); }, true,
                  "ResistParams"},
        BlockCase{"SmallResistorWithoutMaskWhole", "babyres_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(0)); }, true, ""},
        BlockCase{"SmallResistorValuesShort", "babyres_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0x3).i16(5)); }, true,
                  "BabyresParams"},
        BlockCase{"BallPathScheduleWhole", "ppath___",
                  [](L& l, uint32_t p, uint32_t) {
                      // Eight words, 32 bytes, ending the image exactly where the schedule ends.
                      l.params(p, ParamBlock().i32(1).u32(63).u32(0).u32(2).i32(2).i32(3).i32(0).i32(30));
                  },
                  true, ""},
        BlockCase{"BallPathScheduleShort", "ppath___",
                  [](L& l, uint32_t p, uint32_t) {
                      // The same words without the last one, so 28 bytes: the schedule breaks off
                      // inside its values while the words in front of it are unchanged.
                      l.params(p, ParamBlock().i32(1).u32(63).u32(0).u32(2).i32(2).i32(3).i32(0));
                  },
                  true, "PpathParams"}),
    CaseName());

// The effect generators and the cartoon characters.
INSTANTIATE_TEST_SUITE_P(
    CartoonProps, ParamBlockCheck,
    ::testing::Values(
        BlockCase{"EffectGeneratorWhole", "fxgen___",
                  [](L& l, uint32_t p, uint32_t) {
                      // Two single bytes and five i16 take 12 bytes, so the effect's name starts
                      // at offset 12.
                      l.params(p, ParamBlock().u8(1).u8(2).i16(64).i16(512).i16(5).i16(30).i16(30).name("windfx"));
                  },
                  true, ""},
        BlockCase{"EffectGeneratorWithoutItsName", "fxgen___",
                  [](L& l, uint32_t p, uint32_t) {
                      // Ends at offset 12, just where the name would start. The numbers are the
                      // same as in the accepted row, so the missing name is the only difference.
                      l.params(p, ParamBlock().u8(1).u8(2).i16(64).i16(512).i16(5).i16(30).i16(30));
                  },
                  true, "FxGenParams"},
        BlockCase{"MushroomAllowance", "funguy__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(3)); }, true, ""},
        BlockCase{"MushroomAllowanceCut", "funguy__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(3)); }, true, "ParameterBlock"},
        BlockCase{"PropWhole", "doeboy__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).u32(30)); }, true, ""},
        BlockCase{"PropWithoutItsCooldown", "doeboy__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, "DoeboyParams"},
        BlockCase{"FlowerWhole", "daisy___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(1).i16(3500).i16(500)); }, true, ""},
        BlockCase{"FlowerWithoutItsArcEnd", "daisy___",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(1).i16(3500)); }, true, "DaisyParams"},
        BlockCase{"LeafBushName", "leafgen_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().name("oakleaf")); }, true, ""},
        BlockCase{"LeafBushNameCut", "leafgen_",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0x6b616f)); }, true, "LeafBlock"}),
    CaseName());

// The sci-fi types' blocks.
INSTANTIATE_TEST_SUITE_P(
    ScifiBlocks, ParamBlockCheck,
    ::testing::Values(
        BlockCase{"BubbleWhole", "bub_____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(50).i16(10).i16(300)); }, true, ""},
        BlockCase{"BubbleWithoutLifetime", "bub_____",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(50).i16(10)); }, true,
                  "BubbleParams"},
        BlockCase{"AirCrateWhole", "acrate__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(10).i16(30)); }, true, ""},
        BlockCase{"ZapperTwoOverrides", "zapper__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(0x21).i16(5).i16(6)); }, true,
                  ""},
        BlockCase{"ZapperOverridesPastTheImage", "zapper__",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().i16(0).i16(0x23).i16(5).i16(6)); }, true,
                  "overrides"},
        BlockCase{"RocketWithItsSignal", "rocket__",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, ""},
        BlockCase{"RocketSignalIntoItsOwnBlock", "rocket__",
                  [](L& l, uint32_t p, uint32_t) {
                      // The pointer names the block's own last bytes: no whole Signal there.
                      const uint32_t at = l.params(p, ParamBlock().u32(0));
                      // The target is inside the image but has only two bytes behind it. The
                      // expected text is "signal", not the name of a struct, because the block's
                      // own length is right and the pointer's target is at fault.
                      l.w.pointer(at, at + 2);
                  },
                  true, "signal"}),
    CaseName());

// The type data of a type that runs a script with its own layout: a record shorter than the script
// reads is refused, naming it; a whole one loads.
struct TypeDataCase {
    const char* name;
    const char* script;
    // The bytes are all written as 0, so counts and markers inside the record read as 0 and the
    // length alone decides the verdict.
    uint32_t bytes; // of the type data, the last record of the image
    const char* reason; // empty: accepted
};
// Uses the same verdict helper as the block tests, but the record under test hangs on the type and
// not on the placement.
class ScriptTypeDataCheck : public VerdictTest, public ::testing::WithParamInterface<TypeDataCase> {};

// Gives a type a zero-filled data record of the row's length at the very end of the image, then
// checks the verdict. The type and its placement come first, the data last.
TEST_P(ScriptTypeDataCheck, RefusesTypeDataShorterThanItsType) {
    const TypeDataCase& c = GetParam();
    // The address of the type record is kept, because its data pointer is filled in only after the
    // data has been written.
    const uint32_t d = type("thing", c.script);
    // The type is given a placement but no parameter block is laid out for it, so the type data is
    // the one record here whose length changes from row to row.
    level().place(d, 0, 0, 0);
    // Finished before the data is written, for the same reason as in the block test: nothing may
    // follow the record, or a short one would be read on into its neighbour.
    level().finish();
    ParamBlock data;
    // Filled byte by byte because several lengths, such as 10, 14 or 46, are not whole words.
    for (uint32_t i = 0; i < c.bytes; ++i)
        data.u8(0);
    // The word at offset 28 of the type record holds the address of its data. The inner call
    // writes the data first and returns that address, and the pointer is then set in the type
    // record written earlier.
    level().w.pointer(d + 28, level().block(data));
    expectVerdict(c.reason);
}

// Most pairs differ by one i16, so they mark the exact length: 46 bytes load for "ptera___" and 44
// do not. For "tricer__" the length follows from the content: the i16 with index 20 lies at offset
// 40, and with ten values behind it the record needs 40 + 2 + 20 = 62 bytes. At 60 the last value
// is cut off, and the message names the sequence, not a struct. For "lavadrp_" the message names
// the same struct as for its parameter block.
INSTANTIATE_TEST_SUITE_P(Prehst, ScriptTypeDataCheck,
                         ::testing::Values(TypeDataCase{"RaptorWhole", "raptor__", 10, ""},
                                           TypeDataCase{"RaptorShort", "raptor__", 8, "RaptorTypeData"},
                                           TypeDataCase{"FlowerWhole", "zviolet_", 20, ""},
                                           TypeDataCase{"FlowerShort", "zviolet_", 12, "FlowerTypeData"},
                                           TypeDataCase{"LavaDropWhole", "lavadrp_", 16, ""},
                                           TypeDataCase{"LavaDropShort", "lavadrp_", 14, "LavaDropParams"},
                                           TypeDataCase{"PterodactylWhole", "ptera___", 46, ""},
                                           TypeDataCase{"PterodactylShort", "ptera___", 44, "PteraTypeData"},
                                           // Ten head-down values after word 20 (which is 0 here).
                                           TypeDataCase{"TriceratopsWhole", "tricer__", 62, ""},
                                           TypeDataCase{"TriceratopsShortSequence", "tricer__", 60, "head sequence"}),
                         CaseName());

// Each whole and short pair here is one i16 apart. The length belongs to the script and not to a
// family of types: four bytes are accepted for "abubble_" but refused for "bub_____", which needs
// six. The latter's refusal names BubbleParams, as the one for its parameter block does, where six
// bytes are also whole and four too short.
INSTANTIATE_TEST_SUITE_P(Scifi, ScriptTypeDataCheck,
                         ::testing::Values(TypeDataCase{"BubbleWhole", "bub_____", 6, ""},
                                           TypeDataCase{"BubbleShort", "bub_____", 4, "BubbleParams"},
                                           TypeDataCase{"StillBubbleWhole", "abubble_", 4, ""},
                                           TypeDataCase{"AirPodWhole", "apod____", 10, ""},
                                           TypeDataCase{"AirPodShort", "apod____", 8, "AirPodTypeData"},
                                           TypeDataCase{"ZapperWhole", "zapper__", 20, ""},
                                           TypeDataCase{"ZapperShort", "zapper__", 18, "ZapperTypeData"},
                                           TypeDataCase{"AirStealerWhole", "mylot___", 32, ""},
                                           TypeDataCase{"AirStealerShort", "mylot___", 30, "MylotTypeData"},
                                           TypeDataCase{"RingWhole", "sring___", 12, ""},
                                           TypeDataCase{"RingShort", "sring___", 10, "RingTypeData"}),
                         CaseName());

// The eel's trigger distance is the i32 at offset 8 of its type data; the vent's block holds six i16.
INSTANTIATE_TEST_SUITE_P(EelTypes, ScriptTypeDataCheck,
                         ::testing::Values(TypeDataCase{"EelWhole", "eel_____", 12, ""},
                                           TypeDataCase{"EelShort", "eel_____", 10, "EelTypeData"},
                                           TypeDataCase{"AlienWhole", "alien___", 16, ""},
                                           TypeDataCase{"AlienShort", "alien___", 14, "AlienTypeData"}),
                         CaseName());

// The two rows differ by the last i16 alone, so they fix the length of the vent's block at 12
// bytes.
INSTANTIATE_TEST_SUITE_P(
    EelBlocks, ParamBlockCheck,
    ::testing::Values(BlockCase{"SteamVentWhole", "stmvent_",
                                [](L& l, uint32_t p, uint32_t) {
                                    // All six values are present, 12 bytes in all, and the image
                                    // ends right behind them.
                                    l.params(p, ParamBlock().i16(0).i16(60).i16(60).i16(0).i16(0).i16(0));
                                },
                                true, ""},
                      BlockCase{"SteamVentWithoutHarmlessWord", "stmvent_",
                                [](L& l, uint32_t p, uint32_t) {
                                    // Five values, 10 bytes: the first five are the same as above
                                    // and the sixth would lie outside the image.
                                    l.params(p, ParamBlock().i16(0).i16(60).i16(60).i16(0).i16(0));
                                },
                                true, "StmventParams"}),
    CaseName());

// The limit lies between 26 and 28 bytes. The script has a parameter block as well, which the next
// table checks separately.
INSTANTIATE_TEST_SUITE_P(ScifiRobot, ScriptTypeDataCheck,
                         ::testing::Values(TypeDataCase{"RobotWhole", "rt______", 28, ""},
                                           TypeDataCase{"RobotShort", "rt______", 26, "RobotTypeData"}),
                         CaseName());

// The block has two words, the signal at offset 0 and a second word at offset 4. The signal may be
// 0, but the second word must be there: a block of 4 bytes is refused even though its signal is
// valid.
INSTANTIATE_TEST_SUITE_P(
    ScifiRobotBlocks, ParamBlockCheck,
    ::testing::Values(
        BlockCase{"RobotWithItsSignal", "rt______",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).u32(0)); }, true, ""},
        BlockCase{"RobotWithoutASignal", "rt______",
                  [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).u32(0)); }, true, ""},
        BlockCase{"RobotWithoutItsDoneWord", "rt______",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, "FusedRobotParams"},
        BlockCase{"RobotSignalPastTheFileEnd", "rt______",
                  [](L& l, uint32_t p, uint32_t) {
                      // The removal signal's word is relocated but names bytes beyond the image.
                      const uint32_t at = l.params(p, ParamBlock().u32(0).u32(0));
                      // The size already includes the block just written, so the address lies 64
                      // bytes beyond the end of the image. The value is stored as a plain number
                      // because there is no record at that place to point to.
                      l.w.put32(at, l.w.size() + 64);
                      // Without the relocation the word would be an ordinary number in the image;
                      // with it, the loader has to treat it as an address.
                      l.w.rawRelocation(at);
                  },
                  true, "FusedRobotParams"}),
    CaseName());

// The cartoon's ride-on rocket: two signals, either of them 0.
INSTANTIATE_TEST_SUITE_P(
    CartoonRocketBlocks, ParamBlockCheck,
    ::testing::Values(
        BlockCase{"RideRocketBothSignals", "frocket_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s).ptr(s)); }, true, ""},
        BlockCase{"RideRocketNoBoardingSignal", "frocket_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().u32(0).ptr(s)); }, true, ""},
        BlockCase{"RideRocketWithoutItsLaunchSignal", "frocket_",
                  [](L& l, uint32_t p, uint32_t s) { l.params(p, ParamBlock().ptr(s)); }, true, "RideRocketParams"},
        BlockCase{"RideRocketLaunchSignalIntoItsOwnBlock", "frocket_",
                  [](L& l, uint32_t p, uint32_t) {
                      // The launch pointer names the block's own last bytes: no whole Signal there.
                      const uint32_t at = l.params(p, ParamBlock().u32(0).u32(0));
                      // The launch pointer at offset 4 is aimed at offset 6, with two bytes left
                      // before the end of the image. The first word stays 0, which an earlier row
                      // shows to be accepted, so the refusal must come from the launch signal.
                      l.w.pointer(at + 4, at + 6);
                  },
                  true, "launch signal"}),
    CaseName());

// The spit plant writes its count of collectables left into word 0 of its block: a word written in
// play over the block's own start, which is no other record.
INSTANTIATE_TEST_SUITE_P(
    PrehstSpitPlantBlocks, ParamBlockCheck,
    ::testing::Values(BlockCase{"SpitPlantWithItsCount", "spitplt_",
                                [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0)); }, false, ""},
                      BlockCase{"SpitPlantWithALongerBlock", "spitplt_",
                                [](L& l, uint32_t p, uint32_t) { l.params(p, ParamBlock().u32(0).u32(0)); }, false,
                                ""}),
    CaseName());

} // namespace
