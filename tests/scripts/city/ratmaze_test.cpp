/*
 * Runs the rat maze scripts in a small level built in memory and checks when rats appear, what
 * catching one does and what follows when they get through. build() has to come first in the
 * gameplay tests: it writes the generator's group and parameters, loads the level, then spawns the
 * panel and the generator. A test then alternates between running frames and sending contacts to
 * rats found on the active object list. Progress is read from script state words, from the
 * generator's texFrame, which counts discharges, and from the panel, where polygon colours and a
 * bit word both record lit cells.
 */
#include "game/scripts/city/ratmaze.h"

#include <gtest/gtest.h>

#include <string>

#include <cstring>

#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// A cell is two neighbouring polygons. Both start as kDark; once lit, the first holds kLit1 and
// the second kLit2, so a swapped pair would be noticed.
constexpr uint32_t kDark = 0x20404040, kLit1 = 0x20FFFF00, kLit2 = 0x2000FFFF;
constexpr int16_t kP = 3;
constexpr int kRatRestFramesForTest = 60; // the generator rests, and the zapper shocks, this long // spark sources at entries 4..6, the panel at entry 8

// A generator with three paths of 10 frames each along x, their spark sources, a counter panel of 42
// polygons and the rats', sparks' and zapper's types.
class RatMaze : public ScriptTest {
  protected:
    // Addresses inside the level image, valid once build() has run; the objects spawned from them
    // are kept separately below.
    uint32_t genPlace = 0, panelPlace = 0, panelType = 0;
    Object* gen = nullptr;
    Object* panel = nullptr;

    // The default of 42 polygons is 20 cells of two polygons each, plus two more that hold the lit
    // colours. A smaller count gives a panel without those two.
    void build(int16_t delay, int16_t period, uint32_t panelPolygons = 42) {
        level().theme("qorop___");
        const uint32_t genType = type("rrgen", "rrgen___", {}, 0);
        type("qorrat", "qorrat__", {}, 20);
        type("rrspark", "rrspark_", {}, 0);
        type("rrzap", "rrzap___", {}, 0);
        ModelSpec m;
        const uint16_t first = addPolygonRunSegment(m, panelPolygons, kDark, 0, -1);
        // Indices 40 and 41 exist only in a full panel, so the small model has to skip these
        // writes.
        if (panelPolygons >= 42) {
            m.polygons[first + 40].colour = kLit1;
            m.polygons[first + 41].colour = kLit2;
        }
        ScriptTypeSpec ps;
        ps.name = "rrdoor";
        ps.script = "rrdoor__";
        ps.models = {m};
        panelType = level().type(ps);
        // The marker has no script. Its placements serve purely as path and position data for the
        // generator's list.
        const uint32_t marker = type("marker", "", {}, 0);
        genPlace = level().place(genType, 0, 0, 0);
        std::vector<uint32_t> members;
        // Path k runs from x = 1000k to 1000k + 500, so a rat's x tells which path it is on and
        // how far it has come.
        for (int k = 0; k < 3; ++k) {
            const uint32_t path = level().place(marker, int16_t(1000 * k), 0, 0);
            level().keys(path, {{10, int16_t(1000 * k), 0, 0}, {0, int16_t(1000 * k + 500), 0, 0}});
            members.push_back(path);
        }
        for (int k = 0; k < 3; ++k)
            members.push_back(level().place(marker, int16_t(1000 * k + 500), 100, 0));
        // The placeholder keeps the panel at entry 8: three paths are entries 1 to 3, three spark
        // sources 4 to 6, and this one 7.
        members.push_back(level().place(marker, 0, 0, 0)); // entry 7: not read
        panelPlace = level().place(panelType, 0, 2000, 0);
        // This word is the panel's record of lit cells, which bits() reads back. It starts at 0
        // because no cell is lit.
        level().params(panelPlace, ParamBlock().u32(0));
        members.push_back(panelPlace);
        level().w.pointer(genPlace + 4, level().group(members)); // the generator's own list
        // Five 16-bit words: the period is the fourth, at byte 6, and the delay the fifth, at byte
        // 8. A later test rewrites the period in place, so this order matters there.
        level().params(genPlace, ParamBlock().i16(kP).i16(0).i16(0).i16(period).i16(delay));
        std::string reason;
        ASSERT_TRUE(load(&reason)) << reason;
        panel = spawn(panelPlace);
        gen = spawn(genPlace);
        heroAt(0, -3000, 0);
        captured().clear();
    }

    // Compares exactly 8 bytes, so a name must be given with its underscore padding. Objects
    // already flagged as killed are left out even while they are still on the list.
    std::vector<Object*> named(const char* name) const {
        std::vector<Object*> v;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->def != nullptr && !(o->flags & OBJ_KILLED) && o->def->objectName() != 0 &&
                std::memcmp(ptr32<char>(o->def->objectName(), 8), name, 8) == 0)
                v.push_back(o);
        return v;
    }
    // The tests meet three values: 2 while the generator works, 3 while it rests and 4 once the
    // panel is full.
    int32_t genState() const { return scriptData<ScriptWords>(gen).state; }
    const Model* panelModel() const { return modelOf(panelType); }
    // Reads the first polygon of cell c, at index 2c; cell 7, for example, is polygons 14 and 15.
    uint32_t cellWord(int c) const { return modelPolygon(panelModel(), 2 * uint32_t(c))->word(); }
    uint32_t bits() const { return rd32(ptr32<uint8_t>(panel->params, 4)); }
    // Class 6 counts as an attack that catches a rat, so it is the default; a test passes another
    // class to see it refused.
    void strike(Object* rat, uint8_t cls = 6) { hit(rat, kContactHit, cls); }
    // Runs frames until a rat is running on its path (at most 40); that rat, or null.
    Object* waitForRunningRat() {
        // The list is searched before a frame is run, so a rat that is already running is returned
        // without any time passing. State 0 means running.
        for (int f = 0; f < 40; ++f) {
            for (Object* r : named("qorrat__"))
                if (scriptData<ScriptWords>(r).state == 0) return r;
            frames();
        }
        return nullptr;
    }
    // Waits for a running rat, strikes it and runs the frames of its ten sparks and
    // the cell's lighting.
    bool catchOne() {
        Object* rat = waitForRunningRat();
        if (rat == nullptr) return false;
        strike(rat);
        // Ten frames for the sparks and one for the lighting; with fewer, the caller would still
        // see a dark cell.
        frames(11);
        return true;
    }
};

// firstFrame is the frame, counted from 1, in which the first rat must appear: a delay of 5 leaves
// five empty frames and gives 6.
struct DelayCase {
    const char* name;
    int16_t delay;
    int firstFrame;
};
class RatMazeDelay : public RatMaze, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(RatMazeDelay, TheFirstRatComesAfterTheStartDelay) {
    const DelayCase& c = GetParam();
    // The period of 100 is far longer than the frames run here, so a second rat cannot disturb the
    // count of one.
    build(c.delay, 100);
    frames(c.firstFrame - 1);
    EXPECT_TRUE(named("qorrat__").empty());
    frames();
    ASSERT_EQ(named("qorrat__").size(), 1u);
    EXPECT_EQ(named("qorrat__")[0]->pos.x, 0) << "the first rat takes path 1";
}

INSTANTIATE_TEST_SUITE_P(Delays, RatMazeDelay,
                         ::testing::Values(DelayCase{"NoDelay", 0, 1}, DelayCase{"Delay5", 5, 6}),
                         CaseName());

TEST_F(RatMaze, ARatThatRunsItsPathDischarges20SparksIntoTheZapper) {
    build(0, 1000);
    frames();
    Object* rat = named("qorrat__").at(0);
    int frame = 0;
    // Stops at the first spark. The bound of 200 frames turns a rat that never discharges into a
    // failed check instead of an endless loop.
    while (!(rat->flags & OBJ_KILLED) && frame < 200 && named("rrspark_").empty()) {
        frames();
        ++frame;
    }
    EXPECT_GE(rat->pos.x, 400) << "it ran along its path first";
    // Leaves room for the 20 sparks and the rat's removal before the discharge is counted.
    frames(25);
    EXPECT_EQ(scriptData<ScriptWords>(gen).state, 2);
    EXPECT_EQ(gen->texFrame, 1) << "the generator shows one discharge";
    EXPECT_TRUE(named("qorrat__").empty());
}

TEST_F(RatMaze, AStruckRatSendsTenSparksToThePanelWhichLightsCellsInTheFixedOrder) {
    build(0, 20);
    const int expectedCells[3] = {3, 7, 2};
    for (int i = 0; i < 3; ++i) {
        Object* rat = waitForRunningRat();
        ASSERT_NE(rat, nullptr) << i;
        strike(rat);
        // The struck rat is hidden at once but stays alive, since it still has to send its sparks.
        EXPECT_TRUE(rat->flags & OBJ_HIDDEN);
        // Checking after 9 and again after 11 frames brackets the lighting: too early fails the
        // first check, too late the second.
        frames(9);
        EXPECT_EQ(cellWord(expectedCells[i]), kDark) << "ten sparks first";
        frames(2);
        EXPECT_EQ(cellWord(expectedCells[i]), kLit1) << i;
        EXPECT_EQ(modelPolygon(panelModel(), 2 * uint32_t(expectedCells[i]) + 1)->word(), kLit2) << i;
        // The bits add up over the catches: 8 for cell 3, then 8 + 128 = 136 with cell 7, then 140
        // with cell 2.
        EXPECT_EQ(bits(), (i >= 0 ? 1u << 3 : 0) | (i >= 1 ? 1u << 7 : 0) | (i >= 2 ? 1u << 2 : 0)) << i;
    }
}

TEST_F(RatMaze, OnlyThePlayersAttacksCatchARat) {
    build(0, 1000);
    frames();
    Object* rat = named("qorrat__").at(0);
    // Each of the three contacts breaks one condition: the wrong class, the wrong kind of contact,
    // and a hit that comes from the generator instead of the player.
    strike(rat, 5);
    hit(rat, kContactStoodOn, 8);
    hit(rat, kContactHit, 8, gen);
    EXPECT_EQ(scriptData<ScriptWords>(rat).state, 0);
    EXPECT_FALSE(rat->flags & OBJ_HIDDEN);
    strike(rat, 6);
    EXPECT_EQ(scriptData<ScriptWords>(rat).state, 2);
}

TEST_F(RatMaze, TwentyCatchesLightEveryCellInOrderAndStopTheGenerator) {
    build(0, 30);
    // A permutation of 0 to 19, so each cell is lit once. Its first three entries are the ones the
    // shorter test above expects.
    const int order[kRatCells] = {3, 7, 2, 9, 8, 11, 16, 0, 15, 19, 5, 10, 18, 1, 4, 12, 6, 13, 17, 14};
    for (int i = 0; i < kRatCells - 1; ++i) {
        // Nineteen catches leave one dark cell, which sets up two rats competing for the last one.
        ASSERT_TRUE(catchOne()) << i;
        EXPECT_EQ(cellWord(order[i]), kLit1) << i;
        for (int later = i + 1; later < kRatCells; ++later)
            EXPECT_EQ(cellWord(order[later]), kDark) << i << " " << later;
    }
    // Rats now come every frame, so that some are still running when the panel fills.
    wr16(ptr32<uint8_t>(gen->params + 6, 2), 1);
    frames(3);
    std::vector<Object*> two = named("qorrat__");
    ASSERT_GE(two.size(), 2u);
    strike(two[0]); // both are caught for the twentieth cell: the second finds the panel full
    strike(two[1]);
    frames(11);
    EXPECT_TRUE((two[0]->flags & OBJ_KILLED) && (two[1]->flags & OBJ_KILLED));
    EXPECT_EQ(cellWord(order[kRatCells - 1]), kLit1);
    // With 20 cells this is 0xFFFFF: one bit per cell and nothing above them.
    EXPECT_EQ(bits(), (1u << kRatCells) - 1);
    EXPECT_EQ(genState(), 4);
    std::vector<Object*> running = named("qorrat__");
    ASSERT_FALSE(running.empty());
    strike(running[0]);
    EXPECT_TRUE(running[0]->flags & OBJ_KILLED) << "struck once the panel is full: killed at once";
    // Long enough for rats still on their 10-frame paths to reach the end, where they must now
    // vanish without discharging.
    frames(40);
    EXPECT_TRUE(named("qorrat__").empty()) << "no more rats; those at their path's end vanish";
    EXPECT_TRUE(named("rrspark_").empty());
}

TEST_F(RatMaze, ASmallPanelModelIsLeftAlone) {
    // Twelve polygons make six cells. Cell 3, the first to be lit, would fit at polygons 6 and 7,
    // so its staying dark shows that a short model is skipped as a whole.
    build(0, 1000, 12);
    frames();
    strike(named("qorrat__").at(0));
    frames(12);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(cellWord(c), kDark) << c;
}

TEST_F(RatMaze, FiveRatsThroughMakeTheZapperShockThePlayerAndTheGeneratorRest) {
    build(0, 5);
    constexpr uint32_t kNoPad = 0x100; // the player reads no game pad
    int frame = 0;
    while (!(hero->flags & kNoPad) && frame < 300) {
        frames();
        ++frame;
    }
    ASSERT_TRUE(hero->flags & kNoPad);
    EXPECT_EQ(gen->texFrame, 5);
    EXPECT_EQ(genState(), 3) << "resting";
    // Runs 58 frames and then 2 more, so the release is checked from both sides of the 60-frame
    // limit.
    frames(kRatRestFramesForTest - 2);
    EXPECT_TRUE(hero->flags & kNoPad) << "the shock holds the pad for 60 frames";
    frames(2);
    EXPECT_FALSE(hero->flags & kNoPad);
    EXPECT_EQ(genState(), 2);
    EXPECT_EQ(gen->texFrame, 0) << "the count starts again";
}

// The panel fills (the generator stops) while a rat still discharges into the zapper: its count of 5
// sends even the stopped generator to rest, so the count starts again and the hero is held only once.
TEST_F(RatMaze, AFifthDischargeAfterTheGeneratorStoppedStillRestsAndResetsTheCount) {
    build(0, 35); // one rat on the way at a time: each is through before the next comes
    constexpr uint32_t kNoPad = 0x100;
    // State 1 is a rat at its path's end that is sending sparks into the zapper.
    auto discharging = [&] {
        for (Object* r : named("qorrat__"))
            if (scriptData<ScriptWords>(r).state == 1) return true;
        return false;
    };
    int frame = 0;
    // Waits for the exact overlap the test needs: four discharges counted and the fifth under way.
    while (!(gen->texFrame == 4 && discharging()) && frame < 400) {
        frames();
        ++frame;
    }
    ASSERT_EQ(gen->texFrame, 4);
    ASSERT_TRUE(discharging());
    scriptData<ScriptWords>(gen).state = 4; // the twentieth cell has just lit
    frame = 0;
    while (!(hero->flags & kNoPad) && frame < 40) {
        frames();
        ++frame;
    }
    ASSERT_TRUE(hero->flags & kNoPad) << "the fifth rat got through";
    EXPECT_EQ(genState(), 3) << "the count of 5 sends the stopped generator to rest";
    frames(kRatRestFramesForTest);
    EXPECT_FALSE(hero->flags & kNoPad);
    EXPECT_EQ(gen->texFrame, 0) << "the rest ends with the count at 0";
    // Two further rest lengths without a shock show that the old count of 5 does not trigger
    // again.
    for (int f = 0; f < 2 * kRatRestFramesForTest; ++f) {
        frames();
        ASSERT_FALSE(hero->flags & kNoPad) << "shocked again " << f << " frames after the rest";
    }
}

// The generator's block is the image's last bytes: its five words must all lie inside.
class RatMazeLoad : public RatMaze, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RatMazeLoad, TheGeneratorsBlockMustHoldItsFiveWords) {
    const uint32_t bytes = GetParam();
    level().theme("qorop___");
    const uint32_t g = level().place(type("rrgen", "rrgen___", {}, 0), 0, 0, 0);
    // The block is placed after finish() so that nothing follows it in the image and a read past
    // its end leaves the image.
    level().finish();
    const uint32_t block = level().w.place(bytes);
    level().w.pointer(g + 32, block);
    std::string reason;
    const bool loaded = load(&reason);
    // Five 16-bit words need 10 bytes, so 8 must be refused and 12 accepted.
    EXPECT_EQ(loaded, bytes >= 10) << reason;
    if (!loaded) {
        EXPECT_NE(reason.find("RatGenParams"), std::string::npos) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, RatMazeLoad, ::testing::Values(8u, 12u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

} // namespace
