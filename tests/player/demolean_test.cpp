// The demo hero's lean as a player sees it, in the booted corridor: through each state animation his
// body tips a little further forward, the way he faces, so his head goes out ahead of his feet and his
// tail, behind him, rises. Read from the segment matrices the game draws him with, in his upright
// root's frame (he faces its -y, its +z is up).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "game/core/gamestate.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/render/matrixrecord.h"
#include "support/demoboot.h"
#include "tools/lib/herowriter.h"

namespace {

constexpr int kWalkFrom = 10; // W goes down: the hero runs down the corridor
constexpr int kLookUntil = 60;

struct LeanCase {
    const char* name;
    int segment;
    int32_t point[3];     // on the segment, as the model places it upright
    bool walking;         // W held from kWalkFrom, or the hero stands
    int32_t minAhead;     // the furthest the point reaches ahead of the feet (along his facing) at least
    int32_t minHeight;    // the highest it reaches above the feet at least
};

// Upright, the head's top stands right above the feet (0 ahead, 220 up) and the tail's far end 140
// behind them, 30 up. The lean reaches 112 of a 4096 turn (about 10 degrees) at an animation's last
// frame: forward, the head's top comes about 37 ahead and the tail's far end rises about 24.
const LeanCase kCases[] = {
    {"HeadTopStanding", kHeroHeadSegment, {0, 0, 220}, false, 25, 200},
    {"HeadTopRunning", kHeroHeadSegment, {0, 0, 220}, true, 25, 200},
    {"TailEndStanding", kHeroTailSegment, {0, 140, 30}, false, -160, 45},
    {"TailEndRunning", kHeroTailSegment, {0, 140, 30}, true, -160, 45},
};

const LeanCase* gCase = nullptr;
int gFrames = 0;
int32_t gAhead = INT32_MIN, gHeight = INT32_MIN;
int gSeen = 0;

void observe(GameState* gs) {
    ++gFrames;
    const Object* hero = gs->player;
    if (hero == nullptr || hero->segmentXforms == nullptr || gFrames < 2) return;
    int32_t world[3], local[3];
    segmentToWorld(&hero->segmentXforms[gCase->segment], gCase->point, world);
    worldToSegment(&hero->segmentXforms[0], world, local);
    gAhead = std::max(gAhead, -local[1]);
    gHeight = std::max(gHeight, local[2]);
    ++gSeen;
}

class DemoLean : public DemoBoot, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(DemoLean, TheBodyTipsTowardTheWayTheHeroFaces) {
    gCase = &GetParam();
    gFrames = 0;
    gSeen = 0;
    gAhead = gHeight = INT32_MIN;
    if (gCase->walking) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(std::to_string(kWalkFrom) + " keydown W\n", input, error)) << error;
    }
    boot(kLookUntil, observe);
    ASSERT_GT(gSeen, 40);
    EXPECT_GE(gAhead, gCase->minAhead) << gCase->name;
    EXPECT_GE(gHeight, gCase->minHeight) << gCase->name;
}

INSTANTIATE_TEST_SUITE_P(Points, DemoLean, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LeanCase>& info) { return std::string(info.param.name); });

} // namespace
