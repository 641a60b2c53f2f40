// The city boss's path planner: the buildings near the walker become rectangular obstacles whose
// corners are graph nodes, and a short best-first search over them (cost so far plus the straight-line
// rest, visibility tested against each obstacle's silhouette) gives the next corner to walk to. It works
// on the ground plane; z is carried along. The search stops after five expansions and the walker asks
// again as it goes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct Placement;

struct PathPoint {
    int16_t x, y, z;
};

// A building's footprint: six i16, min x, max x, min y, max y, min z, max z.
struct BuildingBounds {
    int16_t minX, maxX, minY, maxY, minZ, maxZ;
};

inline constexpr int32_t kPathCornerMargin = 120; // corners stand this far outside a building's box
inline constexpr int32_t kPathPushGrowth = 8;     // a point inside is pushed this far past the corners
inline constexpr int32_t kPathSnapGap = 3;        // nearer than this to two edges: pushed to the corner
inline constexpr int64_t kPathRangeSquared = 4000001; // buildings at this squared distance or more are left out
inline constexpr int32_t kPathExpansions = 5;
inline constexpr int32_t kPathTolerance = 10; // a segment this near a silhouette counts as crossing it

enum PathNodeState : uint8_t { PATH_END = 0, PATH_UNVISITED = 1, PATH_OPEN = 2, PATH_CLOSED = 3 };
enum PathMark : uint16_t { PATH_CANDIDATE = 1, PATH_NOT_CANDIDATE = 2 };

struct PathNode {
    int16_t x, y;
    int32_t index;
    int32_t obstacle; // -1 for the start and the goal
    uint8_t state;    // PathNodeState
    int32_t parent;   // index of the node it is reached from
    // Path length so far and the straight-line rest to the goal. Held in 32 bits: on a large map a
    // sum of distances passes the range of 16 bits.
    int32_t cost, remaining;
    int32_t angle;    // bearing from the node being expanded, unwrapped round the obstacle's first corner
    int32_t distance; // from the node being expanded
    uint16_t mark;    // PathMark
    bool stoodOn;     // the corner the start was pushed away from: closed from the outset
};

struct PathObstacle {
    int32_t cornerCount; // the corners actually added (a corner on the pushed start's lines is left out)
    int32_t firstCorner; // index of its first node; its corners are consecutive
    int16_t silhouette[2][2]; // {x, y} of the two corners that bound it seen from the expanding node
};

// One building as the planner sees it: whether it stands (usable), its bounds with the corner margin
// and its placement's position (the range test measures to it).
struct PathSite {
    bool usable;
    BuildingBounds bounds;
    int16_t x, y;
};

// The planner's working memory, sized once for a count of buildings so that a call allocates nothing.
class PathWorkspace {
  public:
    PathWorkspace() = default;
    explicit PathWorkspace(size_t buildings) { reserve(buildings); }
    void reserve(size_t buildings);

    std::vector<PathSite> sites;
    std::vector<PathNode> nodes; // start, the corners, goal
    std::vector<PathObstacle> obstacles;
    int32_t goalIndex = 0;
    PathPoint start{}, goal{}; // as pushed out of the buildings
    int32_t expansions = 0;    // of the last search
    bool found = false;        // the last search ended with a route (false: no open node was left)
};

// The ground distance: the root of (dx dx >> 12) + (dy dy >> 12) with 12 fraction bits, the Euclidean
// distance in whole units less the truncation of the two shifts.
int32_t pathDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by);
// The 12-bit bearing from a to b, 0..4095.
int32_t pathAngle(int32_t ax, int32_t ay, int32_t bx, int32_t by);
// Moves a point inside the rectangle (edges count as inside) to its nearest edge, or to the nearest
// corner when it lies within kPathSnapGap of two edges. 1 when the point moved.
int32_t pathPushOutOfRect(int16_t* x, int16_t* y, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY);
// True when segment a1-a2 crosses segment b1-b2: their lines meet within both boxes widened by the
// tolerance; parallel segments cross only when they lie on one line and overlap.
bool pathSegmentsCross(const int16_t a1[2], const int16_t a2[2], const int16_t b1[2], const int16_t b2[2]);

// The next waypoint from `from` toward `to` round the sites: the first corner of the best route found
// within five expansions, or the goal (pushed out of a building) when no route exists; z is from's.
PathPoint findPathSites(const PathPoint& from, const PathPoint& to, std::span<const PathSite> sites,
                        PathWorkspace& ws);
// The same over building placements, each seen through buildingComputeBounds with the corner margin.
PathPoint findPath(const PathPoint& from, const PathPoint& to, std::span<Placement* const> buildings,
                   PathWorkspace& ws);
