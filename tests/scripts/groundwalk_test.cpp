#include "game/scripts/routines/groundwalk.h"

#include <string>

#include "game/objects/collision.h"
#include "objects/collision_fixture.h"
#include "support/casenames.h"
#include "scripts/script_fixture.h"

namespace {

using scriptfix::RoutineTest;
using scriptfix::xyz;

// A floor at z 0 over x -1000..1000, y -1000..1000 with the given face flags. A walker with yaw 0 faces
// -y, toward the edge at y -1000.
class GroundWalk : public RoutineTest {
  protected:
    Object* walker = nullptr;
    void floor(uint16_t flags = 0) {
        collfix::Terrain t(img);
        t.finish(t.leaf(collfix::floorSquare(-1000, -1000, 1000, 1000, 0, flags), collfix::kBigSphere));
        const uint32_t def = img.objectDef(0, "walker__");
        load({def});
        walker = spawn(img.at<ObjectDef>(def));
    }
};

struct WalkCase {
    const char* name;
    int16_t y, z;
    int16_t step, fallStep, reach;
    bool stopAtEdge;
    int16_t result;
    SVector after;
};

const WalkCase kWalkCases[] = {
    // Two steps ahead is floor: one step taken, snapped onto the ground.
    {"StepOnTheFloor", -900, 10, 40, -20, 200, true, WALK_ON_GROUND, {0, -940, 0}},
    // Two steps ahead is past the edge: stopped where it stood, up to two steps short of the edge.
    {"StopsTwoStepsShortOfTheEdge", -940, 0, 40, -20, 200, true, WALK_AT_EDGE, {0, -940, 0}},
    // Without the stop the look-ahead's full 2 x step is kept and the fall starts.
    {"WithoutTheStopItFallsOffTheEdge", -940, 0, 40, -20, 200, false, WALK_FALLING, {0, -1020, -20}},
    // Ground exactly one fall step below counts as standing; one unit more is falling.
    {"GroundOneFallStepBelowIsStanding", 0, 20, 0, -20, 200, true, WALK_ON_GROUND, {0, 0, 0}},
    {"GroundJustBeyondOneFallStepIsFalling", 0, 21, 0, -20, 200, true, WALK_FALLING, {0, 0, 1}},
    // A reach below 128 probes 128 up and down but takes only ground within the reach.
    {"SmallReachTakesGroundWithinIt", 0, 40, 0, -100, 50, true, WALK_ON_GROUND, {0, 0, 0}},
    {"SmallReachRefusesGroundBeyondIt", 0, 100, 0, -20, 50, false, WALK_FALLING, {0, 0, 80}},
};

class GroundWalkCases : public GroundWalk, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(GroundWalkCases, StepEdgeAndFall) {
    const WalkCase& c = GetParam();
    floor();
    walker->pos = SVector{0, c.y, c.z};
    EXPECT_EQ(walkOnGround(walker, c.step, c.fallStep, c.reach, c.stopAtEdge), c.result);
    EXPECT_EQ(xyz(walker->pos), xyz(c.after));
}

INSTANTIATE_TEST_SUITE_P(Table, GroundWalkCases, ::testing::ValuesIn(kWalkCases),
                         CaseName());

class GroundFlags : public GroundWalk, public ::testing::WithParamInterface<uint16_t> {};

// Faces with any of 0x01, 0x08, 0x20, 0x40 are no ground; other flags are walkable.
TEST_P(GroundFlags, OnlyFacesWithoutTheBarrierBitsAreGround) {
    const uint16_t flags = GetParam();
    floor(flags);
    walker->pos = SVector{0, 0, 50};
    SVector out{};
    const bool found = probeGroundBelow(walker, 200, &out);
    EXPECT_EQ(found, (flags & 0x69) == 0);
    EXPECT_EQ(xyz(out), xyz(found ? SVector{0, 0, 0} : walker->pos));
}

INSTANTIATE_TEST_SUITE_P(Table, GroundFlags, ::testing::Values(0x01, 0x02, 0x08, 0x20, 0x40, 0x800),
                         [](const auto& info) { return "Flags" + std::to_string(info.param); });

} // namespace
