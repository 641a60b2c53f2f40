// The collision passes on small synthetic levels: who hears a contact, in which order and with which
// push; the strict pair pre-test; the tally; objects refiled by a collide operation; the terrain pass
// with its face and pass-through polygons.
#include <gtest/gtest.h>

#include "game/player/player.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "game/events/signal.h"
#include "game/objects/services.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/props.h"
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

// Objects drawn at a scale ------------------------------------------------------------------------------
// Each object is placed, turned and scaled, and its segment matrices are built as the frame builds them;
// the expected places are worked out from the drawing rule: a point p of a segment is drawn at
// position + turn x (scale x p), a sphere's radius at the largest scale.

struct Scale {
    int16_t x, y, z;
    double largest() const { return std::max({x, y, z}) / 4096.0; }
};
SVector rounded(double x, double y, double z) {
    return SVector{int16_t(std::lround(x)), int16_t(std::lround(y)), int16_t(std::lround(z))};
}

class DrawnCollisionTest : public CollisionPassTest {
  protected:
    Object* placeDrawn(uint32_t def, SVector at, int16_t heading, Scale scale, ObjectOp collide = hear) {
        Object* obj = spawn(img.at<ObjectDef>(def));
        obj->collide = collide;
        obj->pos = at;
        obj->rot.z = heading;
        obj->scale = SVector{scale.x, scale.y, scale.z};
        return obj;
    }
    static uint32_t sphereSet(objfix::LevelImage& image, Vec3i16 centre, uint16_t radius) {
        CollisionSphereSpec sphere;
        sphere.centre = centre;
        sphere.radius = radius;
        return writeSphereSet(image.w, {sphere});
    }
};

TEST_F(DrawnCollisionTest, ScaledSpheresMeetWhereTheyAreDrawnWhicheverComesFirstInTheList) {
    // A's sphere: radius 50 at (0, 0, 60) of its segment; B's: radius 100 at (0, 0, 100). A's centre is
    // set off B's drawn centre along a direction off the axes by the drawn radii's sum plus a gap.
    const uint32_t typeA =
        collfix::drawnType(img, kMutual12, 150, {sphereSet(img, {0, 0, 60}, 50), 0, 0}, "a_______");
    const uint32_t typeB =
        collfix::drawnType(img, kMutual12, 300, {sphereSet(img, {0, 0, 100}, 100), 0, 0}, "b_______");
    load();
    struct Case {
        Scale a, b;
        int16_t headingA, headingB;
    } cases[] = {
        {{4096, 4096, 4096}, {8192, 5120, 6144}, 300, 1400},  // B above 1, unequal
        {{4096, 4096, 4096}, {2048, 3072, 1536}, 2900, 700},  // B below 1, unequal
        {{5120, 7168, 4096}, {3072, 2048, 3584}, 3700, 2200}, // A above, B below
        {{3072, 2048, 2560}, {6144, 4096, 8192}, 1100, 3500}, // A below, B above
    };
    const double u[3] = {0.6, -0.48, 0.64}; // a unit direction off the axes
    for (const Case& c : cases)
        for (const int gap : {-30, 12})
            for (const bool bFirst : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "B " << c.b.x << "," << c.b.y << "," << c.b.z << " A " << c.a.x << ","
                             << c.a.y << "," << c.a.z << " gap " << gap << " B first " << bFirst);
                gHeard.clear();
                const double sum = 50 * c.a.largest() + 100 * c.b.largest(), l = sum + gap;
                const SVector posB{1000, -500, 200};
                const double cb[3] = {1000.0, -500.0, 200 + 100 * c.b.z / 4096.0};
                const SVector posA =
                    rounded(cb[0] + u[0] * l, cb[1] + u[1] * l, cb[2] + u[2] * l - 60 * c.a.z / 4096.0);
                Object *a = nullptr, *b = nullptr;
                if (bFirst) b = placeDrawn(typeB, posB, c.headingB, c.b);
                a = placeDrawn(typeA, posA, c.headingA, c.a);
                if (!bFirst) b = placeDrawn(typeB, posB, c.headingB, c.b);
                collfix::drawnMatrices(gGameState);
                collideObjectsWithPlayer(list);
                if (gap > 0) {
                    EXPECT_TRUE(gHeard.empty());
                } else {
                    ASSERT_EQ(gHeard.size(), 2u);
                    // The asker hears second; its push carries A away from B (or B from A) by the overlap
                    // as the approximate length L = k |d| measures it: d (sum - L) / L.
                    const CollisionRecord& asker = gHeard[1].rec;
                    const double sign = asker.self == a ? 1.0 : -1.0;
                    const double along =
                        sign * (asker.push.x * u[0] + asker.push.y * u[1] + asker.push.z * u[2]);
                    // L is measured in the frame the asked one's segment is drawn in: u turned by its
                    // heading.
                    const MatrixRecord& m = (asker.self == a ? b : a)->segmentXforms[0];
                    double v[3];
                    for (int col = 0; col < 3; ++col) {
                        const double n =
                            std::sqrt(double(m.m[0][col]) * m.m[0][col] + double(m.m[1][col]) * m.m[1][col] +
                                      double(m.m[2][col]) * m.m[2][col]);
                        v[col] =
                            std::fabs((m.m[0][col] * u[0] + m.m[1][col] * u[1] + m.m[2][col] * u[2]) / n);
                    }
                    std::sort(v, v + 3);
                    const double k = (30 * v[2] + 12 * v[1] + 9 * v[0]) / 32;
                    EXPECT_NEAR(along, (sum - k * l) / k, 2.5);
                    EXPECT_EQ(gHeard[0].rec.push.x, -asker.push.x);
                }
                remove({a, b});
            }
}

TEST_F(DrawnCollisionTest, ScaledFacesAndBoxesSetTheSphereOnTheirDrawnTop) {
    // A plate (a face at z 100) and a crate (a box up to z 100), turned and scaled; a ball, itself scaled,
    // sinks straight down from 100 above the drawn top to 20 below it, 30 and 40 off the solid's axis.
    // The face: one triangle about the axis whose sides stand 400 from it.
    const uint32_t faces = writeFaceMesh(img.w, {{{-693, -400, 100}, {693, -400, 100}, {0, 800, 100}}});
    const uint32_t boxes = writeBoxList(img.w, {{coll::BOX_ACTIVE, {-200, -200, -100}, {200, 200, 100}}});
    const uint32_t plate = collfix::drawnType(img, kSolid10, 500, {0, faces, 0}, "plate___");
    const uint32_t crate = collfix::drawnType(img, kSolid10, 500, {0, 0, boxes}, "crate___");
    const uint32_t ball =
        collfix::drawnType(img, kQuery4, 100, {sphereSet(img, {0, 0, 0}, 50), 0, 0}, "ball____");
    load();
    struct Case {
        Scale solid, ball;
        int16_t heading;
    } cases[] = {
        {{6144, 5120, 2048}, {4096, 4096, 4096}, 700},  // squashed in z: the top at 50
        {{3072, 2560, 7168}, {2048, 3072, 2560}, 3300}, // stretched in z, thin: the top at 175
        {{2048, 2560, 3072}, {5120, 4096, 6144}, 1900}, // all below 1
        {{6144, 8192, 5120}, {6144, 5120, 3072}, 2600}, // all above 1
    };
    for (const bool box : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (box ? "box" : "face") << " solid " << c.solid.x << ","
                                              << c.solid.y << "," << c.solid.z << " heading " << c.heading);
            gHeard.clear();
            const double top = 100 * c.solid.z / 4096.0, radius = 50 * c.ball.largest();
            Object* solid = placeDrawn(box ? crate : plate, {1000, 0, 0}, c.heading, c.solid);
            Object* b = placeDrawn(ball, rounded(1030, 40, top + 100), 0, c.ball);
            collfix::drawnMatrices(gGameState); // the ball stands 100 above the top in both lists
            b->pos = rounded(1030, 40, top - 20);
            collfix::drawnFrame(gGameState); // now: 20 below it, before: 100 above
            collideObjectsWithPlayer(list);
            ASSERT_EQ(gHeard.size(), 2u);
            const CollisionRecord& mesh = gHeard[0].rec;
            const CollisionRecord& query = gHeard[1].rec;
            EXPECT_EQ(mesh.self, solid);
            EXPECT_EQ(query.self, b);
            // Set one drawn radius above the drawn top.
            EXPECT_NEAR(query.push.z, top + radius - (top - 20), 2.0);
            EXPECT_NEAR(query.push.x, 0, 1);
            EXPECT_NEAR(query.push.y, 0, 1);
            EXPECT_EQ(mesh.push.z, -query.push.z);
            ASSERT_TRUE(gHeard[1].hasNormal);
            EXPECT_NEAR(gHeard[1].normal.z, 4096, 2);
            remove({solid, b});
        }
}

TEST_F(DrawnCollisionTest, AQueryMovesByExactlyThePushesItIsTold) {
    // A query sphere pressed down into a scaled, turned crate: it moves by the push it hears, no more,
    // and ends one radius above the crate's drawn top.
    const uint32_t boxes = writeBoxList(img.w, {{coll::BOX_ACTIVE, {-100, -100, -100}, {100, 100, 100}}});
    const uint32_t crate = collfix::drawnType(img, kBucket16, 400, {0, 0, boxes}, "crate___");
    load();
    struct Case {
        Scale s;
        int16_t heading;
    } cases[] = {{{6144, 5120, 3072}, 500}, {{3072, 2048, 7168}, 2300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.s.x << "," << c.s.y << "," << c.s.z);
        gHeard.clear();
        Object* target = placeDrawn(crate, {-300, 700, 50}, c.heading, c.s);
        collfix::drawnMatrices(gGameState);
        const double top = 50 + 100 * c.s.z / 4096.0;
        CollisionQuery q{};
        q.current = QuerySphere{-300 + 20, 700 - 10, int32_t(std::lround(top - 15)), 30, 900};
        q.previous = QuerySphere{-300 + 20, 700 - 10, int32_t(std::lround(top + 200)), 30, 900};
        q.collide = hear;
        Object asker{};
        q.owner = &asker;
        const QuerySphere start = q.current;
        EXPECT_EQ(queryVsObjects(&q, gGameState), 1);
        ASSERT_EQ(gHeard.size(), 1u);
        int32_t moved[3] = {0, 0, 0};
        for (const Heard& h : gHeard) {
            moved[0] += h.rec.push.x;
            moved[1] += h.rec.push.y;
            moved[2] += h.rec.push.z;
        }
        EXPECT_EQ(q.current.x - start.x, moved[0]);
        EXPECT_EQ(q.current.y - start.y, moved[1]);
        EXPECT_EQ(q.current.z - start.z, moved[2]);
        EXPECT_NEAR(q.current.z, top + 30, 2.0);
        remove({target});
    }
}

// Hears the contact, then gives way: moves its own collision faces by its push, as pushed objects do.
void hearAndGiveWay(Object* obj, GameState* gs) {
    hear(obj, gs);
    moveCollisionFaces(obj, gCollisionRecord.push, gs);
}

TEST_F(DrawnCollisionTest, AnObjectThatGivesWayCarriesTheQueryWithItsFaces) {
    // A query pressed into a scaled, turned crate that moves its collision faces by its own push: the
    // query is told its push, and the crate's move takes the query's place back with it, so the query
    // ends where it started while the crate's faces stand moved by the crate's push.
    const uint32_t boxes = writeBoxList(img.w, {{coll::BOX_ACTIVE, {-100, -100, -100}, {100, 100, 100}}});
    const uint32_t crate = collfix::drawnType(img, kBucket16, 400, {0, 0, boxes}, "crate___");
    const uint32_t querySphere = sphereSet(img, {0, 0, 0}, 30); // the query's own primitive
    load();
    Object* target = placeDrawn(crate, {-300, 700, 50}, 2300, {6144, 5120, 3072}, hearAndGiveWay);
    collfix::drawnMatrices(gGameState);
    const int32_t before[3] = {target->segmentXforms[0].t[0], target->segmentXforms[0].t[1],
                               target->segmentXforms[0].t[2]};
    const double top = 50 + 100 * 3072 / 4096.0;
    CollisionQuery q{};
    q.current = QuerySphere{-280, 690, int32_t(std::lround(top - 15)), 30, 900};
    q.previous = QuerySphere{-280, 690, int32_t(std::lround(top + 200)), 30, 900};
    q.collide = hear;
    q.sphere = collisionList(img.base + querySphere).array;
    Object asker{};
    q.owner = &asker;
    const QuerySphere start = q.current;
    EXPECT_EQ(queryVsObjects(&q, gGameState), 1);
    ASSERT_EQ(gHeard.size(), 2u);
    const SVector crateMove = gHeard[0].rec.push, queryPush = gHeard[1].rec.push;
    EXPECT_NEAR(queryPush.z, 45, 2); // to one radius above the drawn top
    EXPECT_EQ(crateMove.z, -queryPush.z);
    EXPECT_EQ(target->segmentXforms[0].t[2] - before[2], crateMove.z);
    EXPECT_EQ(q.current.x, start.x + queryPush.x + crateMove.x);
    EXPECT_EQ(q.current.y, start.y + queryPush.y + crateMove.y);
    EXPECT_EQ(q.current.z, start.z + queryPush.z + crateMove.z);
}

TEST_F(DrawnCollisionTest, ASegmentStretchedByItsAnimationIsMetWhereItIsDrawn) {
    // The hero's tail: segment 1 scaled by its animation's channels, with a sphere (radius 30 at
    // (0, 0, 40)); its child segment 2, 100 up it, with a sphere of radius 20 at its origin. An enemy ball
    // (radius 50) stands off the child's drawn sphere, sideways, by the summed drawn radii and a gap.
    const uint32_t heroDef = img.objectDef(0, "hero____");
    ModelSpec spec;
    spec.segments.resize(3);
    spec.segments[1].parent = 0;
    spec.segments[2].parent = 1;
    spec.radius = 300;
    const uint32_t model = placeModel(img.w, spec);
    const uint32_t tailSpheres = sphereSet(img, {0, 0, 40}, 30), tipSpheres = sphereSet(img, {0, 0, 0}, 20);
    writeModelCollision(img.w, model, {{}, {tailSpheres, 0, 0}, {tipSpheres, 0, 0}});
    struct Case {
        Scale tail;
        int16_t heading;
    } cases[] = {{{8192, 6144, 5120}, 500}, {{2048, 3072, 2560}, 2600}, {{6144, 2048, 7168}, 3900}};
    std::vector<uint32_t> anims;
    for (const Case& c : cases) {
        AnimationSpec a;
        a.masks = {0, CHAN_SCALE_X | CHAN_SCALE_Y | CHAN_SCALE_Z, 0};
        a.rest = {{}, {}, {{0, 0, 100, 0, 0, 0}}};
        a.channels = {c.tail.x, c.tail.y, c.tail.z};
        anims.push_back(placeAnimation(img.w, a));
    }
    setObjectDefModels(img.w, heroDef, {model}, anims);
    const uint32_t enemy = collfix::drawnType(img, kBucket16, 100, {sphereSet(img, {0, 0, 0}, 50), 0, 0});
    load();
    const Addr32 tip = collisionList(img.base + tipSpheres).array;
    const double u[3] = {0.48, 0.36, 0.8}; // sideways and up, away from the tail's own sphere
    for (size_t i = 0; i < std::size(cases); ++i)
        for (const int gap : {-15, 10}) {
            const Case& c = cases[i];
            SCOPED_TRACE(::testing::Message()
                         << "tail " << c.tail.x << "," << c.tail.y << "," << c.tail.z << " gap " << gap);
            gHeard.clear();
            Object* hero = placeDrawn(heroDef, {200, 300, 0}, c.heading, {4096, 4096, 4096});
            hero->anim = uint8_t(i);
            gGameState->player = hero;
            const double tipZ = 100 * c.tail.z / 4096.0, l = 50 + 20 * c.tail.largest() + gap;
            Object* e = placeDrawn(enemy, rounded(200 + u[0] * l, 300 + u[1] * l, tipZ + u[2] * l), 0,
                                   {4096, 4096, 4096});
            collfix::drawnMatrices(gGameState);
            collideObjectsWithPlayer(list);
            const bool tipHit = std::any_of(gHeard.begin(), gHeard.end(), [&](const Heard& h) {
                return h.rec.self == hero && h.rec.thisPrim == tip;
            });
            EXPECT_EQ(tipHit, gap < 0);
            remove({hero, e});
        }
}

// The sparkle is drawn at 1/4096 of its model until touched, and swells only when touched: it is felt
// at its model's size, in its own turned frame, wherever it is drawn and however small.
TEST_F(DrawnCollisionTest, TheSparkleIsFeltAtItsModelsSizeHoweverSmallItIsDrawn) {
    // The sparkle's sphere: radius 150 at (40, -30, 60) of its model; the other's: radius 50 at its origin.
    const uint32_t sparkleType =
        collfix::drawnType(img, kMutual12, 300, {sphereSet(img, {40, -30, 60}, 150), 0, 0}, "magic___");
    const uint32_t otherType =
        collfix::drawnType(img, kMutual12, 100, {sphereSet(img, {0, 0, 0}, 50), 0, 0}, "b_______");
    load();
    const double u[3] = {0.6, -0.48, 0.64}; // a unit direction off the axes
    for (const int16_t heading : {700, 2900})
        for (const int16_t drawn : {1, 137})
            for (const int gap : {-30, 12})
                for (const bool sparkleFirst : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "heading " << heading << " drawn at " << drawn
                                                      << " gap " << gap << " sparkle first " << sparkleFirst);
                    gHeard.clear();
                    const SVector at{-7000, 3000, -400};
                    // The model's sphere centre turned by the heading (z up, counter-clockwise).
                    const double a = heading * 2 * M_PI / 4096;
                    const double c[3] = {at.x + 40 * std::cos(a) + 30 * std::sin(a),
                                         at.y + 40 * std::sin(a) - 30 * std::cos(a), at.z + 60.0};
                    const double l = 150 + 50 + gap;
                    const SVector otherAt = rounded(c[0] + u[0] * l, c[1] + u[1] * l, c[2] + u[2] * l);
                    Object *sparkle = nullptr, *other = nullptr;
                    if (!sparkleFirst) other = placeDrawn(otherType, otherAt, 1100, {4096, 4096, 4096});
                    sparkle = placeDrawn(sparkleType, at, heading, {4096, 4096, 4096});
                    magicInit(sparkle, gGameState);
                    sparkle->scale = SVector{drawn, drawn, drawn};
                    if (sparkleFirst) other = placeDrawn(otherType, otherAt, 1100, {4096, 4096, 4096});
                    collfix::drawnMatrices(gGameState);
                    collideObjectsWithPlayer(list);
                    const bool felt = std::any_of(gHeard.begin(), gHeard.end(),
                                                  [&](const Heard& h) { return h.rec.self == sparkle; });
                    EXPECT_EQ(felt, gap < 0);
                    remove({sparkle, other});
                }
}

TEST(SphereOverlapsBox, IsStrict) {
    const SVector lo{0, 0, 0}, hi{100, 100, 100};
    EXPECT_EQ(sphereOverlapsBox({150, 50, 50}, 51, lo, hi), 1);
    EXPECT_EQ(sphereOverlapsBox({150, 50, 50}, 50, lo, hi), 0);
    EXPECT_EQ(sphereOverlapsBox({50, 50, -20}, 20, lo, hi), 0);
}

} // namespace
