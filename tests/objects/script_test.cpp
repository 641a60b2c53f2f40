/*
 * Tests how object types are bound to script rows and spawn table rows when a level is resolved,
 * and what the default handlers do for a type without a row. Rows are installed first, the level
 * image is loaded, and objectScriptsResolveLevel then stores a row number in each listed def.
 * Init, process and collide lookups later go through that number. The registry, spawn table,
 * services and game state are global, so tests set what they rely on.
 */
#include "game/objects/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/diag.h"
#include "game/objects/anim.h"
#include "object_fixture.h"

namespace {

using objfix::LevelImage;

// Handlers with empty bodies: the tests that install kRows look at row numbers and bound pointers
// and never run one.
void initA(Object*, GameState*) {}
void initB(Object*, GameState*) {}
void processA(Object*, GameState*) {}
void collideA(Object*, GameState*) {}

// The position of a row is the number the tests expect, so inserting a row shifts the expected
// values here and the row picked in BindingSlotsFromTheRowOrTheDefaults. A null theme matches
// whatever theme the level has.
const ObjectScript kRows[] = {
    {"chand___", "horror__", initA, processA, collideA},
    {"chand___", nullptr, initB, nullptr, nullptr},
    {"door____", nullptr, nullptr, nullptr, nullptr},
    {"door____", "horror__", nullptr, nullptr, nullptr}, // never reached: the theme-less row comes first
    {"ghost___", "train___", nullptr, nullptr, nullptr},
    {"lamp____", "horror__", nullptr, nullptr, nullptr},
    {"lamp____", "qorop___", nullptr, nullptr, nullptr},
    {},
};

class BindingTest : public objfix::ObjectTest {
  protected:
    std::FILE* log = nullptr;
    void SetUp() override {
        ObjectTest::SetUp();
        objectScriptsInstall(kRows);
        // Diagnostics go to a temporary file so that a test can compare the exact text.
        log = std::tmpfile();
        diagSetStream(log);
    }
    void TearDown() override {
        // Detached before the file is closed, so that later output cannot reach a closed stream.
        diagSetStream(nullptr);
        std::fclose(log);
        ObjectTest::TearDown();
    }
    std::string logText() {
        // Text still in the buffer is flushed before rewinding, and reading then starts at the
        // first byte, so the result holds what was logged since SetUp.
        std::fflush(log);
        std::rewind(log);
        std::string s;
        for (int c; (c = std::fgetc(log)) != EOF;)
            s.push_back(char(c));
        return s;
    }
};

TEST_F(BindingTest, FirstMatchingRowWinsForTheLevelTheme) {
    // Under the horror theme chand___ takes row 0. Under qorop___ row 0 has the wrong theme, and
    // the search goes on to row 1, which has none. door____ stops at row 2 under both themes, so
    // the more specific row 3 has no effect: order decides, not the closeness of the match.
    struct Case {
        const char* script;
        int16_t horrorRow;
        int16_t qoropRow;
    } cases[] = {
        {"chand___", 0, 1},   {"door____", 2, 2},
        {"lamp____", 5, 6},   {"ghost___", -1, -1}, // another theme only
        {"nothing_", -1, -1},                       // no row at all
        {"chand__x", -1, -1},                       // differs in the second word
        {"xhand___", -1, -1},                       // differs in the first word
    };
    // The capital H also shows that the theme is lower-cased before it is compared with the rows.
    for (const char* theme : {"Horror__", "qorop___"}) {
        LevelImage img;
        std::vector<uint32_t> defs{0}; // a null entry is skipped
        for (const Case& c : cases)
            defs.push_back(img.objectDef(0, "obj_____", c.script));
        img.objectDefList(defs);
        img.theme(theme);
        img.load();
        gGameState->levelHeader = img.header();
        objectScriptsResolveLevel(img.header());
        for (size_t i = 0; i < std::size(cases); ++i) {
            // Index 0 of defs is the null entry, so case i belongs to defs[i + 1].
            const int16_t want = theme[0] == 'H' ? cases[i].horrorRow : cases[i].qoropRow;
            EXPECT_EQ(img.at<ObjectDef>(defs[i + 1])->scriptRow(), want) << theme << " " << cases[i].script;
        }
    }
}

TEST_F(BindingTest, ThemeIsLowerCasedUpToItsFirstUnderscore) {
    struct Case {
        // In HOR_ROR_ the folding stops at the first underscore, and the second half keeps its
        // capitals. SUNGLASS has no underscore, so the eight-character length has to end the loop.
        const char* theme;
        const char* want;
    } cases[] = {{"Horror__", "horror__"}, {"HOR_ROR_", "hor_ROR_"}, {"SUNGLASS", "sunglass"}};
    for (const Case& c : cases) {
        LevelImage img;
        // The name is placed by hand to keep its offset, because the folding happens inside the
        // loaded image and the test reads it back from there.
        const uint32_t themeName = img.name(c.theme);
        img.w.pointer(img.root + lvh::kTheme, themeName);
        img.objectDefList({});
        img.load();
        objectScriptsResolveLevel(img.header());
        // The explicit length is needed because a name fills its eight bytes and the string must
        // not depend on what follows.
        EXPECT_EQ(std::string(img.at<char>(themeName), 8), c.want);
        EXPECT_EQ(img.at<char>(themeName)[8], '\0'); // the byte after the name is left alone
    }
}

TEST_F(BindingTest, NameSeenUnderAnotherThemeIsReportedAndUnknownNameIsSilent) {
    LevelImage img;
    // ghost___ has a row, but for train___, so it is reported. nothing_ has no row under any theme
    // and stays silent. Comparing the whole log proves that just one line was written.
    img.objectDefList({img.objectDef(0, "spook___", "ghost___"), img.objectDef(0, "thing___", "nothing_")});
    img.theme("horror__");
    img.load();
    gGameState->levelHeader = img.header();
    objectScriptsResolveLevel(img.header());
    EXPECT_EQ(logText(), "the spook___ object running the \nghost___ script is not setup for this level\n");
}

TEST_F(BindingTest, SpawnTableLevelRowsComeFromTheThreeNamePointersAfterTheTheme) {
    struct Case {
        uint32_t field; // byte offset in the level header
        int row;
    } cases[] = {{144, 37}, {148, 38}, {152, 39}};
    // Each pass fills one of the three pointers, so exactly one row may be bound: field 144 + 4 *
    // (row - 37). The other two pointers are left unset and their rows must be null.
    for (const Case& c : cases) {
        LevelImage img;
        const uint32_t gem = img.objectDef(0, "gem_____");
        const uint32_t coin = img.objectDef(0, "coin____");
        img.objectDefList({gem, coin});
        img.theme("horror__");
        ASSERT_EQ(lvh::kTheme, 140u);
        img.w.pointer(img.root + c.field, img.name("gem_____"));
        img.w.pointer(img.root + 156, img.name("coin____")); // past the three: read by nobody
        img.load();
        // SpawnTable is global and still holds defs from the previous pass, whose image is gone,
        // so it is cleared before each resolve.
        spawnTableClear();
        objectScriptsResolveLevel(img.header());
        for (int row = 37; row <= 39; ++row)
            EXPECT_EQ(SpawnTable[row].def, row == c.row ? img.at<ObjectDef>(gem) : nullptr)
                << "field " << c.field << " row " << row;
    }
}

TEST_F(BindingTest, SpawnTableResolvesByNameAndLevelNames) {
    LevelImage img;
    const uint32_t sphere = img.objectDef(0, "sphere__");
    const uint32_t flame = img.objectDef(0, "flame___");
    const uint32_t gem = img.objectDef(0, "gem_____");
    const uint32_t cola = img.objectDef(0, "cola____");
    img.objectDefList({sphere, flame, gem, cola});
    img.theme("horror__");
    img.spawnName(0, "gem_____");
    img.spawnName(1, "missing_");
    img.load();
    // No object of this level is named by row 0, so the resolve alone could not be relied on to
    // replace this pointer; the clear must remove it.
    SpawnTable[0].def = img.at<ObjectDef>(sphere); // stale from an earlier level
    spawnTableClear();
    EXPECT_EQ(SpawnTable[0].def, nullptr);
    // The level being bound is searched, whatever level GameState still names.
    objectScriptsResolveLevel(img.header());
    gGameState->levelHeader = img.header();

    EXPECT_EQ(std::string(SpawnTable[54].name, 8), "mapicon_");
    // A null name after the last row ends the table, so code can walk it without knowing the
    // count.
    EXPECT_EQ(SpawnTable[kSpawnTableRows].name, nullptr);
    EXPECT_EQ(SpawnTable[1].def, img.at<ObjectDef>(sphere));
    EXPECT_EQ(SpawnTable[6].def, img.at<ObjectDef>(flame));
    EXPECT_EQ(SpawnTable[0].def, nullptr);
    // Rows 37 to 39 come from the level's three names, not their own.
    EXPECT_EQ(SpawnTable[37].def, img.at<ObjectDef>(gem));
    // Row 38 is null because the level has no object named missing_, and row 39 because the level
    // gives no third name.
    EXPECT_EQ(SpawnTable[38].def, nullptr);
    EXPECT_EQ(SpawnTable[39].def, nullptr);

    EXPECT_EQ(objectDefFind("flame___"), img.at<ObjectDef>(flame));
    EXPECT_EQ(findLevelObjectByName("gem_____"), img.at<ObjectDef>(gem));
    // Differs from flame___ in the eighth character alone, so the whole name is compared. A null
    // name gives null.
    EXPECT_EQ(objectDefFind("flame__x"), nullptr);
    EXPECT_EQ(objectDefFind(nullptr), nullptr);
}

class DefaultOpsTest : public objfix::ObjectTest {};

TEST_F(DefaultOpsTest, CallInitRunsTheRowOrTheDefaultAndAppliesKeys) {
    // Static, because a lambda without captures can reach it and still convert to a handler
    // pointer.
    static int calls;
    static const ObjectScript rows[] = {
        {"scr_____", nullptr, [](Object*, GameState*) { ++calls; }, nullptr, nullptr}, {}};
    objectScriptsInstall(rows);
    calls = 0;
    LevelImage img;
    const uint32_t scripted = img.objectDef(0, "scr_____", "scr_____");
    const uint32_t plain = img.objectDef(0, "plain___");
    // Two keys with different positions, so the test can tell that init lands on the first one and
    // not the second.
    const uint32_t track = img.vectorTrack({{10, 100, 200, 300}, {10, 400, 500, 600}});
    const uint32_t keyed = img.placement(plain);
    img.placementKeySet(keyed, img.keySet(track));
    img.load();
    img.at<ObjectDef>(scripted)->setScriptRow(0);

    Object* a = spawn(img.at<ObjectDef>(scripted));
    objectCallInit(a);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(a->flags2 & OBJ2_INIT_DONE, 0u);
    // The default init would have set -10 here, so 0 shows that a bound row replaces the default
    // and does not add to it.
    EXPECT_EQ(a->acceleration()[2], 0);

    // No row, no key set: the spring block gets gravity and limits.
    Object* b = spawn(img.at<ObjectDef>(plain));
    objectCallInit(b);
    EXPECT_NE(b->flags2 & OBJ2_INIT_DONE, 0u);
    EXPECT_EQ(b->acceleration()[2], -10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b->velocityLimit()[i], 100);

    // No row, a key set: no spring values, and the keys put it on the first key.
    Object* c = spawn(img.at<ObjectDef>(plain), img.at<Placement>(keyed));
    objectCallInit(c);
    EXPECT_EQ(c->acceleration()[2], 0);
    EXPECT_EQ(c->pos.x, 100);
    EXPECT_EQ(c->pos.z, 300);

    // A row number past the registry (a type no level load bound) gets the default init.
    Object* stray = spawn(img.at<ObjectDef>(scripted));
    // The registry has one row, so 7 is out of range and must be treated as unbound, not used as
    // an index. The change is made in the shared def, after object a has been initialised.
    img.at<ObjectDef>(scripted)->setScriptRow(7);
    objectCallInit(stray);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stray->acceleration()[2], -10);

    // Not key-driven: the keys are left alone.
    Object* d = spawn(img.at<ObjectDef>(plain), img.at<Placement>(keyed));
    d->flags |= OBJ_NOT_KEY_DRIVEN;
    objectCallInit(d);
    // The same keyed placement put object c at x = 100; with OBJ_NOT_KEY_DRIVEN the position stays
    // at 0.
    EXPECT_EQ(d->pos.x, 0);
}

TEST_F(DefaultOpsTest, BindingSlotsFromTheRowOrTheDefaults) {
    objectScriptsInstall(kRows);
    LevelImage img;
    const uint32_t bound = img.objectDef(0, "a_______");
    const uint32_t unbound = img.objectDef(0, "b_______");
    img.load();
    img.at<ObjectDef>(bound)->setScriptRow(1); // a row with null process and collide
    Object* a = spawn(img.at<ObjectDef>(bound));
    Object* b = spawn(img.at<ObjectDef>(unbound));
    // Starts from a non-null handler, so a null afterwards proves that binding wrote the row's
    // null. A null slot in a bound row is kept, and the defaults go just to types without a row.
    a->process = objectNullHandler;
    objectBindProcess(a);
    objectBindCollide(a);
    EXPECT_EQ(a->process, nullptr);
    EXPECT_EQ(a->collide, nullptr);
    objectBindProcess(b);
    objectBindCollide(b);
    EXPECT_EQ(b->process, objectDefaultProcess);
    EXPECT_EQ(b->collide, objectDefaultCollide);
}

TEST_F(DefaultOpsTest, DefaultProcessAnimatesAndCarries) {
    static Object* carried;
    gObjectServices.callObjectCarryPlayer = [](Object* o, GameState*) { carried = o; };
    carried = nullptr;
    LevelImage img;
    const uint32_t def = img.objectDef(0, "anim____");
    img.animations(def, {4});
    img.load();
    Object* obj = spawn(img.at<ObjectDef>(def));
    // One call moves the frame from 0 to 1 and also passes the same object on to the carry
    // service.
    objectDefaultProcess(obj, gGameState);
    EXPECT_EQ(obj->frame, 1);
    EXPECT_EQ(carried, obj);
}

TEST_F(DefaultOpsTest, DefaultCollideKillsTheWeakerPartyOrTouches) {
    static int kills, touches;
    gObjectServices.objectKillUnlessDead = [](Object*) { ++kills; };
    gObjectServices.callObjectTouchPlayer = [](Object*, GameState*) { ++touches; };
    // A kill needs this side to be strictly weaker: 3 against 5 kills, while 5 against 3 and 5
    // against 5 do nothing. The immune bit stops the kill without turning it into a touch. If the
    // other object is the player, or one of the kinds is 2 or 3, strength is ignored and the touch
    // service is called.
    struct Case {
        int16_t thisKind, otherKind;
        uint8_t thisStrength, otherStrength;
        bool immune; // 0x8000 in the first word of this side's primitive
        bool otherIsPlayer;
        int kills, touches;
    } cases[] = {
        {1, 1, 3, 5, false, false, 1, 0},
        {5, 1, 3, 5, false, false, 1, 0}, // a box's strength is its fourth byte
        {1, 5, 3, 5, false, false, 1, 0},
        {1, 1, 5, 3, false, false, 0, 0},
        {1, 1, 5, 5, false, false, 0, 0},
        {1, 1, 3, 5, true, false, 0, 0},
        {1, 1, 3, 5, false, true, 0, 1},
        {1, 3, 3, 5, false, false, 0, 1}, // terrain
        {2, 1, 3, 5, false, false, 0, 1}, // a face
    };
    LevelImage img;
    const uint32_t def = img.objectDef(0, "t_______");
    std::vector<uint32_t> prims;
    for (const Case& c : cases) {
        const uint32_t mine = img.w.place(8);
        const uint32_t theirs = img.w.place(8);
        // Strength is at byte 3 for kind 5 and at byte 5 for the others, so the 16-bit immune word
        // at bytes 0 and 1 cannot overwrite it.
        img.w.put8(mine + (c.thisKind == 5 ? 3 : 5), c.thisStrength);
        img.w.put8(theirs + (c.otherKind == 5 ? 3 : 5), c.otherStrength);
        if (c.immune) img.w.put16(mine, 0x8000);
        prims.push_back(mine);
        prims.push_back(theirs);
    }
    img.load();
    Object* obj = spawn(img.at<ObjectDef>(def));
    Object* other = spawn(img.at<ObjectDef>(def));
    gGameState->player = spawn(img.at<ObjectDef>(def));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        CollisionRecord rec{};
        rec.thisKind = c.thisKind;
        rec.otherKind = c.otherKind;
        // Primitives were stored in pairs: case i has its own at 2 * i and the other side's at 2 *
        // i + 1, so case 3 uses entries 6 and 7.
        rec.thisPrim = img.base + prims[2 * i];
        rec.otherPrim = img.base + prims[2 * i + 1];
        rec.self = obj;
        rec.other = c.otherIsPlayer ? gGameState->player : other;
        // The record lives for one pass of the loop, so the pointer is set again each time before
        // the handler runs.
        obj->collision = &rec;
        kills = touches = 0;
        objectDefaultCollide(obj, gGameState);
        EXPECT_EQ(kills, c.kills) << "case " << i;
        EXPECT_EQ(touches, c.touches) << "case " << i;
    }
}

} // namespace
