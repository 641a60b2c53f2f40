// The demo hero's tail whip as a player meets it, in the booted cartoon level: the stack of breakable
// blocks stood in front of the hero, to either side or behind him, near or out of the tail's reach,
// and K pressed once. The whip swings the tail right round him, so a stack within reach is smashed
// wherever it stands, and one beyond reach is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/render/matrixrecord.h"
#include "support/demoboot.h"
#include "tools/lib/demo_cartoon.h"

namespace {

constexpr int kMoveAfter = 1;   // the level's first frame: the stack is stood beside the standing hero
constexpr int kWhipFrame = 30;  // K goes down (the hero still stands: a standing whip)
constexpr int kLookAt = 60;     // the whip is over, a smashed block has gone from view

struct WhipCase {
    const char* name;
    int ahead, right; // the stack's centre from the hero, along his facing and to his right
    bool smashed;
};

// Near: the blocks' near faces 190 from the hero's centre (their half size is 60), clear of his body
// and of his tail as it hangs; far: 600 off.
const WhipCase kCases[] = {
    {"InFront", 250, 0, true},  {"ToTheLeft", 0, -250, true}, {"ToTheRight", 0, 250, true},
    {"Behind", -250, 0, true},  {"FarInFront", 600, 0, false}, {"FarToTheLeft", 0, -600, false},
};

const WhipCase* gCase = nullptr;
int gFrames = 0;
int gLowerSmashed = -1;      // the lower block seen hidden after the whip and by kLookAt (1), or not (0)
int gStandingAtWhip = -1;    // both blocks standing as K goes down (1)
int gFacingX = 0, gFacingY = 0; // the hero's facing when the stack was moved

bool isBlock(const Object* o) {
    return o->def != nullptr && std::memcmp(ptr32<char>(o->def->objectName(), 8), "brkblok_", 8) == 0;
}

void observe(GameState* gs) {
    ++gFrames;
    Object* hero = gs->player;
    if (hero == nullptr) return;
    if (gFrames == kMoveAfter && hero->segmentXforms != nullptr) {
        // The hero faces away from his model's +y (his tail's side): minus the root's second column.
        const MatrixRecord& root = hero->segmentXforms[-1];
        gFacingX = -root.m[0][1];
        gFacingY = -root.m[1][1];
        // To his right: the facing turned a quarter clockwise seen from above.
        const int rightX = gFacingY, rightY = -gFacingX;
        const int dx = (gFacingX * gCase->ahead + rightX * gCase->right) / 4096;
        const int dy = (gFacingY * gCase->ahead + rightY * gCase->right) / 4096;
        // The stack stands on the floor where the hero stands: the lower block's foot at his feet.
        int lowest = INT32_MAX;
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            if (isBlock(o)) lowest = std::min(lowest, int(o->pos.z));
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            if (isBlock(o)) {
                o->pos.x = int16_t(hero->pos.x + dx);
                o->pos.y = int16_t(hero->pos.y + dy);
                o->pos.z = int16_t(o->pos.z - lowest + hero->pos.z + kDemoBlockHalf);
            }
    }
    if (gFrames == kWhipFrame) {
        int standing = 0;
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            if (isBlock(o) && demoBlockSmashed(o) == 0) ++standing;
        gStandingAtWhip = standing == 2 ? 1 : 0;
    }
    if (gFrames > kWhipFrame && gFrames <= kLookAt) {
        // A smashed block hides, then leaves the pool a few frames later.
        if (gLowerSmashed < 0) gLowerSmashed = 0;
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            if (isBlock(o) && o->pos.z < hero->pos.z + 2 * kDemoBlockHalf && demoBlockSmashed(o) == 1)
                gLowerSmashed = 1;
    }
}

class DemoWhip : public DemoBoot, public ::testing::WithParamInterface<WhipCase> {};

TEST_P(DemoWhip, TheTailStrikesTheStackWithinItsReachWhereverItStands) {
    gCase = &GetParam();
    gFrames = 0;
    gLowerSmashed = -1;
    gStandingAtWhip = -1;
    bootLevel = kDemoCartoonLevel;
    std::string error;
    const std::string script =
        std::to_string(kWhipFrame) + " keydown K\n" + std::to_string(kWhipFrame + 3) + " keyup K\n";
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    boot(kLookAt + 1, observe);
    // The hero stood facing along the corridor, so the table's sides are the corridor's.
    ASSERT_GT(std::abs(gFacingX) + std::abs(gFacingY), 3000);
    EXPECT_EQ(gStandingAtWhip, 1) << gCase->name << ": the stack stands until the whip";
    EXPECT_EQ(gLowerSmashed, gCase->smashed ? 1 : 0) << gCase->name;
}

INSTANTIATE_TEST_SUITE_P(Stack, DemoWhip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WhipCase>& info) { return std::string(info.param.name); });

} // namespace
