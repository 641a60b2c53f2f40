/*
 * Checks how objects are spawned from placements, run each frame, die and give their records back.
 * A LevelImage holds the definitions and placements; once it is loaded, placements are spawned,
 * objectProcessAll steps the list, and objectSweepDead frees what a kill has marked. Kill and
 * sweep are separate steps, so several tests look at objects between them. Recording callbacks and
 * small script tables report through globals, which have to be reset before they are used. The
 * last two fixtures follow objects moved by key tracks: what happens at the end of the keys, and
 * whose cursors advance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/player/player.h"
#include "objects/object_fixture.h"
#include "platform/sys/crt.h"

namespace {

using objfix::LevelImage;
using objfix::ObjectTest;

// Filled in call order, so a test can check which objects a pass ran as well as their sequence.
// The pointers are not owned.
std::vector<Object*> gProcessed;
void recordProcess(Object* obj, GameState*) {
    gProcessed.push_back(obj);
}

class Lifecycle : public ObjectTest {
  protected:
    LevelImage img;
    void SetUp() override {
        ObjectTest::SetUp();
        gProcessed.clear();
        // A fixed seed makes the random draws the same in every run.
        crt::srand(1);
    }
    // Placements and definitions have to be built before this and looked up after it. The level
    // header is published here for the calls that search the level, such as the spawn by name.
    void load() {
        img.load();
        gGameState->levelHeader = img.header();
    }
    Placement* placementAt(uint32_t p) { return img.at<Placement>(p); }
    ObjectDef* defAt(uint32_t d) { return img.at<ObjectDef>(d); }
};

// A spawn ties object and placement together in both directions; the placement keeps a 32-bit
// address of its live object. While that link stands, a second spawn returns the same object and
// the active count stays at 1.
TEST_F(Lifecycle, SpawnPlacesTheObjectAndLinksBothWays) {
    const uint32_t d = img.objectDef(0, "crate___");
    const uint32_t p = img.placement(d, 10, -20, 30);
    load();
    Placement* pl = placementAt(p);
    Object* obj = objectSpawnFromPlacement(pl);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->def, defAt(d));
    EXPECT_EQ(obj->placement, pl);
    EXPECT_EQ(pl->liveObject(), addr32(obj));
    EXPECT_TRUE(pl->flags() & PLACE_SPAWNED);
    // Current, home and reference position all start at the placement.
    for (const SVector& v : {obj->pos, obj->homePos, obj->refPos}) {
        EXPECT_EQ(v.x, 10);
        EXPECT_EQ(v.y, -20);
        EXPECT_EQ(v.z, 30);
    }
    EXPECT_EQ(obj->scale.x, 4096);
    EXPECT_EQ(obj->scale.z, 4096);
    EXPECT_EQ(obj->rot.z, 0);
    // No key set: not key-driven.
    EXPECT_TRUE(obj->flags & OBJ_NOT_KEY_DRIVEN);
    EXPECT_FALSE(obj->flags & keysPlaying);
    EXPECT_NE(obj->process, nullptr);
    EXPECT_TRUE(obj->flags2 & OBJ2_INIT_DONE);
    // A second spawn gives back the live object.
    EXPECT_EQ(objectSpawnFromPlacement(pl), obj);
    EXPECT_EQ(list->activeCount, 1);
}

// Flags from the placement and from the definition's two flag words end up in the object's two
// words. The comparison masks with the expected bits, since a spawn sets other flags as well.
TEST_F(Lifecycle, SpawnCopiesPlacementAndDefinitionFlags) {
    const struct {
        uint32_t defFlags, defFlags2, placeFlags;
        uint32_t objFlags, objFlags2;
    } cases[] = {
        {0, 0, PLACE_ALWAYS_IN_VIEW, OBJ_ALWAYS_IN_VIEW, 0},
        {0, 0, PLACE_KEEP_ALIVE, OBJ_KEEP_ALIVE, 0},
        {DEF_SETS_FLAGS2_8, 0, 0, 0, OBJ2_DEF_8},
        {0, DEF2_HIDDEN_AT_SPAWN, 0, OBJ_HIDDEN, 0},
    };
    std::vector<uint32_t> places;
    // All placements are laid out first, because the image is loaded once for the whole table.
    for (const auto& c : cases)
        places.push_back(
            img.placement(img.objectDef(c.defFlags, "thing___", {}, c.defFlags2), 0, 0, 0, c.placeFlags));
    load();
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        Object* obj = objectSpawnFromPlacement(placementAt(places[i]));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->flags & cases[i].objFlags, cases[i].objFlags);
        EXPECT_EQ(obj->flags2 & cases[i].objFlags2, cases[i].objFlags2);
    }
}

// A failed spawn still sets the spawned flag. From then on the placement is refused even when a
// record is free, until something clears the flag.
TEST_F(Lifecycle, PlacementThatFoundThePoolFullWaitsForItsFlagToClear) {
    const uint32_t d = img.objectDef(0, "crate___");
    const uint32_t p = img.placement(d);
    load();
    // Takes records until the pool gives none; they land on the active list, which is why its head
    // can be freed below.
    while (objectPoolTake(list) != nullptr) {
    }
    Placement* pl = placementAt(p);
    EXPECT_EQ(objectSpawnFromPlacement(pl), nullptr);
    EXPECT_TRUE(pl->flags() & PLACE_SPAWNED);
    objectFree(list, list->activeHead, 0); // room again
    EXPECT_EQ(objectSpawnFromPlacement(pl), nullptr);
    pl->setFlags(pl->flags() & ~PLACE_SPAWNED);
    EXPECT_NE(objectSpawnFromPlacement(pl), nullptr);
}

// Naming one member is enough to spawn the whole group. The result is the last member's object, x
// 3, so a caller that wants the others has to reach them another way.
TEST_F(Lifecycle, GroupSpawnsEveryMemberAndGivesTheLast) {
    const uint32_t d = img.objectDef(0, "crate___");
    const uint32_t a = img.placement(d, 1), b = img.placement(d, 2), c = img.placement(d, 3);
    img.group({a, b, c});
    load();
    Object* last = objectSpawnPlacement(placementAt(a));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->pos.x, 3);
    EXPECT_EQ(list->activeCount, 3);
}

TEST_F(Lifecycle, InRangeNeedsTheDistanceBelowTheSpawnRadius) {
    const uint32_t d = img.objectDef(0, "crate___");
    // Offset 22 of a definition holds its 16-bit spawn radius. The test is strict: a distance of
    // 99 spawns, exactly 100 does not.
    img.w.putI16(d + 22, 100);
    const uint32_t near = img.placement(d, 99, 0, 0), edge = img.placement(d, 0, 100, 0);
    load();
    EXPECT_NE(objectSpawnPlacementInRange(placementAt(near), SVector{0, 0, 0}), nullptr);
    EXPECT_EQ(objectSpawnPlacementInRange(placementAt(edge), SVector{0, 0, 0}), nullptr);
}

TEST_F(Lifecycle, ByNameSpawnsTheFirstPlacementOfTheType) {
    const uint32_t other = img.objectDef(0, "crate___");
    const uint32_t intro = img.objectDef(0, "intro___");
    // The address of the first placement serves as the array, so all three must be laid out in a
    // row with nothing between them. The crate at x 1 is passed over, and the first intro, x 2, is
    // the one spawned.
    const uint32_t places = img.placement(other, 1);
    img.placement(intro, 2);
    img.placement(intro, 3);
    img.w.put32(img.root + lvh::kPlacementCount, 3);
    img.w.pointer(img.root + lvh::kPlacements, places);
    img.objectDefList({other, intro});
    load();
    Object* obj = objectSpawnPlacementByName(defAt(intro), gGameState);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->pos.x, 2);
    EXPECT_EQ(list->activeCount, 1);
}

// Rotation and scale are taken from the parent's present state, not from the placement they share,
// which is why the test alters both first. A null definition or a table row outside 0 to
// kSpawnTableRows - 1 gives null.
TEST_F(Lifecycle, ChildCopiesItsParent) {
    const uint32_t d = img.objectDef(0, "parent__");
    const uint32_t c = img.objectDef(0, "child___");
    const uint32_t p = img.placement(d, 5, 6, 7, PLACE_ALWAYS_IN_VIEW);
    load();
    Object* parent = objectSpawnFromPlacement(placementAt(p));
    parent->rot.z = 900;
    parent->scale.y = 2048;
    Object* child = objectSpawnChild(parent, defAt(c));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(objectParent(child), parent);
    EXPECT_EQ(child->placement, parent->placement);
    EXPECT_EQ(child->pos.z, 7);
    EXPECT_EQ(child->rot.z, 900);
    EXPECT_EQ(child->scale.y, 2048);
    EXPECT_TRUE(child->flags & OBJ_CHILD);
    EXPECT_TRUE(child->flags & OBJ_ALWAYS_IN_VIEW);
    EXPECT_EQ(objectSpawnChild(parent, nullptr), nullptr);
    EXPECT_EQ(objectSpawnFromTable(parent, -1), nullptr);
    EXPECT_EQ(objectSpawnFromTable(parent, kSpawnTableRows), nullptr);
}

// A child outlives its parent: once the parent is freed and its record handed to another object, the
// child reads no parent, not the newcomer.
TEST_F(Lifecycle, AChildReadsNoParentOnceItsParentIsFreedAndItsRecordReused) {
    const uint32_t d = img.objectDef(0, "parent__");
    const uint32_t c = img.objectDef(0, "child___");
    const uint32_t p = img.placement(d, 5, 6, 7);
    const uint32_t q = img.placement(d, -50, 60, 70);
    load();
    Object* parent = objectSpawnFromPlacement(placementAt(p));
    Object* child = objectSpawnChild(parent, defAt(c));
    ASSERT_NE(child, nullptr);
    // The kill only marks the parent; the sweep frees it. The child's link has to hold through the
    // first and end with the second.
    objectKill(parent);
    EXPECT_EQ(objectParent(child), parent) << "killed but not yet freed";
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_EQ(objectParent(child), nullptr);
    // The new object gets the same address, so a child that kept a bare pointer would now take it
    // for its parent. The assertion makes sure that the case really occurs.
    Object* newcomer = objectSpawnFromPlacement(placementAt(q));
    ASSERT_EQ(newcomer, parent) << "the freed record is handed to the next spawn";
    EXPECT_EQ(objectParent(child), nullptr);
    // A child spawned from the newcomer does find it, so the reused record still works as a
    // parent.
    EXPECT_EQ(objectParent(objectSpawnChild(newcomer, defAt(c))), newcomer);
}

// Four kinds are left out of the pass: a frozen placement's object, one to be removed at once, one
// flagged for no processing, and the player. Keep-alive outweighs remove-at-once, so the last
// placement's object still runs. The order is newest first: 5, 2, 1, 0.
TEST_F(Lifecycle, ProcessPassRunsNewestFirstAndSkipsTheExempt) {
    const uint32_t d = img.objectDef(0, "thing___");
    const uint32_t plain[3] = {img.placement(d, 1), img.placement(d, 2), img.placement(d, 3)};
    const uint32_t frozen = img.placement(d, 4, 0, 0, PLACE_FROZEN);
    const uint32_t removed = img.placement(d, 5, 0, 0, PLACE_REMOVE_AT_ONCE);
    const uint32_t kept = img.placement(d, 6, 0, 0, PLACE_REMOVE_AT_ONCE | PLACE_KEEP_ALIVE);
    load();
    std::vector<Object*> objs;
    for (uint32_t p : {plain[0], plain[1], plain[2], frozen, removed, kept}) {
        objs.push_back(objectSpawnFromPlacement(placementAt(p)));
        objs.back()->process = recordProcess;
    }
    Object* noProcess = objectSpawnChild(objs[0], defAt(d));
    noProcess->process = recordProcess;
    noProcess->flags2 |= OBJ2_NO_PROCESS;
    Object* player = playerObject();
    player->process = recordProcess;
    // The player is not spawned from a placement, so it is put on the list by hand; it has to be
    // there for the test to show that it is passed over.
    objectListPush(list, player);
    gGameState->player = player;

    objectProcessAll(list);
    EXPECT_EQ(gProcessed, (std::vector<Object*>{objs[5], objs[2], objs[1], objs[0]}));
    EXPECT_EQ(objs[0]->refPos.x, objs[0]->pos.x);

    // Either state flag on its own stops the whole pass, not just single objects.
    for (uint32_t flag : {uint32_t(STATE_FREEZE), uint32_t(STATE_ONE_FRAME)}) {
        gProcessed.clear();
        gGameState->stateFlags = flag;
        objectProcessAll(list);
        EXPECT_TRUE(gProcessed.empty());
    }
}

// A kill sets both death flags and drops keep-alive. The second call must change nothing on an
// object already marked, neither its flags nor its process. After the sweep the placement no
// longer names a live object.
TEST_F(Lifecycle, KillMarksAndKillUnlessDeadLeavesAMarkedObjectAlone) {
    const uint32_t d = img.objectDef(0, "thing___");
    const uint32_t p = img.placement(d, 0, 0, 0, PLACE_KEEP_ALIVE);
    load();
    Object* obj = objectSpawnFromPlacement(placementAt(p));
    objectKill(obj);
    EXPECT_TRUE(obj->flags & OBJ_KILLED);
    EXPECT_TRUE(obj->flags & OBJ_MARKED);
    EXPECT_FALSE(obj->flags & OBJ_KEEP_ALIVE);
    const uint32_t flags = obj->flags;
    const ObjectOp process = obj->process;
    objectKillUnlessDead(obj);
    EXPECT_EQ(obj->flags, flags);
    EXPECT_EQ(obj->process, process);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_EQ(list->activeCount, 0);
    EXPECT_EQ(placementAt(p)->liveObject(), 0u);
}

// Mode 1 leaves the choice to the definition's flags; modes 2, 3 and 4 ask for burst, fade and
// shrink directly. Fade and shrink need further frames, so they install a process, drop the
// collide function and set the object asleep, and the kill comes later.
TEST_F(Lifecycle, DeathReactionFollowsTheModeAndTheDefinition) {
    // Set in the second flag word of each definition here. With it objectKillEx picks the reaction
    // at once; without it a frame of waiting comes first, as the test of no death motion shows.
    constexpr uint32_t kReaction = 0x100;
    const struct {
        const char* what;
        uint32_t defFlags;
        int32_t mode;
        bool killedAtOnce;
        ObjectOp process; // installed when not killed at once
    } cases[] = {
        {"burst (mode 1, flag 0x8000)", 0x8000, 1, true, nullptr},
        {"plain (mode 1)", 0, 1, true, nullptr},
        {"burst (mode 2)", 0, 2, true, nullptr},
        {"fade (mode 1, flag 0x20000)", 0x20000, 1, false, objectFadeProcess},
        {"shrink (mode 1, flag 0x10000)", 0x10000, 1, false, objectShrinkProcess},
        {"shrink (mode 4)", 0, 4, false, objectShrinkProcess},
        {"fade (mode 3)", 0, 3, false, objectFadeProcess},
    };
    std::vector<uint32_t> places;
    for (const auto& c : cases)
        places.push_back(img.placement(img.objectDef(c.defFlags, "thing___", {}, kReaction)));
    load();
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        Object* obj = objectSpawnFromPlacement(placementAt(places[i]));
        objectKillEx(obj, cases[i].mode, -1);
        EXPECT_EQ((obj->flags & OBJ_MARKED) != 0, cases[i].killedAtOnce);
        if (!cases[i].killedAtOnce) {
            EXPECT_EQ(obj->process, cases[i].process);
            EXPECT_EQ(obj->collide, nullptr);
            EXPECT_TRUE(obj->flags & OBJ_ASLEEP);
        }
    }
}

// A step is a third of the full scale, 4096 / 3 = 1365. Two steps leave 2731 and 1366; the third
// would leave 1, but 1365 is the least the scale is given. The fourth call marks the object dead.
TEST_F(Lifecycle, ShrinkTakesAThirdPerFrameThenKills) {
    const uint32_t p = img.placement(img.objectDef(0, "thing___", {}, 0x100));
    load();
    Object* obj = objectSpawnFromPlacement(placementAt(p));
    objectKillEx(obj, 4, -1);
    const int16_t expected[] = {4096 - 1365, 4096 - 2 * 1365, 1365};
    for (int16_t s : expected) {
        obj->process(obj, gGameState);
        EXPECT_EQ(obj->scale.x, s);
        EXPECT_FALSE(obj->flags & OBJ_MARKED);
    }
    obj->process(obj, gGameState);
    EXPECT_TRUE(obj->flags & OBJ_MARKED);
}

// While the motion lasts, its own process stands in for the object's and the collide function is
// gone. The chosen effects are kept as bits in one of the object's script words, where 1 and 2 add
// up to 3.
TEST_F(Lifecycle, DeathMotionRunsTenFramesThenKills) {
    // flags2 0x800: sparkles and spin (bits 1 and 2).
    const uint32_t p = img.placement(img.objectDef(0, "thing___", {}, 0x800));
    load();
    Object* obj = objectSpawnFromPlacement(placementAt(p));
    const ObjectOp process = obj->process;
    objectKillEx(obj, 1, -1);
    EXPECT_EQ(obj->process, objectDeathMotion);
    EXPECT_EQ(obj->collide, nullptr);
    EXPECT_EQ(obj->flags & 0xF000u, 0xF000u);
    EXPECT_EQ(obj->script[kDeathBits], 3u);
    // Ran once at once: spin 256, x and y scaled by 75 % (41 x 75 / 4096 of 4096), z by 110 %.
    EXPECT_EQ(obj->rot.z, 256);
    EXPECT_EQ(obj->scale.x, 3075);
    EXPECT_EQ(obj->scale.z, 4510);
    // Nine more frames, ten with the one that objectKillEx ran itself. The object is still alive
    // after them; the eleventh run puts its own process back and kills it.
    for (int frame = 1; frame < 10; ++frame)
        obj->process(obj, gGameState);
    EXPECT_FALSE(obj->flags & OBJ_MARKED);
    obj->process(obj, gGameState);
    EXPECT_TRUE(obj->flags & OBJ_MARKED);
    EXPECT_EQ(obj->process, process);
}

// Several flags add bits, joined by OR: 0x400 gives 73 and 0x20000 gives 193, so both give 201.
// Others change what a flag adds: 0x2000 brings 33 beside 0x1000, but 65 beside 0x4000; 0x800
// alone brings 3, and 0x8000 takes the 1 away.
TEST_F(Lifecycle, DeathMotionBitsComeFromTheDefinitionOrTheBlow) {
    const struct {
        uint32_t defFlags2;
        uint32_t objFlags2;
        uint32_t bits;
    } cases[] = {
        {0x400, 0, 73},
        {0x20000, 0, 193},
        {0x400 | 0x20000, 0, 201},
        {0x1000 | 0x2000, 0, 20 | 33},
        {0, OBJ2_STRUCK_A, 3},
        {0, OBJ2_STRUCK_B, 16 | 4},
        {0x10000, OBJ2_STRUCK_B, 16 | 72},
        {0, OBJ2_STRUCK_C, 73 | 0x100},
        {0x4000 | 0x2000, 0, 1 | 64},
        {0x8000 | 0x800, 0, 2},
    };
    std::vector<uint32_t> places;
    for (const auto& c : cases)
        places.push_back(img.placement(img.objectDef(0, "thing___", {}, c.defFlags2)));
    load();
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        Object* obj = objectSpawnFromPlacement(placementAt(places[i]));
        // The blow is recorded on the object itself, so these flags are added after the spawn and
        // before the kill.
        obj->flags2 |= cases[i].objFlags2;
        objectKillEx(obj, 1, -1);
        EXPECT_EQ(obj->script[kDeathBits], cases[i].bits);
    }
}

// With no flags that ask for a motion, the kill first installs a process of its own. That runs for
// one frame, puts the former process back and only then kills the object.
TEST_F(Lifecycle, NoDeathMotionWaitsOneFrameThenReacts) {
    const uint32_t p = img.placement(img.objectDef(0, "thing___"));
    load();
    Object* obj = objectSpawnFromPlacement(placementAt(p));
    const ObjectOp process = obj->process;
    objectKillEx(obj, 1, -1);
    EXPECT_FALSE(obj->flags & OBJ_MARKED);
    EXPECT_NE(obj->process, process);
    obj->process(obj, gGameState);
    EXPECT_EQ(obj->process, process);
    EXPECT_TRUE(obj->flags & OBJ_MARKED);
}

// Counts of 3 and 10 are given as asked; -1, 0 and 11 give none. Adding 1000 asks for a random
// amount instead: 1005 gives 6 to 8, while 1000 and 1011 give none, just as 0 and 11 do.
TEST_F(Lifecycle, DropCountsAreLimited) {
    const uint32_t scripted = img.objectDef(0, "thing___");
    const uint32_t withData = img.objectDef(0, "coins___");
    const uint32_t data = img.w.place(4);
    img.w.put32(data, 4);
    // Offset 28 of a definition points to its type data, whose first word here is 4.
    img.w.pointer(withData + 28, data);
    load();
    // Not spawned: the count is worked out from the definition, so an object with nothing else set
    // is enough.
    Object obj{};
    obj.def = defAt(scripted);
    obj.def->setScriptRow(0);
    const struct {
        int32_t count, low, high;
    } cases[] = {{-1, 0, 0}, {0, 0, 0},    {3, 3, 3},    {10, 10, 10},
                 {11, 0, 0}, {1000, 0, 0}, {1005, 6, 8}, {1011, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Twenty draws for each count, because the amount for 1005 is random.
        for (int i = 0; i < 20; ++i) {
            const int32_t n = objectDropCount(&obj, c.count);
            EXPECT_GE(n, c.low);
            EXPECT_LE(n, c.high);
        }
    }
    // A script-less type with type data drops the first word of its data, whatever the count.
    obj.def = defAt(withData);
    EXPECT_EQ(objectDropCount(&obj, -1), 4);
    EXPECT_EQ(objectDropCount(&obj, 7), 4);
}

// These two globals pass data between the test and the script function, whose parameters are
// fixed.
Object* gCleanupChild = nullptr;
ObjectDef* gChildDef = nullptr;
// Acts only while the object is being cleaned up, so a call at another time, such as for the spawn
// itself, leaves no child.
void spawnChildOnCleanup(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) gCleanupChild = objectSpawnChild(obj, gChildDef);
}
// An empty row ends the table. Definitions refer to a row by its index, here 0.
const ObjectScript kCleanupRows[] = {{"cleaner_", nullptr, spawnChildOnCleanup, nullptr, nullptr}, {}};

// The clean-up spawns a child while its object's record is being given up. If that record were
// already back in the pool, the child could be handed the memory of an object still in use. The
// child must therefore be a different record, and the old one heads the free list afterwards.
TEST_F(Lifecycle, CleanUpInitNeverGetsTheRecordBeingFreed) {
    const uint32_t d = img.objectDef(0, "cleaner_");
    const uint32_t c = img.objectDef(0, "child___");
    const uint32_t p = img.placement(d);
    load();
    objectScriptsInstall(kCleanupRows);
    defAt(d)->setScriptRow(0);
    gChildDef = defAt(c);
    gCleanupChild = nullptr;
    Object* obj = objectSpawnFromPlacement(placementAt(p));
    // Asks for the script to be run again as the object is removed.
    obj->flags |= OBJ_CLEANUP_INIT;
    objectKill(obj);
    objectSweepDead(list, kSweepMaskProcess);
    ASSERT_NE(gCleanupChild, nullptr);
    EXPECT_NE(gCleanupChild, obj);
    EXPECT_EQ(list->activeCount, 1);
    EXPECT_EQ(list->activeHead, gCleanupChild);
    EXPECT_EQ(pool->freeHead, obj);
}

// What the test needs is copied during the call: the object passed in is scratch memory, and the
// placement's pre-init flag is gone again once the restart returns.
const Placement* gPreInitPlacement = nullptr;
bool gPreInitScratchClean = false;
uint32_t gPreInitFlags = 0;
void recordPreInit(Object* obj, GameState*) {
    gPreInitPlacement = obj->placement;
    // The scratch object has to arrive blank in these fields, with just its placement filled in.
    gPreInitScratchClean =
        obj->def == nullptr && obj->flags == 0 && obj->process == nullptr && obj->pos.x == 0;
    gPreInitFlags = obj->placement->flags();
}
// Row 0 is a filler without functions, so that the door can use row 1: the restart gives a
// pre-init to rows from 1 up.
const ObjectScript kPreInitRows[] = {{"zero____", nullptr, nullptr, nullptr, nullptr},
                                     {"door____", nullptr, recordPreInit, nullptr, nullptr},
                                     {}};

// The door has ended keys and a script, so it is pre-initialised and keeps just its at-end flag.
// The player stays on the list while the other objects go, and since the player is not from the
// pool, every record is free again.
TEST_F(Lifecycle, RestartPreInitsEndedKeysAndClearsTheLevel) {
    const uint32_t door = img.objectDef(0, "door____");
    const uint32_t plain = img.objectDef(0, "plain___");
    const uint32_t kept = img.objectDef(0, "kept____", {}, DEF2_KEEP_SPAWNED);
    const uint32_t places = img.placement(door, 0, 0, 0, PLACE_KEYS_AT_END | PLACE_SPAWNED);
    img.placement(plain, 0, 0, 0, PLACE_KEYS_AT_END | PLACE_SPAWNED);
    img.placement(kept, 0, 0, 0, PLACE_SPAWNED);
    const uint32_t keptLive = img.placement(kept);
    load();
    objectScriptsInstall(kPreInitRows);
    defAt(door)->setScriptRow(1);
    defAt(plain)->setScriptRow(0);
    Placement* pl = placementAt(places);
    ASSERT_NE(objectSpawnFromPlacement(placementAt(keptLive)), nullptr);
    Object* player = playerObject();
    objectListPush(list, player);
    gGameState->player = player;

    // The count covers the four placements that start at pl, so they must lie one after another in
    // the image.
    objectsResetForRestart(pl, 4);
    EXPECT_EQ(gPreInitPlacement, &pl[0]);
    EXPECT_TRUE(gPreInitScratchClean);
    EXPECT_TRUE(gPreInitFlags & PLACE_PRE_INIT);
    EXPECT_EQ(pl[0].flags(), uint32_t(PLACE_KEYS_AT_END));
    EXPECT_EQ(pl[1].flags(), 0u);                      // row below 1: keys no longer at their end
    EXPECT_EQ(pl[2].flags(), uint32_t(PLACE_SPAWNED)); // kept spawned
    EXPECT_EQ(pl[3].flags() & PLACE_SPAWNED, 0u);      // had a live object
    EXPECT_EQ(list->activeHead, player);
    EXPECT_EQ(player->next, nullptr);
    EXPECT_EQ(pool->freeCount, kObjectPoolSize);
}

class KeysEnd : public Lifecycle {
  protected:
    // A placement of a type on a two-key track of 2 frames.
    uint32_t addMover(uint32_t defFlags, uint8_t endFlags = 0) {
        const uint32_t d = img.objectDef(defFlags, "mover___");
        // The second key adds no time; it only gives the value at the end.
        const uint32_t track = img.vectorTrack({{2, 0, 0, 0}, {0, 0, 0, 100}}, endFlags);
        const uint32_t p = img.placement(d);
        img.placementKeySet(p, img.keySet(track));
        return p;
    }
};

// What happens at the last key is chosen by the type. With no flags the object turns round and
// plays back; other types stop there, with or without the reversed flag set, die, or cease to be
// key-driven.
TEST_F(KeysEnd, EndOfTheKeysFollowsTheDefinitionFlags) {
    const struct {
        const char* what;
        uint32_t defFlags;
        bool killed, playing, reversed, keyDriven;
    } cases[] = {
        {"plays back", 0, false, true, true, true},
        {"stops", DEF_KEYS_STOP_AT_END, false, false, true, true},
        {"stops without reversing", DEF_KEYS_STOP_AT_END | DEF_KEYS_NO_REVERSE, false, false, false, true},
        {"stops (no start)", DEF_KEYS_NO_START | DEF_KEYS_WAIT_TRIGGER, false, false, true, true},
        {"killed", DEF_KILL_AT_KEYS_END, true, true, false, false},
        {"toggles the placement", DEF_KEYS_TOGGLE_AT_END, false, false, true, false},
    };
    std::vector<uint32_t> places;
    for (const auto& c : cases)
        places.push_back(addMover(c.defFlags));
    load();
    for (size_t i = 0; i < places.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        Object* obj = objectSpawnFromPlacement(placementAt(places[i]));
        obj->flags |= keysPlaying; // started (a trigger for the types that wait for one)
        int frames = 0;
        // Ends at the first sign of a result, so the flags are read before a later frame can
        // change them. The limit of 20 keeps a case that shows none from hanging the test.
        while (frames < 20 && (obj->flags & keysPlaying) && !(obj->flags & OBJ_MARKED) &&
               !(obj->flags & keysReversed) && !(obj->flags & OBJ_NOT_KEY_DRIVEN)) {
            objectProcessAll(list);
            ++frames;
        }
        EXPECT_LT(frames, 20);
        EXPECT_EQ((obj->flags & OBJ_KILLED) != 0, c.killed);
        // A killed object's other flags are not compared; its row in the table just fills those
        // columns.
        if (!c.killed) {
            EXPECT_EQ((obj->flags & keysPlaying) != 0, c.playing);
            EXPECT_EQ((obj->flags & keysReversed) != 0, c.reversed);
            EXPECT_EQ(!(obj->flags & OBJ_NOT_KEY_DRIVEN), c.keyDriven);
        }
        if (c.defFlags == DEF_KEYS_TOGGLE_AT_END) {
            EXPECT_FALSE(obj->flags & OBJ_KEEP_ALIVE);
        }
        // Empties the list before the next case, as a pass works on the whole list.
        objectKill(obj);
        objectSweepDead(list, kSweepMaskProcess);
    }
}

// The flag is on the track here, not on the type. Six frames take the object past the end of its
// 2-frame track, and it goes on playing forward.
TEST_F(KeysEnd, ReverseIsKeptForTracksThatAskForIt) {
    const uint32_t p = addMover(0, kTrackNoReverse);
    load();
    Object* obj = objectSpawnFromPlacement(placementAt(p));
    for (int i = 0; i < 6; ++i)
        objectProcessAll(list);
    EXPECT_TRUE(obj->flags & keysPlaying);
    EXPECT_FALSE(obj->flags & keysReversed);
}

// A change is what counts: the seen flag remembers that the trigger was already on, and is cleared
// once the trigger goes off. It follows the trigger in both types, but playing starts only in the
// one that waits for it.
TEST_F(KeysEnd, RisingTriggerStartsOnlyTypesThatWaitForIt) {
    const uint32_t waits = addMover(DEF_KEYS_WAIT_TRIGGER), plain = addMover(DEF_KEYS_NO_START);
    load();
    for (uint32_t p : {waits, plain}) {
        SCOPED_TRACE(p == waits ? "waits" : "plain");
        Object* obj = objectSpawnFromPlacement(placementAt(p));
        EXPECT_FALSE(obj->flags & keysPlaying);
        obj->flags |= keyTrigger;
        objectProcessAll(list);
        EXPECT_EQ((obj->flags & keysPlaying) != 0, p == waits);
        EXPECT_TRUE(obj->flags & keyTriggerSeen);
        obj->flags &= ~keyTrigger;
        // Stopped by hand, so that the second pass meets both types in the same state.
        if (p == waits) obj->flags &= ~keysPlaying;
        objectProcessAll(list);
        EXPECT_FALSE(obj->flags & keyTriggerSeen);
    }
}

// Objects that share one key set each walk it with their own cursors: a key-driven child, and every
// object of a type moved by its model's key set (relative keys, added to the object's home).
class OwnKeyCursors : public Lifecycle {
  protected:
    // Five keys of one frame each at x = 0, 10, 20, 30, 40: after n frames forward a cursor stands on
    // key n at time 0, whose value is the key's own.
    uint32_t steps() {
        return img.keySet(
            img.vectorTrack({{1, 0, 0, 0}, {1, 10, 0, 0}, {1, 20, 0, 0}, {1, 30, 0, 0}, {1, 40, 0, 0}}));
    }
    // A script-less type moved by its model's key set.
    uint32_t modelMover(uint32_t defFlags = 0) {
        const uint32_t d = img.objectDef(defFlags, "walker__");
        img.modelKeySet(d, steps());
        return d;
    }
};

// If the two shared the key set's cursors, each pass would move them twice and the objects would
// run ahead and out of step. Both must gain 10 a frame, so after three passes they stand at 1030
// and 2030.
TEST_F(OwnKeyCursors, ObjectsOfOneTypeEachAdvanceOneFramePerFrameInStep) {
    const uint32_t d = modelMover();
    const uint32_t pa = img.placement(d, 1000, 0, 0), pb = img.placement(d, 2000, 500, 0);
    load();
    Object* a = objectSpawnFromPlacement(placementAt(pa));
    Object* b = objectSpawnFromPlacement(placementAt(pb));
    EXPECT_EQ(a->pos.x, 1000);
    EXPECT_EQ(b->pos.x, 2000);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        objectProcessAll(list);
        EXPECT_EQ(a->pos.x, 1000 + 10 * n);
        EXPECT_EQ(b->pos.x, 2000 + 10 * n);
        EXPECT_EQ(b->pos.y, 500);
    }
}

// The platform's keys come from its placement and are absolute. The child has the same placement,
// so it follows the same track from the beginning: after two more frames the parent is at 40 and
// the child at 20. Sharing a cursor would show as a jump in one of them.
TEST_F(OwnKeyCursors, KeyDrivenChildLeavesItsParentsTrackAtItsPace) {
    const uint32_t platform = img.objectDef(0, "platform");
    const uint32_t rider = img.objectDef(0, "rider___");
    const uint32_t p = img.placement(platform);
    img.placementKeySet(p, steps());
    load();
    Object* parent = objectSpawnFromPlacement(placementAt(p));
    objectProcessAll(list);
    objectProcessAll(list);
    ASSERT_EQ(parent->pos.x, 20);
    Object* child = objectSpawnChild(parent, defAt(rider));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->pos.x, 0); // its own cursors start at key 0
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        objectProcessAll(list);
        EXPECT_EQ(parent->pos.x, 20 + 10 * n);
        EXPECT_EQ(child->pos.x, 10 * n);
    }
}

// The distance walked must go with the old object: the new one starts at its home of 1000, not at
// 1020.
TEST_F(OwnKeyCursors, RespawnedObjectStartsAtItsOwnFirstKey) {
    const uint32_t p = img.placement(modelMover(), 1000, 0, 0);
    load();
    Object* obj = objectSpawnFromPlacement(placementAt(p));
    objectProcessAll(list);
    objectProcessAll(list);
    ASSERT_EQ(obj->pos.x, 1020);
    objectMarkDead(list, obj); // culled: the placement may spawn again
    // Removal by culling has its own sweep mask, apart from the one used after a kill.
    objectSweepDead(list, kSweepMaskCull);
    obj = objectSpawnFromPlacement(placementAt(p));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->pos.x, 1000);
    objectProcessAll(list);
    EXPECT_EQ(obj->pos.x, 1010);
}

// A placement whose keys were left at their end puts its object on the last key, 2000 + 40, when
// it spawns. That seek must not carry the running object along, which goes on from 1010 to 1020.
TEST_F(OwnKeyCursors, SpawnThatSeeksToTheEndMovesOnlyItsOwnCursors) {
    const uint32_t d = modelMover();
    const uint32_t running = img.placement(d, 1000, 0, 0);
    const uint32_t atEnd = img.placement(d, 2000, 0, 0, PLACE_KEYS_AT_END);
    load();
    Object* a = objectSpawnFromPlacement(placementAt(running));
    objectProcessAll(list);
    ASSERT_EQ(a->pos.x, 1010);
    Object* b = objectSpawnFromPlacement(placementAt(atEnd));
    EXPECT_EQ(b->pos.x, 2040); // on the last key
    EXPECT_TRUE(b->flags & keysReversed);
    EXPECT_TRUE(b->flags & OBJ_NOT_KEY_DRIVEN);
    objectProcessAll(list);
    EXPECT_EQ(a->pos.x, 1020);
    b->flags &= ~OBJ_NOT_KEY_DRIVEN; // started again: it plays back from where its seek left it
    objectProcessAll(list);
    EXPECT_EQ(a->pos.x, 1030);
    EXPECT_EQ(b->pos.x, 2030);
}

// The at-end flag is set on the very first pass, because a cursor at key 0, time 0 counts as
// finished. After the turn at 2020 two frames lead back to 2000; the pass after that finds the
// cursor at the start, clears the flag and stops the object.
TEST_F(OwnKeyCursors, AtEndTestReadsTheObjectsOwnCursors) {
    // A type that records in its placement where its keys head: when they are finished (their cursor
    // at key 0, time 0, or on the last key) the at-end flag is set going forward, cleared going back.
    const uint32_t d = modelMover(DEF_KEYS_TOGGLE_AT_END);
    const uint32_t pa = img.placement(d, 1000, 0, 0), pb = img.placement(d, 2000, 0, 0);
    load();
    // This object shares the key set and runs on forward while the other turns back, so a test
    // that read its cursors, or the set's, would answer at the wrong moment.
    objectSpawnFromPlacement(placementAt(pa));
    Object* b = objectSpawnFromPlacement(placementAt(pb));
    const auto atEnd = [&] { return (placementAt(pb)->flags() & PLACE_KEYS_AT_END) != 0; };
    objectProcessAll(list); // leaving the start forward
    EXPECT_TRUE(atEnd());
    objectProcessAll(list);
    ASSERT_EQ(b->pos.x, 2020);
    b->flags |= keysReversed; // turned back half-way: not finished until it is back on key 0
    for (int x : {2010, 2000}) {
        objectProcessAll(list);
        EXPECT_EQ(b->pos.x, x);
        EXPECT_TRUE(atEnd());
    }
    objectProcessAll(list);
    EXPECT_FALSE(atEnd());
    EXPECT_TRUE(b->flags & OBJ_NOT_KEY_DRIVEN);
}

} // namespace
