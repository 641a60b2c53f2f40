// The hero hover and its wobbling pose; the hand beam.
#include "game/scripts/unreg/hover.h"

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/player/player.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Hover : public ScriptTest {
  protected:
    Object* build() {
        const uint32_t p = level().place(type("hover", "herohovr"), 0, 0, 0);
        loadWithReason();
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        gCamera.headingCopy = 0;
        heroAt(100, 200, 3000);
        return spawn(p);
    }
    void stick(int32_t x, int32_t y) {
        gs->rawPads[0].x = x;
        gs->rawPads[0].y = y;
    }
};

// Made, it holds the hero (mode 5) and hides; with the stick centred it only falls, 10 more a frame up
// to 200, and the hero goes with it.
TEST_F(Hover, WithTheStickCentredTheHeroOnlyFalls) {
    Object* h = build();
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_HELD);
    EXPECT_TRUE(h->flags & OBJ_HIDDEN);
    EXPECT_EQ(xyz(h->pos), (std::array<int, 3>{100, 200, 3000}));
    frames(3);
    EXPECT_EQ(h->pos.z, 3000 - 10 - 20 - 30);
    EXPECT_EQ(xyz(hero->pos), xyz(h->pos));
    frames(30);
    EXPECT_EQ(h->velocity()[2], -200);
    EXPECT_EQ(h->pos.x, 100);
}

// The hero's first key-cursor word lifts the hover at 200.
TEST_F(Hover, TheHerosKeyWordLiftsIt) {
    Object* h = build();
    hero->keyCursors()[0].word = 1;
    frames();
    EXPECT_EQ(h->velocity()[2], 190);
}

// The stick accelerates by 5 a frame along (its angle + the camera heading), up to 64.
TEST_F(Hover, TheStickSteersRelativeToTheCamera) {
    Object* h = build();
    stick(100, 0); // ratan2(0, 100) = 0
    frames(20);
    EXPECT_EQ(h->velocity()[0], 64);
    EXPECT_EQ(h->velocity()[1], 0);
    gCamera.headingCopy = 1024;
    stick(0, 0);
    frames();
    stick(100, 0);
    frames(2);
    EXPECT_EQ(h->velocity()[1], 10);
}

// The pose: 40 entries coded by row and the end entry; each part stays inside its row's limits and the
// all-zero rows never move; new wobbles are picked only while the vertical speed is below 10.
TEST_F(Hover, PartsWobbleInsideTheirLimits) {
    Object* h = build();
    for (int i = 0; i < 200; ++i) {
        hero->keyCursors()[0].word = i % 20 == 0 ? 1 : 0; // keeps the vertical speed round 0 at times
        frames();
        const PointEntry* pose = hero->points;
        ASSERT_EQ(pose, hoverState().pose);
        for (int row = 0; row < kHoverRows; ++row) {
            const HoverWobbleRow& w = hoverWobbleRow(row);
            EXPECT_EQ(pose[row].id, row);
            const int16_t v[3] = {pose[row].x, pose[row].y, pose[row].z};
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(v[k], w.minimum[k]);
                EXPECT_LE(v[k], w.maximum[k]);
            }
        }
        EXPECT_EQ(pose[kHoverRows].id, kPointTableEnd);
    }
    (void)h;
    EXPECT_EQ(hoverWobbleRow(3).range[0], 0);
    EXPECT_EQ(hoverState().pose[3].x, 0);
}

TEST_F(Hover, NoNewWobbleWhileMovingFast) {
    build();
    frames(40); // falling at 200: never calm
    for (int row = 0; row < kHoverRows; ++row)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(hoverState().accel[row][k], 0);
}

// The level load puts the shared state back.
TEST_F(Hover, LevelResetClearsTheWobble) {
    build();
    hero->keyCursors()[0].word = 1;
    frames(5);
    hoverLevelReset();
    EXPECT_EQ(hoverState().countdown, kHoverCountdown);
    EXPECT_EQ(hoverState().velocity[1][0], 0);
}

class HandBeam : public ScriptTest {
  protected:
    static inline std::vector<std::array<int32_t, 11>> requests;
    static inline Addr32 recordAt = 0;
};

// The beam service is asked for a beam from the hand along the hero's yaw by the block's length, with the
// block's words; with the record it answers, the record's points follow the hand; with none only the
// position is kept.
TEST_F(HandBeam, AsksForABeamAndKeepsItOnTheHand) {
    const uint32_t p = level().place(type("beam", "handbeam"), 0, 0, 0);
    level().params(p, ParamBlock().u32(0).i32(1000).i16(5).i16(6).u8(7).u8(8).u8(9).u8(0));
    loadWithReason();
    heroAt(300, 400, 500);
    hero->rot.z = 1024;
    requests.clear();
    recordAt = memPackAlloc(sizeof(HandBeamRecord));
    *ptr32<HandBeamRecord>(recordAt) = HandBeamRecord{};
    gScriptServices.beamRequest = [](const SVector* a, const SVector* b, int16_t w8, int16_t w10, uint8_t c,
                                     uint8_t d, uint8_t e) -> Addr32 {
        requests.push_back({a->x, a->y, a->z, b->x, b->y, b->z, w8, w10, c, d, e});
        return recordAt;
    };
    Object* o = spawn(p);
    EXPECT_TRUE(o->flags & OBJ_HIDDEN);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::array<int32_t, 11>{300, 400, 500, 300, 1400, 500, 5, 6, 7, 8, 9}));
    heroAt(10, 20, 30);
    frames();
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{10, 20, 30}));
    const HandBeamRecord& r = *ptr32<HandBeamRecord>(recordAt);
    EXPECT_EQ(r.start[0][0], 10);
    EXPECT_EQ(r.start[1][2], 30);
}

TEST_F(HandBeam, WithoutARecordOnlyThePositionFollows) {
    const uint32_t p = level().place(type("beam", "handbeam"), 0, 0, 0);
    loadWithReason();
    heroAt(1, 2, 3);
    Object* o = spawn(p);
    EXPECT_EQ(scriptData<HandBeamData>(o).record, 0u);
    heroAt(4, 5, 6);
    frames();
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{4, 5, 6}));
}

} // namespace
