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
#include "tools/lib/demo_enemies.h"

namespace {

constexpr int kMoveAfter = 1;   // the level's first frame: the stack is stood beside the standing hero
constexpr int kWhipFrame = 30;  // K goes down (the hero still stands: a standing whip)
constexpr int kLookAt = 60;     // the whip is over, a smashed block has gone from view
// The standing whip: K pressed at kWhipFrame, for three frames.
const std::string kWhipScript =
    std::to_string(kWhipFrame) + " keydown K\n" + std::to_string(kWhipFrame + 3) + " keyup K\n";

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

bool isNamed(const Object* o, const char* name) {
    return o->def != nullptr && std::memcmp(ptr32<char>(o->def->objectName(), 8), name, 8) == 0;
}
bool isBlock(const Object* o) {
    return isNamed(o, "brkblok_");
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
    ASSERT_TRUE(headlessParseScript(kWhipScript, input, error)) << error;
    boot(kLookAt + 1, observe);
    // The hero stood facing along the corridor, so the table's sides are the corridor's.
    ASSERT_GT(std::abs(gFacingX) + std::abs(gFacingY), 3000);
    EXPECT_EQ(gStandingAtWhip, 1) << gCase->name << ": the stack stands until the whip";
    EXPECT_EQ(gLowerSmashed, gCase->smashed ? 1 : 0) << gCase->name;
}

INSTANTIATE_TEST_SUITE_P(Stack, DemoWhip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WhipCase>& info) { return std::string(info.param.name); });

// A small enemy, the corridor's insect (its sphere of 50 about a point 30 above its feet, a part the
// tail kills), stood on the floor 130 from the standing hero straight before him or to either side, and
// held there. The tail's sphere (40) passes 85 from its middle wherever it stands, within the two
// spheres' reach (90): the whip strikes it before him as beside him.
struct SmallCase {
    const char* name;
    int ahead, right;
};
const SmallCase kSmallCases[] = {
    {"InFront", 130, 0}, {"ToTheLeft", 0, -130}, {"ToTheRight", 0, 130},
};

constexpr int16_t kSmallHeroY = kDemoInsectAt[1] - 500;
constexpr int kSmallPlaceAt = 20; // the insect is stood by the hero
const SmallCase* gSmall = nullptr;
Object* gInsect = nullptr;
SVector gInsectAt{};
int gInsectAliveAtWhip = -1; // 1: not struck as K goes down
int gInsectKilled = -1;      // 1: struck by the whip by kLookAt

void observeSmall(GameState* gs) {
    ++gFrames;
    Object* hero = gs->player;
    if (hero == nullptr) return;
    // The hero is set down on the corridor's walking line by the insect's patrol, which then comes
    // into being for him and the camera.
    if (gFrames == kMoveAfter) hero->pos = SVector{0, kSmallHeroY, hero->pos.z};
    if (gFrames == kSmallPlaceAt && hero->segmentXforms != nullptr) {
        const MatrixRecord& root = hero->segmentXforms[-1];
        gFacingX = -root.m[0][1];
        gFacingY = -root.m[1][1];
        const int rightX = gFacingY, rightY = -gFacingX;
        gInsectAt = SVector{int16_t(hero->pos.x + (gFacingX * gSmall->ahead + rightX * gSmall->right) / 4096),
                            int16_t(hero->pos.y + (gFacingY * gSmall->ahead + rightY * gSmall->right) / 4096),
                            hero->pos.z};
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            if (isNamed(o, "insect__")) gInsect = o;
        // Held where it is stood: its own patrol and chase do not run.
        if (gInsect != nullptr && gInsect->placement != nullptr)
            gInsect->placement->setFlags(gInsect->placement->flags() | PLACE_FROZEN);
    }
    if (gInsect == nullptr || gFrames > kLookAt) return;
    gInsect->pos = gInsectAt;
    // Whipped: the hero's contact pass marks what his whip strikes (its kill then waits for its own
    // process, which the hold stops).
    const bool whipped = (gInsect->flags2 & OBJ2_STRUCK_A) != 0;
    if (gFrames == kWhipFrame) gInsectAliveAtWhip = whipped ? 0 : 1;
    if (gFrames > kWhipFrame && gInsectKilled != 1) gInsectKilled = whipped ? 1 : 0;
}

class DemoWhipSmall : public DemoBoot, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(DemoWhipSmall, TheTailStrikesASmallEnemyWithinItsReachBeforeTheHeroAsBesideHim) {
    gSmall = &GetParam();
    gFrames = 0;
    gInsect = nullptr;
    gInsectAliveAtWhip = gInsectKilled = -1;
    bootLevel = kDemoCorridorLevel;
    std::string error;
    ASSERT_TRUE(headlessParseScript(kWhipScript, input, error)) << error;
    boot(kLookAt + 1, observeSmall);
    ASSERT_NE(gInsect, nullptr);
    ASSERT_GT(std::abs(gFacingX) + std::abs(gFacingY), 3000);
    EXPECT_EQ(gInsectAliveAtWhip, 1) << gSmall->name << ": nothing strikes the insect before the whip";
    EXPECT_EQ(gInsectKilled, 1) << gSmall->name;
}

INSTANTIATE_TEST_SUITE_P(Insect, DemoWhipSmall, ::testing::ValuesIn(kSmallCases),
                         [](const ::testing::TestParamInfo<SmallCase>& info) { return std::string(info.param.name); });

} // namespace
