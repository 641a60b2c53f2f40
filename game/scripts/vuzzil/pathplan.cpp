/*
 * Turns building footprints into a small graph of corners and searches it for the next point to
 * walk to. findPath fills ws.sites from the placements and passes them to findPathSites, which
 * builds the nodes and then repeats pick, mark, cull and relax until the goal is picked, no open
 * node is left or the expansion limit is reached. The graph lives in the caller's PathWorkspace
 * and is rebuilt on each search, so one workspace serves one search at a time. Node 0 is the start
 * and the last node is the goal; nodes name each other by index.
 */
#include "game/scripts/vuzzil/pathplan.h"

#include <algorithm>

#include "game/core/diag.h"
#include "game/core/maths.h"
#include "game/scripts/vuzzil/building.h"

namespace {

// pickOpen takes a node only when its score is below this, so it is also the upper limit of a
// usable score.
constexpr int32_t kBestStart = 0x40000000;
constexpr int64_t kFlatSlope = 0x40000000; // the inverse slope of a segment that runs along x

// Adds a node at the end of the array; returns its index.
int32_t addNode(PathWorkspace& ws, int16_t x, int16_t y, int32_t obstacle, uint8_t state, int32_t remaining) {
    // The zeroed mark is neither of the PathMark values. The start keeps it, because
    // markCandidates writes marks on corners and the goal alone, and so the start is not relaxed
    // again.
    PathNode n{};
    n.x = x;
    n.y = y;
    n.index = int32_t(ws.nodes.size());
    n.obstacle = obstacle;
    n.state = state;
    n.parent = 0;
    n.cost = 0;
    n.remaining = remaining;
    ws.nodes.push_back(n);
    return n.index;
}

// Nodes are laid out as start, four corners for each building taken in, goal. The start must come
// first, because index 0 ends the walk back in findPathSites.
void buildGraph(PathWorkspace& ws, const PathPoint& from, const PathPoint& to, std::span<const PathSite> sites) {
    ws.nodes.clear();
    ws.obstacles.clear();
    PathPoint start = from, goal = to;
    addNode(ws, start.x, start.y, -1, PATH_OPEN, pathDistance(start.x, start.y, goal.x, goal.y));
    bool startPushed = false, goalPushed = false;
    for (const PathSite& site : sites) {
        if (!site.usable) continue;
        // Range is measured from the unpushed start to the building's position, not to its nearest
        // wall. A building exactly 2000 units away gives 4000000 and is still taken in.
        const int64_t dx = int64_t(from.x) - site.x, dy = int64_t(from.y) - site.y;
        if (dx * dx + dy * dy >= kPathRangeSquared) continue;
        const BuildingBounds& b = site.bounds;
        bool movedStart = false;
        // Start and goal are each pushed at most once, by the first building in range that holds
        // them. The rectangle is 8 larger than the corner rectangle, so a pushed point ends
        // outside the corners.
        if (!startPushed || !goalPushed) {
            const int32_t minX = b.minX - kPathPushGrowth, maxX = b.maxX + kPathPushGrowth;
            const int32_t minY = b.minY - kPathPushGrowth, maxY = b.maxY + kPathPushGrowth;
            if (!goalPushed) goalPushed = pathPushOutOfRect(&goal.x, &goal.y, minX, maxX, minY, maxY) != 0;
            if (!startPushed && pathPushOutOfRect(&start.x, &start.y, minX, maxX, minY, maxY) != 0) {
                startPushed = movedStart = true;
                // Node 0 was added with the old position, so it has to follow the push.
                ws.nodes[0].x = start.x;
                ws.nodes[0].y = start.y;
            }
        }
        PathObstacle o{};
        // Taken before the corners are added: they follow in one run from here, which
        // neighbourCorner relies on.
        o.firstCorner = int32_t(ws.nodes.size());
        const int32_t number = int32_t(ws.obstacles.size());
        // The corners go round the rectangle, so indices that differ by one share a wall and
        // indices that differ by two are diagonal.
        const int16_t corners[4][2] = {{b.maxX, b.maxY}, {b.minX, b.maxY}, {b.minX, b.minY}, {b.maxX, b.minY}};
        for (const auto& c : corners) {
            // The corner the start was pushed away from (the walker stands on it) is no waypoint: it is
            // closed from the outset. It stays a corner of the obstacle, so that the silhouettes and the
            // previous/next steps see the whole building.
            const bool stoodOn = movedStart && std::abs(c[0] - start.x) <= kPathPushGrowth &&
                                 std::abs(c[1] - start.y) <= kPathPushGrowth;
            // A start snapped to a corner lies 8 past it on both axes: corner 500, 300 and start
            // 508, 308 give 8 and 8, just within the test above. A closed node is skipped by both
            // pickOpen and relax.
            const int32_t k = addNode(ws, c[0], c[1], number, stoodOn ? PATH_CLOSED : PATH_UNVISITED,
                                      pathDistance(c[0], c[1], goal.x, goal.y));
            ws.nodes[size_t(k)].stoodOn = stoodOn;
            ++o.cornerCount;
        }
        ws.obstacles.push_back(o);
    }
    ws.goalIndex = addNode(ws, goal.x, goal.y, -1, PATH_UNVISITED, 0);
    // The corner distances may have been measured before the goal moved, so they are taken again
    // from its final place.
    if (goalPushed)
        for (PathNode& n : ws.nodes)
            n.remaining = pathDistance(n.x, n.y, goal.x, goal.y);
    ws.start = start;
    ws.goal = goal;
}

// Returns the open node with the least cost plus remaining distance; on a tie the lower index
// wins. Null means that no open node is left.
PathNode* pickOpen(PathWorkspace& ws) {
    PathNode* best = nullptr;
    int64_t bestScore = kBestStart;
    for (PathNode& n : ws.nodes) {
        if (n.state != PATH_OPEN) continue;
        const int64_t score = int64_t(n.cost) + n.remaining;
        if (score < bestScore) {
            bestScore = score;
            best = &n;
        }
    }
    return best;
}

// The previous / next corner of a node's obstacle, wrapping within the corners it owns.
PathNode* neighbourCorner(PathWorkspace& ws, const PathNode& n, int32_t step) {
    if (n.obstacle < 0) {
        diagPrintf("Should never get here !\n");
        return nullptr;
    }
    const PathObstacle& o = ws.obstacles[size_t(n.obstacle)];
    // Adding the corner count keeps the dividend from going negative: corner 0 with step -1 gives
    // (0 - 1 + 4) % 4 = 3.
    const int32_t k = (n.index - o.firstCorner + step + o.cornerCount) % o.cornerCount;
    return &ws.nodes[size_t(o.firstCorner + k)];
}

// Keeps the corner with the least (sign -1) or greatest (sign 1) angle; on equal angles the nearer,
// on equal distances the first.
bool better(const PathNode& c, const PathNode* best, int32_t sign) {
    if (best == nullptr) return true;
    // The sign turns one test into both: with sign -1, angle 100 against a best of 300 gives 200,
    // above 0, and replaces it.
    if (c.angle != best->angle) return sign * (c.angle - best->angle) > 0;
    return c.distance < best->distance;
}

// Works in two passes. The first measures each corner of the other buildings from e and clears its
// mark; the second picks the two corners that bound each building and marks them. cullBlocked
// needs the silhouettes of all the buildings, so it has to run after this.
void markCandidates(PathWorkspace& ws, PathNode& e) {
    for (size_t i = 0; i < ws.obstacles.size(); ++i) {
        const PathObstacle& o = ws.obstacles[i];
        if (int32_t(i) == e.obstacle) continue;
        int32_t a0 = 0;
        for (int32_t k = 0; k < o.cornerCount; ++k) {
            PathNode& c = ws.nodes[size_t(o.firstCorner + k)];
            c.mark = PATH_NOT_CANDIDATE;
            c.distance = pathDistance(e.x, e.y, c.x, c.y);
            int32_t a = pathAngle(e.x, e.y, c.x, c.y);
            if (k == 0) {
                a0 = a;
            } else {
                // Angles are unwrapped round the first corner, so that a building lying across
                // bearing 0 keeps its order. With a0 = 4000, a corner at 50 becomes 4146 and
                // counts as beyond the first, not as the least.
                if (a - a0 > 2048) a -= 4096;
                if (a0 - a > 2048) a += 4096;
            }
            c.angle = a;
        }
    }
    for (size_t i = 0; i < ws.obstacles.size(); ++i) {
        PathObstacle& o = ws.obstacles[i];
        PathNode* first = nullptr;
        PathNode* second = nullptr;
        if (int32_t(i) == e.obstacle) {
            // From a corner of its own building the walker can follow either wall, so both
            // neighbours are taken whatever their angles.
            first = neighbourCorner(ws, e, -1);
            second = neighbourCorner(ws, e, 1);
            // The rest of its own building (itself and the far corner) lies behind the building: a
            // mark left from an earlier expansion must not make the far corner a candidate through it.
            for (int32_t k = 0; k < o.cornerCount; ++k) {
                PathNode& c = ws.nodes[size_t(o.firstCorner + k)];
                if (&c != first && &c != second) c.mark = PATH_NOT_CANDIDATE;
            }
        } else {
            for (int32_t k = 0; k < o.cornerCount; ++k) {
                PathNode& c = ws.nodes[size_t(o.firstCorner + k)];
                // Seen from right beside it, the corner stood on says nothing of where the building
                // lies: the other three bound it.
                if (c.stoodOn && e.index == 0) continue;
                if (better(c, first, -1)) first = &c;
                if (better(c, second, 1)) second = &c;
            }
        }
        first->mark = second->mark = PATH_CANDIDATE;
        // For another building this chord stands for its whole body in cullBlocked. For e's own
        // building it is the diagonal between the two neighbours, which a line leaving e through
        // the building has to cross.
        o.silhouette[0][0] = first->x, o.silhouette[0][1] = first->y;
        o.silhouette[1][0] = second->x, o.silhouette[1][1] = second->y;
    }
    // The goal is offered on each expansion and stays a candidate when cullBlocked finds the
    // straight line to it free.
    ws.nodes[size_t(ws.goalIndex)].mark = PATH_CANDIDATE;
}

// Drops the candidates whose straight line from e crosses a building's silhouette.
void cullBlocked(PathWorkspace& ws, const PathNode& e) {
    const int16_t from[2] = {e.x, e.y};
    for (PathNode& c : ws.nodes) {
        if (c.mark != PATH_CANDIDATE || c.index == e.index) continue;
        const int16_t to[2] = {c.x, c.y};
        for (size_t i = 0; i < ws.obstacles.size(); ++i) {
            // A corner candidate is an end of its own building's chord and would touch it each
            // time, so that building is left out. The goal has obstacle -1 and is tested against
            // them all.
            if (int32_t(i) == c.obstacle) continue;
            const PathObstacle& o = ws.obstacles[i];
            if (pathSegmentsCross(from, to, o.silhouette[0], o.silhouette[1])) {
                c.mark = PATH_NOT_CANDIDATE;
                break;
            }
        }
    }
}

// Opens unvisited candidates and gives open ones a cheaper parent where e offers one. Closed nodes
// keep their parent, so the chain back to the start cannot form a loop.
void relax(PathWorkspace& ws, const PathNode& e) {
    for (PathNode& n : ws.nodes) {
        if (n.mark != PATH_CANDIDATE) continue;
        const int32_t cost = e.cost + pathDistance(e.x, e.y, n.x, n.y);
        if (n.state == PATH_UNVISITED) {
            n.state = PATH_OPEN;
            n.parent = e.index;
            n.cost = cost;
        } else if (n.state == PATH_OPEN && cost < n.cost) {
            n.parent = e.index;
            n.cost = cost;
        }
    }
}

// A line held as x in terms of y: x = c - k * y / 4096. From (0, 0) to (10, 20), k is -2048 and c
// is 0, so y = 10 gives x = 5.
struct Line {
    bool flat; // runs along x
    int64_t k, c;
};
Line lineOf(const int16_t p1[2], const int16_t p2[2]) {
    // A line along x has no single x for a y. Its k and c carry no meaning, and pathSegmentsCross
    // tests the flag before using them.
    if (p1[1] == p2[1]) return {true, kFlatSlope, 0};
    const int64_t k = (int64_t(p1[0] - p2[0]) * 4096) / (p2[1] - p1[1]);
    return {false, k, ((k * p1[1]) >> 12) + p1[0]};
}

bool withinBox(int64_t x, int64_t y, const int16_t p1[2], const int16_t p2[2]) {
    const int64_t minX = std::min(p1[0], p2[0]), maxX = std::max(p1[0], p2[0]);
    const int64_t minY = std::min(p1[1], p2[1]), maxY = std::max(p1[1], p2[1]);
    // The bounds are strict: with a largest x of 100, 109 is within and 110 is not. The margin
    // also gives a segment that runs along an axis a box with some thickness.
    return x - minX > -kPathTolerance && x - maxX < kPathTolerance && y - minY > -kPathTolerance &&
           y - maxY < kPathTolerance;
}

bool rangesOverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    // The ends may come in either order, and touching counts: 0..5 and 5..9 overlap at 5.
    return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
}

// Zero when o, p and q lie on one line. The products of two 16-bit differences can pass 32 bits,
// hence the 64-bit arithmetic.
int64_t crossAt(const int16_t o[2], const int16_t p[2], const int16_t q[2]) {
    return (int64_t(p[0]) - o[0]) * (int64_t(q[1]) - o[1]) - (int64_t(p[1]) - o[1]) * (int64_t(q[0]) - o[0]);
}

} // namespace

void PathWorkspace::reserve(size_t buildings) {
    sites.reserve(buildings);
    // Four corners for each building, plus the start and the goal.
    nodes.reserve(4 * buildings + 2);
    obstacles.reserve(buildings);
}

int32_t pathDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int64_t dx = int64_t(bx) - ax, dy = int64_t(by) - ay;
    // The shifts drop small parts: for 300 and 400 the sum is 21 + 39 = 60, which gives about 495
    // in place of 500. Points less than 64 apart on both axes measure 0.
    return int32_t(sqrtFixedBits(uint32_t(((dx * dx) >> 12) + ((dy * dy) >> 12)), 12));
}

int32_t pathAngle(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int32_t a = ratan2(by - ay, bx - ax);
    // Moves negative bearings up by one turn: -1024 becomes 3072.
    return a < 0 ? a + 4096 : a;
}

int32_t pathPushOutOfRect(int16_t* x, int16_t* y, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
    if (*x < minX || *x > maxX || *y < minY || *y > maxY) return 0;
    const int32_t left = *x - minX, right = maxX - *x, below = *y - minY, above = maxY - *y;
    // The gaps to the nearest edge on each axis. The point moves along the axis with the smaller
    // gap: 10 across and 40 along moves x, and equal gaps move y.
    const int32_t across = std::min(left, right), along = std::min(below, above);
    const int16_t toX = int16_t(left < right ? minX : maxX), toY = int16_t(below < above ? minY : maxY);
    if (across < kPathSnapGap && along < kPathSnapGap) {
        *x = toX;
        *y = toY;
    } else if (across >= along) {
        *y = toY;
    } else {
        *x = toX;
    }
    return 1;
}

bool pathSegmentsCross(const int16_t a1[2], const int16_t a2[2], const int16_t b1[2], const int16_t b2[2]) {
    const Line a = lineOf(a1, a2), b = lineOf(b1, b2);
    int64_t x = 0, y = 0;
    // Two flat segments need exactly the same y; the tolerance plays no part here.
    if (a.flat && b.flat) {
        return a1[1] == b1[1] && rangesOverlap(a1[0], a2[0], b1[0], b2[0]);
    } else if (a.flat || b.flat) {
        const Line& other = a.flat ? b : a;
        // The flat segment fixes y, and the other line then gives x at that height.
        y = a.flat ? a1[1] : b1[1];
        x = other.c - ((other.k * y) >> 12);
    } else if (a.k == b.k) {
        // Parallel: they meet only when both ends of b lie on a's line and the two overlap.
        return crossAt(a1, a2, b1) == 0 && crossAt(a1, a2, b2) == 0 && rangesOverlap(a1[1], a2[1], b1[1], b2[1]);
    } else {
        // Setting both line equations equal gives y = (b.c - a.c) * 4096 / (b.k - a.k). For
        // (0,0)-(10,20) against (10,0)-(0,20) that is 10 * 4096 / 4096 = 10, and x comes out as 5.
        y = ((b.c - a.c) * 4096) / (b.k - a.k);
        // x from the line that runs more along y: its inverse slope magnifies the whole-unit y least.
        const Line& steep = std::abs(a.k) <= std::abs(b.k) ? a : b;
        x = steep.c - ((steep.k * y) >> 12);
    }
    return withinBox(x, y, a1, a2) && withinBox(x, y, b1, b2);
}

PathPoint findPathSites(const PathPoint& from, const PathPoint& to, std::span<const PathSite> sites,
                        PathWorkspace& ws) {
    buildGraph(ws, from, to, sites);
    ws.expansions = 0;
    ws.found = false;
    const PathNode* last = nullptr;
    for (;;) {
        if (ws.expansions == kPathExpansions) {
            // Reaching the limit counts as found: the route then leads to the node expanded last,
            // not to the goal.
            ws.found = true;
            break;
        }
        PathNode* e = pickOpen(ws);
        ++ws.expansions;
        if (e == nullptr) break;
        // Points into ws.nodes. No node is added after buildGraph, so the pointer stays valid
        // through the search.
        last = e;
        // The search ends when the goal is picked, not when it is first opened, since a cheaper
        // parent may turn up in between.
        if (e->index == ws.goalIndex) {
            ws.found = true;
            break;
        }
        e->state = PATH_CLOSED;
        markCandidates(ws, *e);
        cullBlocked(ws, *e);
        relax(ws, *e);
    }
    // Also the answer when the pushed start and goal coincide, as no node on the way back then
    // differs from the start.
    PathPoint result{ws.goal.x, ws.goal.y, from.z};
    if (!ws.found) {
        diagPrintf("No path found to goal\n");
        return result;
    }
    const PathNode& start = ws.nodes[0];
    // Back along the parents: the last node met that differs from the start is the first waypoint.
    for (size_t steps = 0; last != nullptr && steps <= ws.nodes.size(); ++steps) {
        // Each step back overwrites the result: for goal, corner 3, start it is first the goal,
        // then corner 3, and the start leaves it so.
        if (last->x != start.x || last->y != start.y) result = PathPoint{last->x, last->y, from.z};
        if (last->index == 0) break;
        last = &ws.nodes[size_t(last->parent)];
    }
    return result;
}

PathPoint findPath(const PathPoint& from, const PathPoint& to, std::span<Placement* const> buildings,
                   PathWorkspace& ws) {
    ws.sites.clear();
    for (Placement* p : buildings) {
        // A null placement stays an unusable site, which buildGraph skips, as does a building
        // whose bounds call returns 0.
        PathSite s{};
        if (p != nullptr) {
            s.usable = buildingComputeBounds(p, &s.bounds, kPathCornerMargin) != 0;
            s.x = p->x();
            s.y = p->y();
        }
        ws.sites.push_back(s);
    }
    return findPathSites(from, to, ws.sites, ws);
}
