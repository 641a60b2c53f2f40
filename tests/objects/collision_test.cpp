// Collision queries on small synthetic terrains: the margin of the tree walk, the edge tolerance, the
// near-wall and crossing polygons, the box and sphere helpers and the probe record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/events/signal.h"
#include "objects/collision_fixture.h"

namespace {

using collfix::Terrain;
using collfix::Tri;
using objfix::bucketOf;
using objfix::ObjectTest;

struct SignalCall {
    Object* owner;
    Addr32 stream;
    const void* query;
};
std::vector<SignalCall> gSignals;
void recordSignal(Object* owner, Addr32 stream, const void* query) {
    gSignals.push_back({owner, stream, query});
}

class CollisionQueryTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        collisionMargin = 320;
        gSignals.clear();
        collisionSignalRun = recordSignal;
    }
    void TearDown() override {
        collisionSignalRun = signalRunStream;
        ObjectTest::TearDown();
    }
    // Loads the image and makes its world the level's.
    Addr32 load(Terrain& t) {
        img.load();
        gGameState->levelHeader = img.header();
        return img.base + t.worldTree;
    }
    // A vertical segment at (x, y) from below z0 to above z1: mode 1 crosses an upward face.
    Addr32 upward(Addr32 world, int16_t x, int16_t y, int16_t z0, int16_t z1, Object* owner = nullptr,
                  SVector* hitPoint = nullptr) {
        SVector from{x, y, z0};
        const SVector to{x, y, z1};
        const Addr32 hit = terrainLineQuery(world, &from, &to, owner);
        if (hitPoint) *hitPoint = from;
        return hit;
    }
    objfix::LevelImage img;
};

void expectVector(const SVector& actual, const SVector& expected, int tolerance = 0) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

constexpr int16_t kPlaneX[3] = {4096, 0, 0};

TEST_F(CollisionQueryTest, SegmentWithinTheMarginOfAPlaneVisitsBothChildren) {
    // The floor lies in the back leaf (x < 0) but reaches across the plane x = 0 to x = 1000; the
    // front leaf is empty. Only a segment within 320 of the plane reaches the back leaf.
    Terrain t(img);
    const uint32_t back = t.leaf(collfix::floorSquare(-1000, -1000, 1000, 1000, 0), collfix::kBigSphere);
    const uint32_t front = t.leaf({}, collfix::kBigSphere);
    t.finish(t.node(kPlaneX, 0, front, back));
    const Addr32 world = load(t);
    struct Case {
        int16_t x;
        bool hit;
    } cases[] = {{-500, true}, {100, true}, {319, true}, {320, false}, {600, false}};
    for (const Case& c : cases)
        EXPECT_EQ(upward(world, c.x, 0, -100, 100) != 0, c.hit) << "x " << c.x;
}

TEST_F(CollisionQueryTest, HitsWithinEightUnitsOutsideAnEdge) {
    // One triangle with edges on x = 1000 (v1-v2) and y = -1000 (v0-v1).
    Terrain t(img);
    const uint32_t leaf =
        t.leaf({{{-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}}}, collfix::kBigSphere);
    t.finish(leaf);
    const Addr32 world = load(t);
    struct Case {
        int16_t x, y;
        bool hit;
    } cases[] = {{1000, 0, true}, {1008, 0, true}, {1009, 0, false}, {500, -1008, true}, {500, -1009, false}};
    for (const Case& c : cases) {
        SVector at;
        const Addr32 hit = upward(world, c.x, c.y, -100, 100, nullptr, &at);
        EXPECT_EQ(hit != 0, c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(hit, Terrain::polygonAt(img, leaf, 0));
            EXPECT_EQ(at.z, 0); // the start moves to the crossing
        }
    }
}

TEST_F(CollisionQueryTest, ReturnsTheCrossingNearestTheEndWhateverTheOrder) {
    Terrain t(img);
    std::vector<Tri> tris = collfix::floorSquare(-500, -500, 500, 500, 0);
    for (const Tri& high : collfix::floorSquare(-500, -500, 500, 500, 50))
        tris.push_back(high);
    t.finish(t.leaf(tris, collfix::kBigSphere));
    const Addr32 world = load(t);
    SVector at;
    ASSERT_NE(upward(world, 0, 0, -100, 100, nullptr, &at), 0u);
    EXPECT_EQ(at.z, 50);
}

TEST_F(CollisionQueryTest, ModeDecidesWhichSideACrossingComesFrom) {
    Terrain t(img);
    t.finish(t.leaf(collfix::floorSquare(-500, -500, 500, 500, 0), collfix::kBigSphere));
    const Addr32 world = load(t);
    struct Case {
        int32_t mode;
        int16_t from, to;
        bool hit;
    } cases[] = {{1, -100, 100, true},
                 {1, 100, -100, false},
                 {0, 100, -100, true},
                 {0, -100, 100, false},
                 {0, 0, -100, false} /* mode 0 needs the start at least 1 in front */};
    for (const Case& c : cases) {
        SVector from{0, 0, c.from};
        const SVector to{0, 0, c.to};
        EXPECT_EQ(terrainSegmentQuery(world, &from, &to, c.mode, nullptr, 0, 0) != 0, c.hit)
            << "mode " << c.mode << " " << c.from << "->" << c.to;
    }
}

TEST_F(CollisionQueryTest, FlagsAndMasksDecideSolidity) {
    struct Case {
        uint16_t flags;
        uint32_t skip, except;
        bool hit;
    } cases[] = {
        {0, 0, 0, true},
        {TPOLY_NEVER_SOLID, 0, 0, false},
        {TPOLY_EXCEPT_ONLY, 0, 0, false},
        {TPOLY_EXCEPT_ONLY, 0, 0x40, true},
        {0x10, 0x10, 0, false},
        {0x10, 0x10, 0x10, true},
    };
    for (const Case& c : cases) {
        objfix::LevelImage image;
        Terrain t(image);
        t.finish(t.leaf(collfix::floorSquare(-500, -500, 500, 500, 0, c.flags), collfix::kBigSphere));
        image.load();
        SVector from{0, 0, -100};
        const SVector to{0, 0, 100};
        EXPECT_EQ(terrainSegmentQuery(image.base + t.worldTree, &from, &to, 1, nullptr, c.skip, c.except) !=
                      0,
                  c.hit)
            << "flags " << c.flags << " skip " << c.skip << " except " << c.except;
    }
}

TEST_F(CollisionQueryTest, CrossingPolygonSignalsOwnersLessThanEightAboveIt) {
    Terrain t(img);
    t.finish(
        t.leaf({{{-500, -500, 0}, {500, -500, 0}, {0, 500, 0}, TPOLY_CROSSING, true}}, collfix::kBigSphere));
    const Addr32 world = load(t);
    Object owner{};
    struct Case {
        int16_t ownerZ;
        bool runs;
    } cases[] = {{-50, true}, {7, true}, {8, false}, {200, false}};
    for (const Case& c : cases) {
        gSignals.clear();
        owner.pos = SVector{0, 0, c.ownerZ};
        EXPECT_EQ(upward(world, 0, 0, -100, 100, &owner), 0u) << "a crossing polygon is never a hit";
        ASSERT_EQ(gSignals.size(), c.runs ? 1u : 0u) << "owner z " << c.ownerZ;
        if (c.runs) {
            EXPECT_EQ(gSignals[0].owner, &owner);
            EXPECT_EQ(gSignals[0].stream, img.base + t.signals[0] + coll::kSignalStream);
        }
    }
    gSignals.clear();
    EXPECT_EQ(upward(world, 0, 0, -100, 100, nullptr), 0u);
    EXPECT_TRUE(gSignals.empty()) << "no owner, no signal";
}

TEST_F(CollisionQueryTest, NearWallPolygonsAreRememberedInTheOwner) {
    struct Case {
        uint16_t flags;
        bool player;
        int16_t toZ; // the crossing is at z 0
        bool stored, hit;
    } cases[] = {
        {TPOLY_NEAR_WALL, true, 100, true, false},
        {TPOLY_NEAR_WALL | TPOLY_PLAYER_SOLID, true, 100, true, true},
        {TPOLY_NEAR_WALL | TPOLY_PLAYER_SOLID, true, 256, false, false},
        {TPOLY_NEAR_WALL | TPOLY_PLAYER_SOLID, false, 924, true, false},
    };
    for (const Case& c : cases) {
        objfix::LevelImage image;
        Terrain t(image);
        const uint32_t leaf =
            t.leaf(collfix::floorSquare(-500, -500, 500, 500, 0, c.flags), collfix::kBigSphere);
        t.finish(leaf);
        image.load();
        Object player{}, other{};
        gGameState->player = &player;
        Object* owner = c.player ? &player : &other;
        SVector from{10, 0, -100};
        const SVector to{10, 0, c.toZ};
        const Addr32 hit = terrainLineQuery(image.base + t.worldTree, &from, &to, owner);
        EXPECT_EQ(hit != 0, c.hit) << "flags " << c.flags << " to " << c.toZ;
        EXPECT_EQ(owner->nearPoly != 0, c.stored) << "flags " << c.flags << " to " << c.toZ;
        if (c.stored) {
            EXPECT_EQ(owner->nearPoint.z, 0);
            EXPECT_EQ(owner->nearPoint.x, 10);
        }
    }
}

TEST_F(CollisionQueryTest, ATreeThatLinksBackToItselfEndsTheWalks) {
    Terrain t(img);
    const uint32_t leaf = t.leaf(collfix::floorSquare(-500, -500, 500, 500, 0), collfix::kBigSphere);
    const uint32_t root = t.node(kPlaneX, 0, 0, leaf);
    img.w.pointer(root + world::kNodeFront, root);
    t.finish(root);
    const Addr32 world = load(t);
    EXPECT_NE(upward(world, -100, 0, -100, 100), 0u);
    CollisionQuery q{};
    q.current = QuerySphere{-100, 0, 30, 50, 2500};
    q.previous = QuerySphere{-100, 0, 100, 50, 2500};
    EXPECT_EQ(queryVsTerrain(&q, world), 1);
    EXPECT_STREQ(worldTreeValidate(world, img.base, img.w.size()), "tree nodes form a loop");
}

TEST_F(CollisionQueryTest, ValidationRejectsACollisionNormalOutsideTheImage) {
    Terrain t(img);
    const uint32_t leaf = t.leaf(collfix::floorSquare(-500, -500, 500, 500, 0), collfix::kBigSphere);
    t.finish(leaf);
    const uint32_t polygons = rd32(img.w.image().data() + leaf + world::kLeafPolygons);
    img.w.putI16(polygons + world::kPolyCollision + 4, -30000); // an edge normal far past the table
    const Addr32 world = load(t);
    EXPECT_STREQ(worldTreeValidate(world, img.base, img.w.size()), "polygon normal outside the image");
}

TEST(SegmentVsBox, CrossingsAreSortedNearFirst) {
    const AxisBox box{{-10, -10, -10}, {10, 10, 10}};
    struct Case {
        SVector from, to;
        int32_t count;
        SVector nearPoint, nearNormal, farPoint;
    } cases[] = {
        {{-100, 5, 5}, {100, 5, 5}, 2, {-10, 5, 5}, {-4096, 0, 0}, {10, 5, 5}},
        {{5, 100, 0}, {5, -100, 0}, 2, {5, 10, 0}, {0, 4096, 0}, {5, -10, 0}},
        {{0, 0, 0}, {0, 0, 100}, 1, {0, 0, 10}, {0, 0, 4096}, {}}, // from inside: the exit only
        {{-100, 50, 0}, {100, 50, 0}, 0, {}, {}, {}},
        {{0, 0, 50}, {0, 0, 50}, 0, {}, {}, {}}, // no motion: no crossing
        // Through the corner: the x and y slabs meet at the same fraction; the first stays near.
        {{-20, -20, 0}, {20, 20, 0}, 2, {-10, -10, 0}, {-4096, 0, 0}, {10, 10, 0}},
    };
    for (const Case& c : cases) {
        SVector np{}, nn{}, fp{}, fn{};
        ASSERT_EQ(segmentVsBox(&np, &nn, &fp, &fn, c.to, c.from, box), c.count);
        // Points come from a 12-bit fraction of the segment, truncated: up to a unit short.
        if (c.count >= 1) {
            expectVector(np, c.nearPoint, 1);
            expectVector(nn, c.nearNormal);
        }
        if (c.count == 2) expectVector(fp, c.farPoint, 1);
    }
}

TEST(ClosestPointOnSegment, ClampsToTheEndsAndHandlesAZeroLength) {
    const SVector a{0, 0, 0}, b{100, 0, 0};
    struct Case {
        SVector a, b, p;
        int16_t x;
    } cases[] = {
        {a, b, {50, 30, 0}, 50}, {a, b, {-40, 0, 0}, 0}, {a, b, {400, 9, 9}, 100}, {b, b, {0, 0, 0}, 100}};
    for (const Case& c : cases) {
        SVector out;
        closestPointOnSegment(&out, c.a, c.b, c.p);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, 0);
    }
}

TEST(SpherePush, FromAPointClearsItAlongTheCentreDifference) {
    PushSphere s{0, 0, 0, 100};
    SVector n;
    ASSERT_EQ(spherePushFromPoint(&s, SVector{0, 0, -50}, &n), 1);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_GT(n.z, 0);
    EXPECT_EQ(s.x, 0);
    // The approximate length never exceeds the true one, so the sphere clears the point.
    EXPECT_GE(s.z + 50, 100);
    EXPECT_LE(s.z + 50, 112);

    PushSphere far{0, 0, 0, 100};
    EXPECT_EQ(spherePushFromPoint(&far, SVector{0, 100, 0}, &n), 0) << "touching is not inside";
    PushSphere same{5, 5, 5, 100};
    EXPECT_EQ(spherePushFromPoint(&same, SVector{5, 5, 5}, &n), 0) << "coincident centres: no displacement";
    EXPECT_EQ(same.x, 5);
}

TEST(SpherePush, FromABoxLeavesThroughTheEntryOrAlongTheLargestMotion) {
    const AxisBox box{{0, 0, 0}, {100, 100, 100}};
    struct Case {
        SVector prev;
        PushSphere centre;
        int32_t moved;
        SVector normal;
        int32_t x, y, z;
    } cases[] = {
        {{-50, 50, 50}, {10, 50, 50, 20}, 1, {-4096, 0, 0}, -20, 50, 50}, // entered through x = 0
        {{50, 50, 200}, {50, 50, 90, 20}, 1, {0, 0, 4096}, 50, 50, 120},  // entered through the top
        {{40, 50, 50}, {60, 50, 50, 20}, 1, {-4096, 0, 0}, -20, 50, 50},  // inside all along, moving +x
        {{50, 60, 50}, {50, 55, 50, 20}, 1, {0, 4096, 0}, 50, 120, 50},   // inside, moving -y
        {{-50, 50, 50}, {-30, 50, 50, 20}, 0, {}, -30, 50, 50},           // outside the box
    };
    for (const Case& c : cases) {
        PushSphere s = c.centre;
        SVector n{};
        ASSERT_EQ(spherePushFromBox(box, &s, c.prev, &n), c.moved);
        EXPECT_NEAR(s.x, c.x, 1); // through a crossing point: see CrossingsAreSortedNearFirst
        EXPECT_NEAR(s.y, c.y, 1);
        EXPECT_NEAR(s.z, c.z, 1);
        if (c.moved) expectVector(n, c.normal);
    }
}

TEST(SegmentPlaneIntersect, NeedsAFractionWithinTheSegmentAndSomeMotionAcrossThePlane) {
    const SVector up{0, 0, 4096};
    SVector out;
    EXPECT_EQ(segmentPlaneIntersect(&out, SVector{3, 4, -10}, SVector{3, 4, 30}, up, 0), 1);
    expectVector(out, SVector{3, 4, 0});
    EXPECT_EQ(segmentPlaneIntersect(&out, SVector{0, 0, 10}, SVector{0, 0, 30}, up, 0), 0);
    EXPECT_EQ(segmentPlaneIntersect(&out, SVector{0, 0, 10}, SVector{50, 0, 10}, up, 0), 0) << "parallel";
}

TEST_F(CollisionQueryTest, ProbeFindsTheTerrainThenObjectBoxesOfItsBuckets) {
    Terrain t(img);
    t.finish(t.leaf(collfix::floorSquare(-2000, -2000, 2000, 2000, 0), collfix::kBigSphere));
    const uint32_t boxes = writeBoxList(img.w, {{coll::BOX_ACTIVE, {-50, -50, -50}, {50, 50, 50}}});
    // Bucket 8 + 4 = 12: among the buckets with bits 8 and 4, not among BucketListSolid.
    const uint32_t def = collfix::collidingType(img, DEF_BUCKET_8 | DEF_BUCKET_4, 200, {0, 0, boxes});
    load(t);
    Object* crate = spawn(img.at<ObjectDef>(def));
    ASSERT_EQ(bucketOf(list, crate), 12);
    collfix::Transforms xf;
    xf.place(crate, SVector{500, 0, 100}, SVector{500, 0, 100});

    struct Case {
        uint32_t flags;
        int32_t state;
        int16_t contactZ;
    } cases[] = {
        {PROBE_TERRAIN, CONTACT_TERRAIN, 0},
        {PROBE_TERRAIN | PROBE_BY_TABLE | PROBE_SOLID_BUCKETS, CONTACT_BOX, 50},
        {PROBE_TERRAIN | PROBE_SOLID_BUCKETS, CONTACT_TERRAIN, 0}, // BucketListSolid has no 12
    };
    for (const Case& c : cases) {
        // Up through the floor (the terrain hit moves the start to z 0), then into the crate's box.
        SVector from{500, 0, -200}, to{500, 0, 400};
        CollisionProbe probe{};
        probe.from = &from;
        probe.to = &to;
        probe.flags = c.flags;
        collisionProbe(&probe, gGameState);
        EXPECT_EQ(probe.state, c.state) << "flags " << c.flags;
        if (c.state == CONTACT_BOX) {
            EXPECT_EQ(probe.hitObject, crate);
            EXPECT_EQ(probe.contact.z, c.contactZ) << "the box's lower face: 100 - 50";
            EXPECT_EQ(probe.normal.z, -4096);
        } else {
            EXPECT_EQ(probe.hitObject, nullptr);
            EXPECT_EQ(probe.normal.z, 4096);
        }
    }
}

TEST_F(CollisionQueryTest, ProbeMeetsAScaledTurnedColumnAtItsDrawnTop) {
    // A column 100 wide and 400 tall (a box, or its top as two faces), turned and scaled: its drawn top
    // stands at 400 x the z scale, its drawn sides at 50 x the x and y scales. A probe runs straight
    // down at some distance from its axis, in a direction off the axes.
    const uint32_t boxes = writeBoxList(img.w, {{coll::BOX_ACTIVE, {-50, -50, 0}, {50, 50, 400}}});
    const uint32_t faces = writeFaceMesh(img.w, {{{-50, -50, 400}, {50, -50, 400}, {50, 50, 400}},
                                                 {{-50, -50, 400}, {50, 50, 400}, {-50, 50, 400}}});
    const uint32_t kinds[2] = {collfix::drawnType(img, DEF_BUCKET_16, 500, {0, 0, boxes}, "colbox__"),
                               collfix::drawnType(img, DEF_BUCKET_16, 500, {0, faces, 0}, "colface_")};
    img.load();
    gGameState->levelHeader = img.header();
    struct Case {
        int16_t sx, sy, sz;
        int16_t heading;
        double offAxis;  // the probe's distance from the column's axis
        double from, to; // the probe's heights
        bool hits;       // at the drawn top
    } cases[] = {
        // Squashed to half its height, widened: the drawn half-widths 75 and 87.5, the top at 200.
        {6144, 7168, 2048, 700, 72, 300, 100, true},  // beside the model, within the drawn column
        {6144, 7168, 2048, 700, 20, 450, 250, false}, // through the model's top, above the drawn one
        // Stretched to 1.5 times its height, thinned: the drawn half-widths 18.75 and 25, the top at 600
        // (a face is met up to 8 beyond its edges).
        {1536, 2048, 6144, 2900, 12, 700, 500, true},
        {1536, 2048, 6144, 2900, 45, 700, 500, false}, // within the model, beside the drawn column
        {1536, 2048, 6144, 2900, 12, 420, 300, false}, // through the model's top, below the drawn one
    };
    const double dir[2] = {0.8, -0.6};
    for (int k = 0; k < 2; ++k)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << (k == 0 ? "box" : "faces") << " scale " << c.sx << "," << c.sy << "," << c.sz
                         << " off " << c.offAxis << " from " << c.from);
            Object* column = spawn(img.at<ObjectDef>(kinds[k]));
            column->pos = SVector{-700, 1200, 100};
            column->rot.z = c.heading;
            column->scale = SVector{c.sx, c.sy, c.sz};
            collfix::drawnMatrices(gGameState);
            const int16_t x = int16_t(std::lround(-700 + dir[0] * c.offAxis));
            const int16_t y = int16_t(std::lround(1200 + dir[1] * c.offAxis));
            SVector from{x, y, int16_t(100 + c.from)}, to{x, y, int16_t(100 + c.to)};
            CollisionProbe probe{};
            probe.from = &from;
            probe.to = &to;
            probe.flags = PROBE_ALL_BUCKETS | PROBE_FRONT_CROSSINGS;
            collisionProbe(&probe, gGameState);
            if (c.hits) {
                EXPECT_EQ(probe.state, k == 0 ? CONTACT_BOX : CONTACT_FACE);
                EXPECT_EQ(probe.hitObject, column);
                expectVector(probe.contact, {x, y, int16_t(std::lround(100 + 400 * c.sz / 4096.0))}, 1);
                expectVector(probe.normal, {0, 0, 4096}, 2);
            } else {
                EXPECT_EQ(probe.state, CONTACT_NONE);
            }
            objectMarkDead(list, column);
            objectSweepDead(list, 0);
        }
}

TEST_F(CollisionQueryTest, WorldToSegmentUndoesTheScaledSegmentTransform) {
    // A world point carried into a scaled, turned segment's space lands on the model point that the
    // segment draws there.
    const uint32_t def = collfix::drawnType(img, DEF_BUCKET_16, 100, {});
    img.load();
    struct Case {
        int16_t sx, sy, sz, heading;
    } cases[] = {{8192, 3072, 5120, 600}, {2048, 2560, 1536, 3100}, {4096, 4096, 4096, 1700}};
    const int32_t points[][3] = {{100, -40, 70}, {-250, 180, -30}, {0, 0, 0}};
    for (const Case& c : cases) {
        Object* obj = spawn(img.at<ObjectDef>(def));
        obj->pos = SVector{-900, 400, 250};
        obj->rot.z = c.heading;
        obj->scale = SVector{c.sx, c.sy, c.sz};
        collfix::drawnMatrices(gGameState);
        for (const auto& p : points) {
            int32_t world[3], back[3];
            segmentToWorld(&obj->segmentXforms[0], p, world);
            worldToSegment(&obj->segmentXforms[0], world, back);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(back[k], p[k], 2)
                    << "scale " << c.sx << "," << c.sy << "," << c.sz << " axis " << k;
        }
        objectMarkDead(list, obj);
        objectSweepDead(list, 0);
    }
}

} // namespace
