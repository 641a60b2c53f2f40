// The collision passes on small synthetic levels: who hears a contact, in which order and with which
// push; the strict pair pre-test; the tally; objects refiled by a collide operation; the terrain pass
// with its face and pass-through polygons.
#include <gtest/gtest.h>

#include "game/player/player.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "game/events/signal.h"
#include "game/objects/services.h"
#include "objects/collision_fixture.h"

namespace {

using collfix::Terrain;
using collfix::Transforms;
using collfix::Tri;
using objfix::ObjectTest;

struct Heard {
    CollisionRecord rec;
    SVector normal; // collisionNormal's answer, when it has one
    bool hasNormal;
};
std::vector<Heard> gHeard;
void hear(Object* obj, GameState* gs) {
    EXPECT_EQ(obj->collision, &gCollisionRecord);
    EXPECT_EQ(gCollisionRecord.self, obj);
    Heard h{gCollisionRecord, {}, false};
    h.hasNormal = collisionNormal(&gCollisionRecord, &h.normal, gs) != 0;
    gHeard.push_back(h);
}
// Hears the contact, then files the object elsewhere among the mutual buckets.
void hearAndRefile(Object* obj, GameState* gs) {
    hear(obj, gs);
    objectSetFlags(obj, OBJ_NO_BUCKET_4);
}

// Hears the contact, then kills the other party the way a kill does: its collide slot is cleared.
void hearAndClearTheOther(Object* obj, GameState* gs) {
    hear(obj, gs);
    gCollisionRecord.other->collide = nullptr;
}

std::vector<Addr32> gSignals;
void recordSignal(Object*, Addr32 stream, const void* query) {
    EXPECT_NE(query, nullptr) << "the terrain pass hands its query to the signal";
    gSignals.push_back(stream);
}

constexpr uint32_t kBucket16 = DEF_BUCKET_16;                               // 16
constexpr uint32_t kMutual12 = DEF_BUCKET_8 | DEF_BUCKET_4;                 // 12
constexpr uint32_t kMutual28 = DEF_BUCKET_16 | DEF_BUCKET_8 | DEF_BUCKET_4; // 28
constexpr uint32_t kSolid10 = DEF_BUCKET_8 | DEF_BUCKET_2;                  // 10
constexpr uint32_t kQuery4 = DEF_BUCKET_4;                                  // 4
constexpr uint32_t kTerrain9 = DEF_BUCKET_8 | DEF_BUCKET_1;                 // 9, odd

class CollisionPassTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        collisionMargin = 320;
        gHeard.clear();
        gSignals.clear();
        collisionSignalRun = recordSignal;
    }
    void TearDown() override {
        collisionSignalRun = signalRunStream;
        ObjectTest::TearDown();
    }
    // A type whose model (radius 100) has one sphere of radius 100 at its origin.
    uint32_t ballType(uint32_t flags, uint8_t number = 0) {
        CollisionSphereSpec sphere;
        sphere.number = number;
        sphere.radius = 100;
        return collfix::collidingType(img, flags, 100, {writeSphereSet(img.w, {sphere}), 0, 0});
    }
    Object* place(uint32_t def, Transforms& xf, SVector at, SVector before, ObjectOp collide = hear) {
        Object* obj = spawn(img.at<ObjectDef>(def));
        obj->collide = collide;
        xf.place(obj, at, before);
        return obj;
    }
    Object* place(uint32_t def, Transforms& xf, SVector at) { return place(def, xf, at, at); }
    // Gives the objects back to the pool, for the next case of a table.
    void remove(std::initializer_list<Object*> objects) {
        for (Object* o : objects) {
            objectMarkDead(list, o);
            objectSweepDead(list, 0);
        }
    }
    void load() {
        img.load();
        gGameState->levelHeader = img.header();
    }
    objfix::LevelImage img;
};

TEST_F(CollisionPassTest, ContactReachesTheOtherPartyFirstThenTheQueryingOneWithOppositePushes) {
    const uint32_t thing = ballType(kBucket16), hero = ballType(0);
    load();
    Transforms xa, xp;
    Object* a = place(thing, xa, {0, 0, 0});
    Object* player = place(hero, xp, {150, 0, 0});
    gGameState->player = player;
    collideObjectsWithPlayer(list);
    ASSERT_EQ(gHeard.size(), 2u) << "sphere pairs are tested once, from the object's side";
    const CollisionRecord& first = gHeard[0].rec;
    const CollisionRecord& second = gHeard[1].rec;
    EXPECT_EQ(first.self, player);
    EXPECT_EQ(first.other, a);
    EXPECT_EQ(second.self, a);
    EXPECT_EQ(second.other, player);
    for (const CollisionRecord* r : {&first, &second}) {
        EXPECT_EQ(r->thisKind, CONTACT_SPHERE);
        EXPECT_EQ(r->otherKind, CONTACT_SPHERE);
        EXPECT_EQ(r->push.y, 0);
        EXPECT_EQ(r->push.z, 0);
    }
    EXPECT_EQ(first.thisPrim, second.otherPrim);
    EXPECT_EQ(first.push.x, -second.push.x);
    // The object is pushed away from the player by about the overlap (200 - 150); the approximate
    // length errs short, so a little more.
    EXPECT_LE(second.push.x, -50);
    EXPECT_GE(second.push.x, -70);
}

TEST_F(CollisionPassTest, ContactWordsLieInTheReceivingObjectsHeadingFrame) {
    // The player presses on the object from +x. Turned by a quarter (heading 1024), the object's
    // forward (local -y) is world +x: the player then stands in front of it, and the push, along
    // world -x, runs along the object's length and not across it.
    struct Case {
        int16_t heading;
        int16_t offsetX, offsetY;
        bool pushedAcross; // the side word carries the push (negative: pressed from the right)
    } cases[] = {{0, 150, 0, true}, {1024, 0, -150, false}};
    const uint32_t thing = ballType(kBucket16), hero = ballType(0);
    load();
    for (const Case& c : cases) {
        gHeard.clear();
        Transforms xa, xp;
        Object* a = place(thing, xa, {0, 0, 0});
        a->rot.z = c.heading;
        Object* player = place(hero, xp, {150, 0, 0});
        gGameState->player = player;
        collideObjectsWithPlayer(list);
        ASSERT_EQ(gHeard.size(), 2u);
        const CollisionRecord& r = gHeard[1].rec;
        ASSERT_EQ(r.self, a);
        EXPECT_EQ(r.offset[0], c.offsetX) << "heading " << c.heading;
        EXPECT_EQ(r.offset[1], c.offsetY) << "heading " << c.heading;
        if (c.pushedAcross)
            EXPECT_EQ(r.side, r.push.x);
        else
            EXPECT_EQ(r.side, 0);
        EXPECT_LT(r.push.x, 0);
        // The depth: the push's approximate length (along one axis: 30/32 of it).
        EXPECT_EQ(r.measure, (-r.push.x * 30) >> 5) << "heading " << c.heading;
        // The player's own words, from its heading 0: the object lies to its left.
        const CollisionRecord& p = gHeard[0].rec;
        EXPECT_EQ(p.offset[0], -150);
        EXPECT_EQ(p.side, p.push.x);
        EXPECT_GT(p.side, 0);
        remove({a, player});
    }
}

TEST_F(CollisionPassTest, TheQueryingPartyIsAskedForItsCollideOnlyAfterTheOtherOnesRan) {
    struct Case {
        const char* what;
        ObjectOp playerCollide;
        size_t heard;
    } cases[] = {
        {"the player's collide leaves the object alone: both hear", hear, 2},
        {"the player's collide clears the object's: only the player hears", hearAndClearTheOther, 1},
    };
    const uint32_t thing = ballType(kBucket16), hero = ballType(0);
    load();
    for (const Case& c : cases) {
        gHeard.clear();
        Transforms xa, xp;
        Object* a = place(thing, xa, {0, 0, 0});
        Object* player = place(hero, xp, {150, 0, 0}, {150, 0, 0}, c.playerCollide);
        gGameState->player = player;
        collideObjectsWithPlayer(list);
        ASSERT_EQ(gHeard.size(), c.heard) << c.what;
        EXPECT_EQ(gHeard[0].rec.self, player) << c.what;
        remove({a, player});
    }
}

TEST_F(CollisionPassTest, PairPreTestIsStrictAndNeedsBothTransformLists) {
    struct Case {
        int16_t distance;
        bool transforms;
        int16_t tally;
        size_t heard;
    } cases[] = {
        {198, true, 0, 2}, // half-distance 99 < 50 + 50
        {200, true, 0, 0}, // 100 is not below 100
        {150, false, 0, 0},
        {150, true, 1, 0}, // the tally keeps everything off the player
    };
    const uint32_t thing = ballType(kBucket16), hero = ballType(0);
    load();
    for (const Case& c : cases) {
        gHeard.clear();
        Transforms xa, xp;
        Object* a = place(thing, xa, {0, 0, 0});
        Object* player = place(hero, xp, {c.distance, 0, 0});
        if (!c.transforms) player->prevSegmentXforms = nullptr;
        gGameState->player = player;
        gGameState->tallyMode = c.tally;
        collideObjectsWithPlayer(list);
        EXPECT_EQ(gHeard.size(), c.heard) << "distance " << c.distance << " tally " << c.tally;
        objectMarkDead(list, a);
        objectMarkDead(list, player);
        objectSweepDead(list, 0);
    }
}

TEST_F(CollisionPassTest, RefilingDuringACollideNeitherSkipsNorRevisitsObjects) {
    const uint32_t low = ballType(kMutual12), high = ballType(kMutual28);
    load();
    Transforms x1, x2, x3;
    Object* a = place(low, x1, {0, 0, 0}, {0, 0, 0}, hearAndRefile);
    Object* b = place(low, x2, {60, 0, 0}, {60, 0, 0}, hearAndRefile);
    Object* c = place(high, x3, {0, 60, 0}, {0, 60, 0}, hearAndRefile);
    collideObjectsWithPlayer(list);
    std::multiset<std::pair<Object*, Object*>> pairs;
    for (const Heard& h : gHeard)
        pairs.insert({std::min(h.rec.self, h.rec.other), std::max(h.rec.self, h.rec.other)});
    for (auto [p, q] : {std::pair{a, b}, std::pair{a, c}, std::pair{b, c}})
        EXPECT_EQ(pairs.count({std::min(p, q), std::max(p, q)}), 2u) << "each pair once, heard by both";
    EXPECT_EQ(gHeard.size(), 6u);
}

TEST_F(CollisionPassTest, SphereSinkingIntoAFaceOrABoxIsPushedOutAlongItsNormal) {
    const uint32_t faces = writeFaceMesh(img.w, {{{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}}});
    const uint32_t boxes = writeBoxList(img.w, {{coll::BOX_ACTIVE, {-200, -200, -100}, {200, 200, 0}}});
    CollisionSphereSpec sphere;
    sphere.radius = 50;
    const uint32_t ball = collfix::collidingType(img, kQuery4, 100, {writeSphereSet(img.w, {sphere}), 0, 0});
    struct Case {
        bool box;
        int16_t kind;
        uint32_t meshSide, querySide;
    } cases[] = {{false, CONTACT_FACE, CONTACT_SIDE_MESH_FACE, CONTACT_SIDE_QUERY_FACE},
                 {true, CONTACT_BOX, 0, 0}};
    const uint32_t plate = collfix::collidingType(img, kSolid10, 400, {0, faces, 0});
    const uint32_t crate = collfix::collidingType(img, kSolid10, 400, {0, 0, boxes});
    load();
    for (const Case& c : cases) {
        gHeard.clear();
        Transforms xs, xb;
        // The solid one sits at (1000, 0, 0); the ball sinks from 100 above its top to 30 below it.
        Object* solid = place(c.box ? crate : plate, xs, {1000, 0, 0});
        Object* b = place(ball, xb, {1100, 50, -30}, {1100, 50, 100});
        collideObjectsWithPlayer(list);
        ASSERT_EQ(gHeard.size(), 2u) << (c.box ? "box" : "face");
        const CollisionRecord& mesh = gHeard[0].rec;
        const CollisionRecord& query = gHeard[1].rec;
        EXPECT_EQ(mesh.self, solid);
        EXPECT_EQ(mesh.thisKind, c.kind);
        EXPECT_EQ(mesh.otherKind, CONTACT_SPHERE);
        EXPECT_EQ(mesh.sideBits, c.meshSide);
        EXPECT_EQ(query.self, b);
        EXPECT_EQ(query.thisKind, CONTACT_SPHERE);
        EXPECT_EQ(query.otherKind, c.kind);
        EXPECT_EQ(query.sideBits, c.querySide);
        // Set on the top face at z 0 plus the radius: 80 up for the ball, 80 down for the solid.
        EXPECT_EQ(query.push.z, 80);
        EXPECT_EQ(mesh.push.z, -80);
        EXPECT_EQ(query.push.x, 0);
        ASSERT_TRUE(gHeard[1].hasNormal);
        EXPECT_EQ(gHeard[1].normal.z, 4096);
        objectMarkDead(list, solid);
        objectMarkDead(list, b);
        objectSweepDead(list, 0);
    }
}

TEST_F(CollisionPassTest, TerrainPassReportsFaceContactsWithTheirPush) {
    Terrain t(img);
    const uint32_t leaf = t.leaf(collfix::floorSquare(-1000, -1000, 1000, 1000, 0), collfix::kBigSphere);
    t.finish(leaf);
    CollisionSphereSpec sphere;
    sphere.radius = 50;
    const uint32_t faller =
        collfix::collidingType(img, kTerrain9, 100, {writeSphereSet(img.w, {sphere}), 0, 0});
    const uint32_t hero = collfix::collidingType(img, 0, 100, {writeSphereSet(img.w, {sphere}), 0, 0});
    load();
    struct Case {
        bool player;
        int32_t mode; // the player's movement mode: 5 is held
        int16_t tally;
        size_t heard;
    } cases[] = {{false, 0, 0, 1}, {true, 0, 0, 1}, {true, PLAYER_MODE_HELD, 0, 0}, {true, 0, 1, 0}};
    for (const Case& c : cases) {
        gHeard.clear();
        Transforms xf;
        // Over the first triangle of the floor (y < x), sinking to 30 above it.
        Object* obj = place(c.player ? hero : faller, xf, {300, 100, 30}, {300, 100, 100});
        gGameState->player = c.player ? obj : nullptr;
        gGameState->tallyMode = c.tally;
        if (c.player) playerMovementMode(obj) = c.mode;
        collideObjectsWithTerrain(list, gGameState);
        ASSERT_EQ(gHeard.size(), c.heard)
            << "player " << c.player << " mode " << c.mode << " tally " << c.tally;
        if (c.heard) {
            const CollisionRecord& r = gHeard[0].rec;
            EXPECT_EQ(r.other, nullptr);
            EXPECT_EQ(r.thisKind, CONTACT_SPHERE);
            EXPECT_EQ(r.otherKind, CONTACT_TERRAIN);
            EXPECT_EQ(r.otherPrim, Terrain::polygonAt(img, leaf, 0));
            EXPECT_EQ(r.sideBits, CONTACT_SIDE_QUERY_FACE);
            EXPECT_EQ(r.push.z, 20);
            ASSERT_TRUE(gHeard[0].hasNormal);
            EXPECT_EQ(gHeard[0].normal.z, 4096);
        }
        objectMarkDead(list, obj);
        objectSweepDead(list, 0);
    }
}

TEST_F(CollisionPassTest, ANeverSolidPolygonDoesNotShieldTheFloorBehindIt) {
    // A never-solid sheet 10 above the floor, listed before it: the sphere sinking through both must
    // still meet the floor (the sheet does not move the sphere it lets through).
    Terrain t(img);
    std::vector<Tri> tris = {{{-1000, -1000, 10}, {1000, -1000, 10}, {0, 1000, 10}, TPOLY_NEVER_SOLID}};
    for (const Tri& f : collfix::floorSquare(-1000, -1000, 1000, 1000, 0))
        tris.push_back(f);
    const uint32_t leaf = t.leaf(tris, collfix::kBigSphere);
    t.finish(leaf);
    CollisionSphereSpec sphere;
    sphere.radius = 50;
    const uint32_t faller =
        collfix::collidingType(img, kTerrain9, 100, {writeSphereSet(img.w, {sphere}), 0, 0});
    load();
    Transforms xf;
    place(faller, xf, {300, 100, 30}, {300, 100, 100});
    collideObjectsWithTerrain(list, gGameState);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].rec.otherPrim, Terrain::polygonAt(img, leaf, 1));
    EXPECT_EQ(gHeard[0].rec.push.z, 20); // from 30 to one radius above the floor
}

TEST_F(CollisionPassTest, PassThroughSignalsSpareThePlayersKindsEightAndNine) {
    Terrain t(img);
    t.finish(t.leaf({{{-1000, -1000, 0}, {1000, -1000, 0}, {0, 1000, 0}, TPOLY_CROSSING, true}},
                    collfix::kBigSphere));
    CollisionSphereSpec sphere;
    sphere.radius = 50;
    std::vector<uint32_t> types;
    for (uint8_t kind : {8, 9, 1})
        for (uint32_t flags : {0u, kTerrain9}) {
            sphere.number = kind;
            types.push_back(collfix::collidingType(img, flags, 100, {writeSphereSet(img.w, {sphere}), 0, 0}));
        }
    load();
    struct Case {
        int type; // index into types: kind 8, 9, 1 by player (even) or other (odd)
        size_t signals;
    } cases[] = {{0, 0}, {2, 0}, {4, 1}, {1, 1}, {3, 1}};
    for (const Case& c : cases) {
        gSignals.clear();
        gHeard.clear();
        Transforms xf;
        Object* obj = place(types[c.type], xf, {0, 0, -20}, {0, 0, 40});
        const bool isPlayer = c.type % 2 == 0;
        gGameState->player = isPlayer ? obj : nullptr;
        collideObjectsWithTerrain(list, gGameState);
        EXPECT_EQ(gSignals.size(), c.signals) << "type " << c.type;
        EXPECT_TRUE(gHeard.empty()) << "a crossing polygon is not solid";
        objectMarkDead(list, obj);
        objectSweepDead(list, 0);
    }
}

TEST_F(CollisionPassTest, AQueryRunsAtMostTwoDistinctSignals) {
    Terrain t(img);
    std::vector<Tri> tris;
    for (int16_t z : {0, 5, 10})
        tris.push_back({{-1000, -1000, z}, {1000, -1000, z}, {0, 1000, z}, TPOLY_CROSSING, true});
    t.finish(t.leaf(tris, collfix::kBigSphere));
    load();
    CollisionQuery q{};
    q.current = QuerySphere{0, 0, -20, 50, 2500};
    q.previous = QuerySphere{0, 0, 60, 50, 2500};
    EXPECT_EQ(queryVsTerrain(&q, img.base + t.worldTree), 0);
    ASSERT_EQ(gSignals.size(), 2u);
    EXPECT_NE(gSignals[0], gSignals[1]);
}

TEST_F(CollisionPassTest, QueriesAskTheirOwnBucketsAndFollowThePushes) {
    const uint32_t listed = ballType(kQuery4), other = ballType(kBucket16);
    load();
    struct Case {
        uint32_t type;
        bool listedFinds, allFind;
    } cases[] = {{listed, true, false}, {other, false, true}};
    for (const Case& c : cases) {
        Transforms xf;
        Object* target = place(c.type, xf, {0, 0, 0});
        for (const bool all : {false, true}) {
            gHeard.clear();
            CollisionQuery q{};
            q.current = QuerySphere{120, 0, 0, 50, 2500};
            q.previous = q.current;
            q.collide = hear;
            Object asker{};
            q.owner = &asker;
            const int32_t hit =
                all ? queryVsObjects(&q, gGameState) : queryVsObjectsListed(&q, gGameState, 0);
            const bool expected = all ? c.allFind : c.listedFinds;
            EXPECT_EQ(hit, expected ? 1 : 0) << "all " << all;
            if (expected) {
                ASSERT_EQ(gHeard.size(), 1u) << "the query sphere has no record: only the asker hears";
                EXPECT_EQ(gHeard[0].rec.self, &asker);
                EXPECT_EQ(gHeard[0].rec.other, target);
                EXPECT_GE(q.current.x, 150) << "the query sphere moved out to the summed radii";
                EXPECT_EQ(q.current.x - 120, gHeard[0].rec.push.x);
            }
        }
        objectMarkDead(list, target);
        objectSweepDead(list, 0);
    }
}

TEST(SphereOverlapsBox, IsStrict) {
    const SVector lo{0, 0, 0}, hi{100, 100, 100};
    EXPECT_EQ(sphereOverlapsBox({150, 50, 50}, 51, lo, hi), 1);
    EXPECT_EQ(sphereOverlapsBox({150, 50, 50}, 50, lo, hi), 0);
    EXPECT_EQ(sphereOverlapsBox({50, 50, -20}, 20, lo, hi), 0);
}

} // namespace
