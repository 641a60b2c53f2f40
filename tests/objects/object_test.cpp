/*
 * Drives the object pool through its life cycle: take a record, initialise it from a def, file it
 * in a bucket, mark it dead, and sweep it back to the free list, with group holding and distance
 * culling layered on top. Level data is written into a LevelImage by offset, then load() is
 * called, and after that img.at turns an offset into a typed pointer. The tests share the
 * fixture's pool and list and the global game state. Marking alone removes nothing; an object
 * leaves the list in a sweep, which objectDistanceCull performs itself.
 */
#include "game/objects/object.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/objects/script.h"
#include "object_fixture.h"

namespace {

using objfix::activeLength;
using objfix::bucketOf;
using objfix::freeLength;
using objfix::LevelImage;

class ObjectPoolTest : public objfix::ObjectTest {};

// Walks the links from the head instead of trusting activeCount, which says nothing about which
// object is listed and leaves out records from outside the pool.
bool isActive(const ObjectList* list, const Object* obj) {
    for (const Object* o = list->activeHead; o != nullptr; o = o->next)
        if (o == obj) return true;
    return false;
}

TEST_F(ObjectPoolTest, FreshPoolHandsOutRecordsInArrayOrder) {
    // The free list starts as the array itself: head at index 0, the last record (89) ending the
    // chain with null. The stored count and the walked length are checked separately so that they
    // cannot drift apart.
    EXPECT_EQ(pool->freeCount, 90);
    EXPECT_EQ(pool->freeHead, &pool->objects[0]);
    EXPECT_EQ(pool->objects[89].next, nullptr);
    EXPECT_EQ(freeLength(pool), 90);
    Object* a = objectPoolTake(list);
    Object* b = objectPoolTake(list);
    EXPECT_EQ(a, &pool->objects[0]);
    EXPECT_EQ(b, &pool->objects[1]);
    // Each take is pushed at the head of the active list.
    EXPECT_EQ(list->activeHead, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    EXPECT_EQ(list->activeCount, 2);
    // A record from outside the pool (the player) is linked without being counted.
    Object outside{};
    // Three objects are now linked but activeCount stays 2, so the count stands for pool records
    // in use and not for the length of the list.
    objectListPush(list, &outside);
    EXPECT_EQ(list->activeHead, &outside);
    EXPECT_EQ(outside.next, b);
    EXPECT_EQ(b->prev, &outside);
    EXPECT_EQ(list->activeCount, 2);
}

TEST_F(ObjectPoolTest, NinetyFirstTakeIsNullAndPoolStaysConsistent) {
    // A set drops duplicates, so a size of 90 after 90 takes proves that no record was handed out
    // twice.
    std::set<Object*> taken;
    for (int i = 0; i < kObjectPoolSize; ++i) {
        Object* o = objectPoolTake(list);
        ASSERT_NE(o, nullptr) << i;
        taken.insert(o);
    }
    EXPECT_EQ(taken.size(), 90u);
    EXPECT_EQ(objectPoolTake(list), nullptr);
    EXPECT_EQ(pool->freeCount, 0);
    EXPECT_EQ(list->activeCount, 90);
    EXPECT_EQ(activeLength(list), 90);
    EXPECT_EQ(freeLength(pool), 0);

    // One record back through the sweep makes one take possible again.
    Object* victim = *taken.begin();
    // A set of pointers is ordered by address, so begin() is the lowest record. It was taken
    // first, and since takes are pushed at the head it now sits at the tail, which makes the sweep
    // unlink the last element of a full list.
    objectMarkDead(list, victim);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_EQ(pool->freeCount, 1);
    EXPECT_EQ(activeLength(list), 89);
    // The victim is the sole free record, so this take must return it and the following one must
    // find the pool empty again.
    EXPECT_EQ(objectPoolTake(list), victim);
    EXPECT_EQ(objectPoolTake(list), nullptr);
}

TEST_F(ObjectPoolTest, ObjectInitClearsTheRecordAndTakesTheDefsFlags) {
    LevelImage img;
    // The def's pointer at byte 28 is written as an image offset. After load() it reads as an
    // address, which is why typeData is compared with img.base plus the offset further down.
    const uint32_t typeData = img.w.place(16);
    const uint32_t plain = img.objectDef(0, "plain___");
    img.w.pointer(plain + 28, typeData);
    const uint32_t shadowed = img.objectDef(DEF_CASTS_SHADOW | DEF_KEYS_WAIT_TRIGGER, "shadow__");
    const uint32_t noStart = img.objectDef(DEF_KEYS_NO_START, "nostart_");
    img.load();

    Object* obj = objectPoolTake(list);
    // The list link has to survive objectInit, because the object is already on the active list
    // when it is initialised. Clearing it would cut off whatever follows.
    Object* const next = obj->next;
    // Dirty values in the flags, the position and a script word make the clearing visible. With
    // all 32 flag bits set beforehand, a result of exactly keysPlaying shows that init assigns the
    // flags and does not merge them.
    obj->flags = 0xFFFFFFFF;
    obj->pos = SVector{1, 2, 3};
    obj->script[20] = 99;
    objectInit(obj, img.at<ObjectDef>(plain));
    EXPECT_EQ(obj->next, next);
    EXPECT_EQ(obj->pos.x, 0);
    EXPECT_EQ(obj->script[20], 0u);
    EXPECT_EQ(obj->def, img.at<ObjectDef>(plain));
    EXPECT_EQ(obj->typeData, img.base + typeData);
    EXPECT_EQ(obj->flags, uint32_t(keysPlaying));
    EXPECT_EQ(obj->flags2, 0u);

    // The record is initialised again on top of the first result, so keysPlaying was set just
    // before. It must go, since both DEF_KEYS_WAIT_TRIGGER here and DEF_KEYS_NO_START below
    // suppress it.
    objectInit(obj, img.at<ObjectDef>(shadowed));
    EXPECT_EQ(obj->flags2, uint32_t(OBJ2_CASTS_SHADOW));
    EXPECT_EQ(obj->flags & keysPlaying, 0u);
    objectInit(obj, img.at<ObjectDef>(noStart));
    EXPECT_EQ(obj->flags & keysPlaying, 0u);
}

TEST_F(ObjectPoolTest, BucketIndexFromDefAndObjectFlags) {
    // Def bits map to bucket bits as 0x80 to 1, 0x20 to 2, 0x40 to 4, 0x1 to 8 and 0x10 to 16. For
    // example 0x1 | 0x40 | 0x10 gives 8 + 4 + 16 = 28. Object flags then take bits away:
    // OBJ_ASLEEP removes 16, and each OBJ_NO_BUCKET flag removes the bit in its name.
    struct Case {
        uint32_t def;
        uint32_t obj;
        int bucket;
    } cases[] = {
        {0, 0, 0},
        {0x1 | 0x10 | 0x20 | 0x40 | 0x80, 0, 31},
        // Without 0x1, bits 1 and 2 are dropped.
        {0x80 | 0x20, 0, 0},
        {0x80 | 0x20 | 0x40, 0, 4},
        {0x10 | 0x80, 0, 16},
        {0x10, OBJ_ASLEEP, 0},
        {0x1 | 0x80, OBJ_NO_BUCKET_1, 8},
        {0x1 | 0x20, 0, 10},
        {0x1 | 0x20, OBJ_NO_BUCKET_2, 8},
        {0x1 | 0x40, OBJ_NO_BUCKET_4, 8},
        {0x1 | 0x40 | 0x10, 0, 28},
    };
    LevelImage img;
    std::vector<uint32_t> defs;
    for (const Case& c : cases)
        defs.push_back(img.objectDef(c.def, "t_______"));
    img.load();
    Object* obj = objectPoolTake(list);
    for (size_t i = 0; i < defs.size(); ++i) {
        objectInit(obj, img.at<ObjectDef>(defs[i]));
        // Overwrites what objectInit left, such as keysPlaying, so that the case's flags act
        // alone. objectBucketIndex computes from the current flags, so nothing has to be refiled
        // first.
        obj->flags = cases[i].obj;
        EXPECT_EQ(objectBucketIndex(obj), cases[i].bucket) << "case " << i;
    }
}

TEST_F(ObjectPoolTest, BucketTablesListEveryBucketWithTheirBits) {
    // Each table has eight entries. Of the indices 0 to 31, the query rule picks 4 to 7 and 20 to
    // 23, the solid rule picks 10, 11, 14, 15, 26, 27, 30 and 31, and the mutual rule picks 12 to
    // 15 and 28 to 31, so eight entries suffice for each.
    auto listed = [](const uint8_t* table, int b) {
        for (int i = 0; i < 8; ++i)
            if (table[i] == b) return true;
        return false;
    };
    for (int b = 0; b < kObjectBuckets; ++b) {
        // Query records find bit-4 objects that are not also solid-capable (bit 8).
        EXPECT_EQ(listed(BucketListQuery, b), (b & 12) == 4) << b;
        EXPECT_EQ(listed(BucketListSolid, b), (b & 10) == 10) << b;
        EXPECT_EQ(listed(BucketListMutual, b), (b & 12) == 12) << b;
    }
}

TEST_F(ObjectPoolTest, FlagOperationsRefileTheObject) {
    LevelImage img;
    // The def bits give bucket 8 + 16 + 4 = 28. Sleeping drops 16 and leaves 12; OBJ_NO_BUCKET_4
    // drops 4 and leaves 24. The flag functions move the object between buckets as part of the
    // change, which is why code that alters these bits must go through them.
    const uint32_t def = img.objectDef(0x1 | 0x10 | 0x40, "t_______");
    img.load();
    Object* obj = spawn(img.at<ObjectDef>(def));
    EXPECT_EQ(bucketOf(list, obj), 28);
    objectSleep(obj);
    EXPECT_EQ(bucketOf(list, obj), 12);
    objectWake(obj);
    EXPECT_EQ(bucketOf(list, obj), 28);
    objectSetFlags(obj, OBJ_NO_BUCKET_4);
    EXPECT_EQ(bucketOf(list, obj), 24);
    objectClearFlags(obj, OBJ_NO_BUCKET_4);
    EXPECT_EQ(bucketOf(list, obj), 28);
    // Writing the bits directly leaves the object where it was.
    obj->flags |= OBJ_ASLEEP;
    EXPECT_EQ(bucketOf(list, obj), 28);
}

TEST_F(ObjectPoolTest, SweepFreesMarkedObjectsAndUnmarksKeptOnes) {
    LevelImage img;
    const uint32_t def = img.objectDef(0x10, "t_______");
    // The two flags on the placement let the test see which of them the sweep mask clears:
    // PLACE_NO_INIT goes and PLACE_SPAWNED stays.
    const uint32_t pDead = img.placement(def, 0, 0, 0, PLACE_SPAWNED | PLACE_NO_INIT);
    const uint32_t pKept = img.placement(def, 0, 0, 0, PLACE_SPAWNED);
    img.load();
    Placement* deadPlacement = img.at<Placement>(pDead);
    Object* dead = spawn(img.at<ObjectDef>(def), deadPlacement);
    Object* kept = spawn(img.at<ObjectDef>(def), img.at<Placement>(pKept));
    Object* idle = spawn(img.at<ObjectDef>(def));
    objectMarkDead(list, dead);
    objectMarkDead(list, kept);
    // Being marked is not enough to be freed: OBJ_KEEP_ALIVE wins, and the sweep removes the mark,
    // so the object needs a new mark before a later sweep would consider it again.
    kept->flags |= OBJ_KEEP_ALIVE;

    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_FALSE(isActive(list, dead));
    EXPECT_EQ(bucketOf(list, dead), -1);
    EXPECT_TRUE(isActive(list, kept));
    EXPECT_EQ(kept->flags & OBJ_MARKED, 0u);
    EXPECT_TRUE(isActive(list, idle));
    // Three objects were taken and one was freed: 3 - 1 = 2 active and 90 - 3 + 1 = 88 free. The
    // freed record goes to the head of the free list and is therefore the next to be reused.
    EXPECT_EQ(list->activeCount, 2);
    EXPECT_EQ(pool->freeCount, 88);
    EXPECT_EQ(pool->freeHead, dead);
    // A killed object's placement keeps its spawned flag (mask 16 clears only 0x10).
    EXPECT_EQ(deadPlacement->flags(), uint32_t(PLACE_SPAWNED));
    EXPECT_EQ(deadPlacement->liveObject(), 0u);
}

TEST_F(ObjectPoolTest, SweptRecordFromOutsideThePoolIsNeverHandedOutAgain) {
    // The player's record is static, not a pool record, yet it is swept like any listed object.
    Object player{};
    objectListPush(list, &player);
    // The sweep has to unlink the record yet leave the free count and the free list untouched.
    // Putting it on the free list would let a later take hand out memory that the pool does not
    // own.
    const int32_t freeBefore = pool->freeCount;
    objectMarkDead(list, &player);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_FALSE(isActive(list, &player));
    EXPECT_EQ(pool->freeCount, freeBefore);
    for (Object* o = pool->freeHead; o != nullptr; o = o->next) ASSERT_NE(o, &player);
}

TEST_F(ObjectPoolTest, ChildRemovalLeavesThePlacementAlone) {
    LevelImage img;
    const uint32_t def = img.objectDef(0, "t_______");
    const uint32_t p = img.placement(def, 0, 0, 0, PLACE_SPAWNED | PLACE_NO_INIT);
    img.load();
    Placement* placement = img.at<Placement>(p);
    Object* parent = spawn(img.at<ObjectDef>(def), placement);
    Object* child = spawn(img.at<ObjectDef>(def));
    // Parent and child point at the same placement, but its live object is the parent. If removing
    // the child cleared the placement, the parent would lose its link and the placement could
    // spawn a second time.
    child->placement = placement;
    child->flags |= OBJ_CHILD | OBJ_MARKED;
    // The cull mask would clear PLACE_SPAWNED for an ordinary object, so it is the stricter choice
    // for showing that a child's removal leaves the flags as they were.
    objectSweepDead(list, kSweepMaskCull);
    EXPECT_FALSE(isActive(list, child));
    EXPECT_EQ(placement->flags(), uint32_t(PLACE_SPAWNED | PLACE_NO_INIT));
    EXPECT_EQ(placement->liveObject(), addr32(parent));
}

class GroupTest : public objfix::ObjectTest {
  protected:
    LevelImage img;
    uint32_t def = 0;
    std::vector<uint32_t> placements;
    // Offset of the group's list inside the image; add img.base to get the address that
    // animListIndexOf expects.
    uint32_t groupList = 0;
    std::vector<Object*> objects;

    // A group of n placements; the members listed in `live` get objects.
    void build(int n, const std::vector<int>& live) {
        // The def, the placements and the group are written before load(), and objects are spawned
        // after it, because spawning needs pointers into the loaded image.
        def = img.objectDef(0, "member__");
        for (int i = 0; i < n; ++i)
            placements.push_back(img.placement(def, 0, 0, 0, PLACE_SPAWNED));
        groupList = img.group(placements);
        img.load();
        // Members without an object stay null here, so the index into objects always equals the
        // index into placements.
        objects.assign(size_t(n), nullptr);
        for (int i : live)
            objects[size_t(i)] = spawn(img.at<ObjectDef>(def), img.at<Placement>(placements[size_t(i)]));
    }
};

TEST_F(GroupTest, MarkedMemberStaysWhileAnotherMemberLives) {
    build(3, {0, 1, 2});
    // Members 0 and 2 are alive and unmarked, so the sweep holds member 1 back. It also drops the
    // mark, which means the request to leave is forgotten and not kept pending.
    objectMarkDead(list, objects[1]);
    objectSweepDead(list, kSweepMaskCull);
    for (Object* o : objects)
        EXPECT_TRUE(isActive(list, o));
    EXPECT_EQ(objects[1]->flags & OBJ_MARKED, 0u);
}

TEST_F(GroupTest, WholeGroupLeavesInOneSweep) {
    build(3, {0, 1, 2});
    for (Object* o : objects)
        objectMarkDead(list, o);
    // With the three members marked before the sweep starts, none of them holds the others back.
    // The cull mask also clears the spawned flags, so the whole group can appear again.
    objectSweepDead(list, kSweepMaskCull);
    for (Object* o : objects)
        EXPECT_FALSE(isActive(list, o));
    for (uint32_t p : placements)
        EXPECT_EQ(img.at<Placement>(p)->flags(), 0u);
}

TEST_F(GroupTest, MembersWithoutObjectsCountAsGone) {
    // Placement 1 has no object but still carries PLACE_SPAWNED from build(). Member 0 is freed
    // all the same, so the group check looks at live objects and not at the spawned flag.
    build(2, {0});
    objectMarkDead(list, objects[0]);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_FALSE(isActive(list, objects[0]));
}

TEST_F(GroupTest, KilledMemberIsNotHeld) {
    build(2, {0, 1});
    // OBJ_KILLED lifts the group hold: member 0 leaves although member 1 is alive, where a mark
    // alone would have been dropped.
    objects[0]->flags |= OBJ_KILLED | OBJ_MARKED;
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_FALSE(isActive(list, objects[0]));
    EXPECT_TRUE(isActive(list, objects[1]));
}

TEST_F(GroupTest, Queries) {
    build(4, {0, 2, 3});
    Object* const a = objects[0];
    // The count covers placements, so member 1 is included although it has no object. Looking up
    // index 1 gives null for that reason, while 4 and -1 give null because they lie outside 0 to
    // 3.
    EXPECT_EQ(modelAnimCount(a), 4);
    EXPECT_EQ(modelAnimByIndex(a, 2), objects[2]);
    EXPECT_EQ(modelAnimByIndex(a, 1), nullptr);
    EXPECT_EQ(modelAnimByIndex(a, 4), nullptr);
    EXPECT_EQ(modelAnimByIndex(a, -1), nullptr);
    EXPECT_EQ(modelAnimFind(objects[3]), 3);
    EXPECT_EQ(animListIndexOf(objects[2], img.base + groupList), 1);
    // A null object and a null list both give 0, as does an object outside the group further down;
    // modelAnimFind reports its miss as -1 instead.
    EXPECT_EQ(animListIndexOf(nullptr, img.base + groupList), 0);
    EXPECT_EQ(animListIndexOf(a, 0), 0);

    Object* out[3] = {};
    // Members other than a with a live object: 2 and 3; only the first `max` are written.
    EXPECT_EQ(objectGroupMembers(a, out, 1), 2);
    EXPECT_EQ(out[0], objects[2]);
    EXPECT_EQ(out[1], nullptr);

    // Spawned without a placement, so there is no group to reach from it, even though it shares
    // the members' def.
    Object* loner = spawn(img.at<ObjectDef>(def));
    EXPECT_EQ(modelAnimCount(loner), 0);
    EXPECT_EQ(modelAnimFind(loner), -1);
    EXPECT_EQ(animListIndexOf(loner, img.base + groupList), 0);
}

class CullTest : public objfix::ObjectTest {
  protected:
    // One type of the given cull distances and n placements of it, marked spawned, loaded.
    uint32_t def = 0;
    std::vector<uint32_t> placements;
    void placeLoaded(LevelImage& img, size_t n, int16_t cull, int16_t alt) {
        def = img.objectDef(0, "t_______");
        img.cullDistances(def, cull, alt);
        // Placements are added in case order, so index i picks both a case and its placement.
        for (size_t i = 0; i < n; ++i)
            placements.push_back(img.placement(def, 0, 0, 0, PLACE_SPAWNED | PLACE_NO_INIT));
        img.load();
    }
};

TEST_F(CullTest, DistanceLimitsByViewAndGlobalFlag) {
    struct Case {
        SVector pos;
        uint32_t flags;
        uint32_t flags2;
        bool culled;
    } cases[] = {
        {{1000, 0, 0}, 0, 0, false},  // exactly at the cull distance
        {{600, 800, 0}, 0, 0, false}, // 1000 along a diagonal
        {{0, 0, -1001}, 0, 0, true},
        {{1500, 0, 0}, OBJ_IN_VIEW, 0, false}, // the alternative distance, 2000, in view
        {{2000, 0, 0}, OBJ_IN_VIEW, 0, false},
        {{2001, 0, 0}, OBJ_IN_VIEW, 0, true},
        {{3999, 0, 0}, 0, OBJ2_GLOBAL_CULL, false},
        {{4001, 0, 0}, 0, OBJ2_GLOBAL_CULL, true},
        {{2001, 0, 0}, OBJ_IN_VIEW, OBJ2_GLOBAL_CULL, true}, // in view wins over the global distance
    };
    LevelImage img;
    placeLoaded(img, std::size(cases), 1000, 2000);
    // A camera away from the origin shows that distance is measured from the camera: the first
    // case stands at x = 1100 and is still exactly 1000 away.
    const SVector camera{100, -200, 50};
    std::vector<Object*> objs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Object* o = spawn(img.at<ObjectDef>(def), img.at<Placement>(placements[i]));
        // The additions are done in int, and the casts are needed because braces do not allow
        // narrowing to int16_t. The largest sum, 100 + 4001, fits easily.
        o->pos = SVector{int16_t(camera.x + cases[i].pos.x), int16_t(camera.y + cases[i].pos.y),
                         int16_t(camera.z + cases[i].pos.z)};
        o->flags |= cases[i].flags;
        o->flags2 |= cases[i].flags2;
        objs.push_back(o);
    }
    // One call judges the whole list. The limit is inclusive: 600 and 800 give 360,000 + 640,000 =
    // 1,000,000, which is 1000 squared, and the object stays, while 1001 is culled. The global
    // distance lies between 3999 and 4001.
    objectDistanceCull(gGameState, camera);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(!isActive(list, objs[i]), cases[i].culled) << "case " << i;
        // A culled placement loses its spawned flag so that it can spawn again.
        EXPECT_EQ(img.at<Placement>(placements[i])->flags() == 0, cases[i].culled) << "case " << i;
    }
}

// Far across the world: the distance is the true one, whatever its differences and squares come to.
// An object 60,000 along an axis, or 27,000 along each, from the camera is far beyond a cull distance
// of 4000: it goes back to the pool of 90 and its placement may spawn again when next seen; one just
// inside the limit far out on a diagonal stays.
TEST_F(CullTest, FarObjectsAreFreedWhereverTheyStand) {
    // A difference of 60,000 does not fit in 16 bits, and its square, 3,600,000,000, exceeds the
    // signed 32-bit maximum of 2,147,483,647. Three squares of 27,000 add up to 2,187,000,000,
    // which exceeds it too. Wrapped to a negative number, either sum would pass for a near object.
    // The last case gives 2400 and 3200, hence 16,000,000, exactly 4000 squared.
    struct Case {
        const char* name;
        SVector camera, pos;
        bool culled;
    } cases[] = {
        {"AlongX", {-30000, 1200, -300}, {30000, 1200, -300}, true},
        {"AlongYBackward", {700, 31000, 250}, {700, -29000, 250}, true},
        {"AlongZ", {-400, 900, -30500}, {-400, 900, 29500}, true},
        {"AlongEachAxis", {-13500, 13500, -13500}, {13500, -13500, 13500}, true},
        {"AlongEachAxisBackward", {13500, -13400, 13600}, {-13500, 13600, -13400}, true},
        {"JustInsideOnADiagonal", {-20000, 20000, 0}, {-17600, 23200, 0}, false}, // 4000 off
    };
    LevelImage img;
    placeLoaded(img, std::size(cases), 4000, 4000);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Object* o = spawn(img.at<ObjectDef>(def), img.at<Placement>(placements[i]));
        o->pos = cases[i].pos;
        // Read after the spawn, so the difference shows just what this one cull returned to the
        // pool.
        const int32_t freeBefore = pool->freeCount;
        objectDistanceCull(gGameState, cases[i].camera);
        EXPECT_EQ(!isActive(list, o), cases[i].culled) << cases[i].name;
        EXPECT_EQ(pool->freeCount, freeBefore + (cases[i].culled ? 1 : 0)) << cases[i].name;
        EXPECT_EQ((img.at<Placement>(placements[i])->flags() & PLACE_SPAWNED) == 0, cases[i].culled)
            << cases[i].name;
    }
}

TEST_F(CullTest, RemoveAtOnceMarksEverythingButChildren) {
    LevelImage img;
    const uint32_t def = img.objectDef(0, "t_______");
    img.cullDistances(def, 1000, 1000);
    // Owner and camera both stand at the origin, so distance cannot be the reason for the removal;
    // the placement flag alone causes it. The child has the same placement and is spared by
    // OBJ_CHILD.
    const uint32_t p = img.placement(def, 0, 0, 0, PLACE_REMOVE_AT_ONCE);
    img.load();
    Placement* placement = img.at<Placement>(p);
    Object* owner = spawn(img.at<ObjectDef>(def), placement);
    Object* child = spawn(img.at<ObjectDef>(def));
    child->placement = placement;
    child->flags |= OBJ_CHILD;
    objectDistanceCull(gGameState, SVector{0, 0, 0});
    EXPECT_FALSE(isActive(list, owner));
    EXPECT_TRUE(isActive(list, child));
}

class FreeTest : public objfix::ObjectTest {};

int gInitCalls = 0;
uint32_t gInitFlags = 0;
// Copies the flags at the moment of the call, so the test can check what the init handler saw and
// not what remains after the sweep.
void countingInit(Object* obj, GameState*) {
    ++gInitCalls;
    gInitFlags = obj->flags;
}

// Filled by the service hooks, which are lambdas without captures and so need state at namespace
// scope. gReleasedBy runs parallel to gReleased: the same index gives the effect and its owner.
std::vector<uint32_t> gStopped;
std::vector<void*> gReleased;
std::vector<const Object*> gReleasedBy;

TEST_F(FreeTest, CleanUpInitSoundsEffectsAndPlayerReferences) {
    static const ObjectScript rows[] = {{"clean___", nullptr, countingInit, nullptr, nullptr}, {}};
    objectScriptsInstall(rows);
    gInitCalls = 0;
    gStopped.clear();
    gReleased.clear();
    gReleasedBy.clear();
    gObjectServices.sfxStopVoice = [](uint32_t h) { gStopped.push_back(h); };
    gObjectServices.fxRelease = [](void* h, const Object* owner) {
        gReleased.push_back(h);
        gReleasedBy.push_back(owner);
    };

    LevelImage img;
    const uint32_t def = img.objectDef(0, "clean___", "clean___", DEF2_ANIM_SOUNDS);
    const uint32_t playerBlock = img.w.place(416);
    const uint32_t playerDef = img.objectDef(0, "vuz_____");
    img.w.pointer(playerDef + 28, playerBlock);
    img.load();
    // Binds the def to row 0 by hand, since no level resolve runs here to match the script name.
    img.at<ObjectDef>(def)->setScriptRow(0);
    Object* player = objectPoolTake(list);
    objectInit(player, img.at<ObjectDef>(playerDef));
    // The player's def points at playerBlock through byte 28, so objectInit makes the block the
    // player's typeData. The sweep finds the references to clear by way of the game state's
    // player.
    gGameState->player = player;

    Object* obj = spawn(img.at<ObjectDef>(def));
    uint8_t* block = img.at<uint8_t>(playerBlock);
    for (uint32_t field : kPlayerObjectFields)
        wr32(block + field, addr32(obj));
    // Holds the same address as the reference fields but is not in kPlayerObjectFields. It must
    // survive, which shows that the sweep clears listed fields and does not search the block for
    // matching values.
    wr32(block + kPlayerPrizeObjectField + 8, addr32(obj)); // not a reference field
    int fxA = 0, fxB = 0;
    obj->fx1 = &fxA;
    obj->fx2 = &fxB;
    // OBJ_CLEANUP_INIT makes the sweep run the init handler once more before the object goes.
    // OBJ_IN_CLEANUP is set during that call, so a handler can tell clean-up from a normal start.
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_MARKED;
    obj->flags2 |= OBJ2_LOOP_SOUND | OBJ2_KEY_SOUND | OBJ2_KEY_SOUND_B;
    obj->loopSound = 7;
    obj->keySoundHandle() = 9;

    objectSweepDead(list, kSweepMaskProcess);
    // The counter was reset before spawn(), so a total of one also shows that spawn() did not run
    // the handler.
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_NE(gInitFlags & OBJ_IN_CLEANUP, 0u);
    // Both key sound flags are set, but they share one handle: voice 9 is stopped once, after loop
    // voice 7.
    EXPECT_EQ(gStopped, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(obj->loopSound, 0u);
    EXPECT_EQ(obj->flags2 & (OBJ2_LOOP_SOUND | OBJ2_KEY_SOUND | OBJ2_KEY_SOUND_B), 0u);
    EXPECT_EQ(gReleased, (std::vector<void*>{&fxA, &fxB}));
    EXPECT_EQ(gReleasedBy, (std::vector<const Object*>{obj, obj}));
    EXPECT_EQ(obj->fx1, nullptr);
    for (uint32_t field : kPlayerObjectFields)
        EXPECT_EQ(rd32(block + field), 0u) << field;
    EXPECT_EQ(rd32(block + kPlayerPrizeObjectField + 8), addr32(obj));
}

} // namespace
