// The building path planner: the ground distance and bearing, the push out of a rectangle, the segment
// crossing test, and the search over tables of layouts (boxes given as their bounds with the corner
// margin already added).
#include "game/scripts/vuzzil/pathplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/casenames.h"

namespace {

struct Box {
    int16_t minX, maxX, minY, maxY;
};

std::vector<PathSite> sitesOf(const std::vector<Box>& boxes) {
    std::vector<PathSite> out;
    for (const Box& b : boxes)
        out.push_back(PathSite{true, BuildingBounds{b.minX, b.maxX, b.minY, b.maxY, 0, 300},
                               int16_t((b.minX + b.maxX) / 2), int16_t((b.minY + b.maxY) / 2)});
    return out;
}

std::array<int, 3> xyz(const PathPoint& p) {
    return {p.x, p.y, p.z};
}

// True when the segment passes through the open interior of the box (its edges do not count).
bool entersBox(const PathPoint& a, const PathPoint& b, const Box& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - (box.minX + 0.5), (box.maxX - 0.5) - a.x, a.y - (box.minY + 0.5), (box.maxY - 0.5) - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

TEST(PathDistance, IsTheEuclideanDistanceLessTheTruncationOfBothSquares) {
    // 300 and 400: 90000 / 4096 = 21.97 and 160000 / 4096 = 39.06 truncate to 21 and 39; the root of
    // 60 x 4096 is 495.7.
    EXPECT_EQ(pathDistance(0, 0, 300, 400), 495);
    EXPECT_EQ(pathDistance(0, 0, 4096, 0), 4096);
    EXPECT_EQ(pathDistance(10, 10, 10, 10), 0);
    // Far apart, the squares pass 32 bits and are still measured: 60000 x 60000 / 4096 = 878906.25
    // truncates, and the root of 878906 x 4096 is 59999.99.
    EXPECT_EQ(pathDistance(-30000, 0, 30000, 0), 59999);
}

TEST(PathAngle, RunsFrom0To4095) {
    EXPECT_EQ(pathAngle(0, 0, 100, 0), 0);
    EXPECT_EQ(pathAngle(0, 0, 0, 100), 1024);
    EXPECT_EQ(pathAngle(0, 0, -100, 0), 2048);
    EXPECT_EQ(pathAngle(0, 0, 0, -100), 3072);
}

struct PushCase {
    std::string name;
    int16_t x, y;
    int32_t moved;
    int16_t toX, toY;
};
class PathPush : public ::testing::TestWithParam<PushCase> {};

// The rectangle x -200..200, y -100..100.
TEST_P(PathPush, MovesToTheNearestEdgeOrCorner) {
    const PushCase& c = GetParam();
    int16_t x = c.x, y = c.y;
    EXPECT_EQ(pathPushOutOfRect(&x, &y, -200, 200, -100, 100), c.moved);
    EXPECT_EQ(x, c.toX);
    EXPECT_EQ(y, c.toY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathPush,
    ::testing::Values(PushCase{"Outside", 300, 0, 0, 300, 0},
                      // The gap to the top (50) is less than to the sides (200): y moves to the top edge.
                      PushCase{"NearTop", 0, 50, 1, 0, 100},
                      PushCase{"NearBottom", 10, -60, 1, 10, -100},
                      // Nearer a side (10) than the top or bottom (100): x moves.
                      PushCase{"NearRightSide", 190, 0, 1, 200, 0},
                      PushCase{"NearLeftSide", -195, 20, 1, -200, 20},
                      // Within 3 of two edges: the corner.
                      PushCase{"CornerSnap", 198, 98, 1, 200, 100},
                      // 3 from the side is not within the snap gap: only y moves (gap 2 < 3).
                      PushCase{"SideGapAtSnapLimit", 197, 98, 1, 197, 100},
                      // The edge counts as inside.
                      PushCase{"OnTheEdge", 200, 0, 1, 200, 0}),
    CaseName());

struct CrossCase {
    std::string name;
    std::array<int16_t, 2> a1, a2, b1, b2;
    bool cross;
};
class PathCross : public ::testing::TestWithParam<CrossCase> {};

TEST_P(PathCross, MeetsWithinBothBoxesWidenedByTheTolerance) {
    const CrossCase& c = GetParam();
    EXPECT_EQ(pathSegmentsCross(c.a1.data(), c.a2.data(), c.b1.data(), c.b2.data()), c.cross);
    EXPECT_EQ(pathSegmentsCross(c.b1.data(), c.b2.data(), c.a1.data(), c.a2.data()), c.cross);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathCross,
    ::testing::Values(
        CrossCase{"Diagonals", {0, 0}, {100, 100}, {0, 100}, {100, 0}, true},
        CrossCase{"Apart", {0, 0}, {100, 100}, {300, 0}, {400, 50}, false},
        // Parallel segments: only on one line and overlapping.
        CrossCase{"ParallelApart", {0, 0}, {100, 100}, {50, 0}, {150, 100}, false},
        CrossCase{"CollinearOverlapping", {0, 0}, {100, 100}, {50, 50}, {150, 150}, true},
        CrossCase{"CollinearDisjoint", {0, 0}, {100, 100}, {200, 200}, {300, 300}, false},
        CrossCase{"FlatSameLineInside", {0, 0}, {100, 0}, {20, 0}, {50, 0}, true},
        CrossCase{"FlatSameLineApart", {0, 0}, {100, 0}, {150, 0}, {200, 0}, false},
        CrossCase{"FlatOtherLine", {0, 0}, {100, 0}, {0, 5}, {100, 5}, false},
        // A flat segment and a vertical one past its end: crossing within 10 units, not at 10.
        CrossCase{"Within9PastTheEnd", {0, 0}, {100, 0}, {109, -50}, {109, 50}, true},
        CrossCase{"At10PastTheEnd", {0, 0}, {100, 0}, {110, -50}, {110, 50}, false},
        // A long, nearly flat segment crossing a short vertical one far from the origin: the products of
        // its slope pass 32 bits.
        CrossCase{"LongNearlyFlat", {-30000, -1}, {30000, 1}, {10000, -50}, {10000, 50}, true},
        CrossCase{"LongDiagonals", {-30000, -30000}, {30000, 30000}, {-30000, 30000}, {30000, -30000}, true}),
    CaseName());

// ---- The search -------------------------------------------------------------------------------------

TEST(FindPath, OpenFieldGoesStraightToTheGoalWithTheStartsHeight) {
    PathWorkspace ws;
    const PathPoint r = findPathSites({0, 0, 77}, {1000, 500, 0}, {}, ws);
    EXPECT_EQ(xyz(r), (std::array<int, 3>{1000, 500, 77}));
    // The start is expanded and opens the goal; the second pick is the goal.
    EXPECT_EQ(ws.expansions, 2);
    EXPECT_TRUE(ws.found);
}

TEST(FindPath, LeavesOutBuildingsAt2000OrMoreFromTheStart) {
    // A long box across the way whose placement stands 2500 from the start.
    std::vector<PathSite> sites = sitesOf({{400, 600, -5000, 5000}});
    sites[0].x = 500;
    sites[0].y = 2450;
    PathWorkspace ws;
    EXPECT_EQ(xyz(findPathSites({0, 0, 0}, {1000, 0, 0}, sites, ws)), (std::array<int, 3>{1000, 0, 0}));
    // The same box placed beside the start is walked round.
    sites[0].y = 0;
    EXPECT_NE(xyz(findPathSites({0, 0, 0}, {1000, 0, 0}, sites, ws)), (std::array<int, 3>{1000, 0, 0}));
}

TEST(FindPath, LeavesOutUnusableBuildings) {
    std::vector<PathSite> sites = sitesOf({{-300, 300, -100, 100}});
    sites[0].usable = false;
    PathWorkspace ws;
    EXPECT_EQ(xyz(findPathSites({0, -1000, 5}, {100, 1000, 0}, sites, ws)), (std::array<int, 3>{100, 1000, 5}));
}

TEST(FindPath, ABoxInTheWayIsPassedByItsNearerSideCorner) {
    // From (0, -1000) to (100, 1000) past x -300..300, y -100..100: the near face blocks the goal; the
    // corner (300, -100) scores 944 + 1115, the corner (-300, -100) 944 + 1169. From (300, -100) the far
    // corner (300, 100) follows (cost 1136 + 918), and from there the goal is in view: the route is start,
    // (300, -100), (300, 100), goal.
    PathWorkspace ws;
    const PathPoint r = findPathSites({0, -1000, 12}, {100, 1000, 0}, sitesOf({{-300, 300, -100, 100}}), ws);
    EXPECT_EQ(xyz(r), (std::array<int, 3>{300, -100, 12}));
    EXPECT_EQ(ws.expansions, 4);
}

TEST(FindPath, EqualScoresExpandTheEarlierNodeFirst) {
    // Straight across the middle of the box: both near corners score the same. Its corners are added as
    // (max, max), (min, max), (min, min), (max, min), so (-300, -100) comes first and the route goes left.
    PathWorkspace ws;
    const PathPoint r = findPathSites({0, -1000, 0}, {0, 1000, 0}, sitesOf({{-300, 300, -100, 100}}), ws);
    EXPECT_EQ(xyz(r), (std::array<int, 3>{-300, -100, 0}));
}

TEST(FindPath, AGoalInsideABuildingIsPushedToItsEdgeGrownBy8) {
    // The goal (0, 50) lies 50 below the top of y -100..100 and 200 from the sides: it moves to y 108.
    // Walking the planner's waypoints ends there.
    PathWorkspace ws;
    const std::vector<PathSite> sites = sitesOf({{-200, 200, -100, 100}});
    PathPoint at{0, -1000, 0};
    for (int i = 0; i < 10 && !(at.x == ws.goal.x && at.y == ws.goal.y && i > 0); ++i)
        at = findPathSites(at, {0, 50, 0}, sites, ws);
    EXPECT_EQ(ws.goal.x, 0);
    EXPECT_EQ(ws.goal.y, 108);
    EXPECT_EQ(xyz(at), (std::array<int, 3>{0, 108, 0}));
}

TEST(FindPath, AStartInsideABuildingIsPushedOutFirst) {
    PathWorkspace ws;
    findPathSites({150, 0, 0}, {0, 1000, 0}, sitesOf({{-200, 200, -100, 100}}), ws);
    // 50 from the right side, 100 from top and bottom: x moves to 200 + 8.
    EXPECT_EQ(ws.start.x, 208);
    EXPECT_EQ(ws.start.y, 0);
}

TEST(FindPath, AWalkerOnACornerGoesOnAlongTheEdge) {
    // Standing on the corner (250, -100), the start is pushed 8 below it; that corner is no waypoint and
    // does not bound the building seen from beside it, so the far corner up the edge is in view.
    PathWorkspace ws;
    const PathPoint r = findPathSites({250, -100, 0}, {0, 1200, 0}, sitesOf({{-250, 250, -100, 100}}), ws);
    EXPECT_EQ(ws.start.x, 250);
    EXPECT_EQ(ws.start.y, -108);
    EXPECT_EQ(xyz(r), (std::array<int, 3>{250, 100, 0}));
}

TEST(FindPath, AnEnclosedStartFindsNoRouteAndReturnsTheGoal) {
    // Four walls round the start: every corner and the goal lie behind one of them.
    const std::vector<Box> ring = {{-300, 300, 200, 300}, {-300, 300, -300, -200}, {-300, -200, -300, 300}, {200, 300, -300, 300}};
    PathWorkspace ws;
    const PathPoint r = findPathSites({0, 0, 9}, {0, 1500, 0}, sitesOf(ring), ws);
    EXPECT_FALSE(ws.found);
    EXPECT_EQ(xyz(r), (std::array<int, 3>{0, 1500, 9}));
}

// Layouts walked from start to goal by asking again at each waypoint, as the boss does.
struct LayoutCase {
    std::string name;
    PathPoint start, goal;
    std::vector<Box> boxes;
    int calls;           // the walk ends at the goal within this many calls
    bool firstIsPartial; // the first call stops at the expansion limit short of the goal
};
class PathLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PathLayout, TheWalkReachesTheGoalWithoutEnteringABuilding) {
    const LayoutCase& c = GetParam();
    const std::vector<PathSite> sites = sitesOf(c.boxes);
    PathWorkspace ws(sites.size());
    PathPoint at = c.start;
    int calls = 0;
    while (!(at.x == c.goal.x && at.y == c.goal.y) && calls < 20) {
        const PathPoint next = findPathSites(at, c.goal, sites, ws);
        if (calls == 0 && c.firstIsPartial) {
            EXPECT_EQ(ws.expansions, kPathExpansions);
            EXPECT_FALSE(next.x == c.goal.x && next.y == c.goal.y);
        }
        ++calls;
        for (const Box& b : c.boxes)
            EXPECT_FALSE(entersBox(at, next, b)) << "leg " << calls << " (" << at.x << ", " << at.y << ") to ("
                                                 << next.x << ", " << next.y << ")";
        EXPECT_EQ(next.z, at.z);
        at = next;
    }
    EXPECT_EQ(at.x, c.goal.x);
    EXPECT_EQ(at.y, c.goal.y);
    EXPECT_LE(calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PathLayout,
    ::testing::Values(
        LayoutCase{"OpenField", {-500, -500, 40}, {800, 900, 0}, {}, 1, false},
        // A row of three boxes across the way, 100 apart.
        LayoutCase{"WallOfBoxes",
                   {100, -1200, 0},
                   {0, 1200, 0},
                   {{-800, -350, -100, 100}, {-250, 250, -100, 100}, {350, 800, -100, 100}},
                   6,
                   false},
        // Three boxes round the goal, with gaps of 50 between the top one and the sides.
        LayoutCase{"BoxesAroundTheGoal",
                   {0, 1500, 0},
                   {0, 0, 0},
                   {{-700, -300, -400, 400}, {300, 700, -400, 400}, {-250, 250, 450, 750}},
                   8,
                   true},
        // Three staggered walls: the route has more corners than five expansions reach.
        LayoutCase{"ExpansionLimit",
                   {0, -1500, 0},
                   {0, 1500, 0},
                   {{-900, 300, -900, -700}, {-300, 900, -100, 100}, {-900, 300, 700, 900}},
                   10,
                   true}),
    CaseName());

} // namespace
