// The villain's second stage: three television strikes end the game 270 frames after its end begins,
// the slam's smash of a raised popper, the end event of the last television, the ring that holds the
// hero, and the floor polygons it marks around the camera and unmarks at its removal.
#include "game/scripts/final/fqor.h"

#include <gtest/gtest.h>

#include "game/render/worldtree.h"
#include "game/scripts/final/finprops.h"
#include "scripts/final/final_fixture.h"
#include "support/casenames.h"

namespace {

using namespace finalfix;

class Fqor : public FinalTest {
  protected:
    Object* villain = nullptr;
    std::vector<Object*> poppers;
    std::vector<uint32_t> popperPlacements;
    uint32_t villainPlacement = 0;

    // The second stage at the centre with `n` poppers 1000 units out, the hero 2000 units away.
    void standUp(int n = 2, uint32_t deathSignal = 0) {
        for (int i = 0; i < n; ++i)
            popperPlacements.push_back(popperAt(int16_t(kArenaX + 1000 * (i % 2 ? -1 : 1)), kArenaY));
        villainPlacement = level().place(type("fqor", "fqor____", kFqorAnims, 200), kArenaX, kArenaY, 300);
        ParamBlock b;
        b.i16(0).i16(int16_t(n));
        for (uint32_t p : popperPlacements)
            b.ptr(p);
        level().params(villainPlacement, b);
        if (deathSignal != 0) level().deathSignal(villainPlacement, deathSignal);
        type("qorfx", "", {}, 10);
        type("finltv", "finaltv_", {}, 60);
        loadOrFail();
        heroAt(kArenaX, int16_t(kArenaY + 2000), 0);
        for (uint32_t p : popperPlacements)
            poppers.push_back(spawn(p));
        villain = spawn(villainPlacement);
        ASSERT_NE(villain, nullptr);
    }
    FqorData& d() { return fqorData(villain); }
    Object* television() {
        Object* tv = objectSpawnChild(villain, objectDefFind("finltv__"));
        return tv;
    }
    void struckBy(Object* tv) {
        Touch t;
        t.other = tv;
        touch(villain, t);
    }
};

TEST_F(Fqor, InitStandsItAtTheCentreWaitingTwoIdleLoops) {
    standUp();
    EXPECT_EQ(villain->pos.z, 0);
    EXPECT_EQ(d().state, FQOR_IDLE);
    EXPECT_EQ(d().counter, 1);
    EXPECT_TRUE(villain->flags & OBJ_KEEP_ALIVE);
    int lastFrames = 0, guard = 0;
    while (d().state == FQOR_IDLE && guard++ < 100) {
        frames(1);
        if (villain->frame == kFqorAnims[1] - 1) ++lastFrames;
    }
    EXPECT_EQ(lastFrames, 2); // two passes through the idle animation's last frame
    EXPECT_EQ(d().state, FQOR_TURN);
    EXPECT_EQ(d().steps, 1);
    EXPECT_EQ(d().slamsLeft, 3);
}

TEST_F(Fqor, ThreeTelevisionsEndTheGameTwoHundredAndSeventyFramesAfterTheEndBegins) {
    standUp();
    gs->camera->lock |= CAMERA_LOCK_NO_LOOK;
    struckBy(television());
    EXPECT_EQ(d().hits, 1);
    EXPECT_EQ(d().state, FQOR_STRUCK);
    struckBy(television());
    EXPECT_EQ(d().state, FQOR_STRUCK);
    struckBy(television());
    EXPECT_EQ(d().hits, 3);
    EXPECT_EQ(d().state, FQOR_DEATH);
    // A fourth strike during the death cannot interrupt it.
    for (int f = 0; f < 20; ++f)
        frames(1);
    struckBy(television());
    EXPECT_EQ(d().hits, 3);
    int guard = 0;
    while (d().state != FQOR_END && guard++ < 400)
        frames(1);
    ASSERT_EQ(d().state, FQOR_END);
    captured().clear();
    frames(270);
    EXPECT_EQ(gs->levelExitRequest, 0);
    EXPECT_TRUE(villain->flags & OBJ_HIDDEN);
    frames(1);
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"level map/map8"}));
    EXPECT_EQ(gs->levelExitRequest, 2); // the end of the game: the credits, then the start
    EXPECT_FALSE(gs->camera->lock & CAMERA_LOCK_NO_LOOK);
}

TEST_F(Fqor, TheDeathFlashesTheScreenGreenTenFramesBeforeItsEnd) {
    standUp();
    d().hits = 2;
    struckBy(television());
    int guard = 0;
    while (captured().quads.empty() && guard++ < 400)
        frames(1);
    ASSERT_FALSE(captured().quads.empty());
    EXPECT_EQ(villain->frame, kFqorAnims[12] - 1 - 10 + 1); // queued from the next frame on
    frames(25);
    std::vector<int> greens;
    for (const Quad& q : captured().quads)
        greens.push_back(q.rgb[1]);
    ASSERT_EQ(greens.size(), 20u);
    EXPECT_EQ(greens.front(), 70);
    EXPECT_EQ(greens[2], 255);
    EXPECT_EQ(greens.back(), 0);
}

struct SmashCase {
    std::string name;
    int16_t popperState;
    int16_t dx; // the popper's offset from the slam point
    bool smashed;
};
class FqorSmash : public Fqor, public ::testing::WithParamInterface<SmashCase> {};

TEST_P(FqorSmash, OnlyARaisedPopperWithinReachIsSmashed) {
    const SmashCase& c = GetParam();
    standUp(1);
    Object* p = poppers[0];
    p->pos = SVector{int16_t(villain->pos.x + c.dx), villain->pos.y, 0};
    popperData(p).state = c.popperState;
    popperData(p).holdFrames = 200;
    const int before = countNamed("finltv__");
    EXPECT_EQ(fqorSmashPopper(villain, gs, 13), c.smashed ? 1 : 0);
    EXPECT_EQ(countNamed("finltv__") - before, c.smashed ? 1 : 0);
    EXPECT_EQ(popperData(p).state, c.smashed ? int16_t(POPPER_DOWN) : c.popperState);
    EXPECT_EQ(popperData(p).entry, 0); // the smash keeps the popper's counters
}

INSTANTIATE_TEST_SUITE_P(Table, FqorSmash,
                         ::testing::Values(SmashCase{"RisingNear", POPPER_RISE, 300, true},
                                           SmashCase{"SinkingNear", POPPER_SINK, -200, true},
                                           SmashCase{"RisingAtTheReach", POPPER_RISE, 400, false},
                                           SmashCase{"Waiting", POPPER_WAIT, 0, false},
                                           SmashCase{"AlreadyDown", POPPER_DOWN, 0, false}),
                         CaseName());

TEST_F(Fqor, AfterTwoStrikesASmashStartsTheTenFrameEndEventInstead) {
    const uint32_t signal = countingSignal(4);
    standUp(1, signal);
    d().hits = 2;
    Object* p = poppers[0];
    p->pos = villain->pos;
    popperData(p).state = POPPER_RISE;
    const int before = countNamed("finltv__");
    ASSERT_EQ(fqorSmashPopper(villain, gs, 13), 1);
    EXPECT_EQ(countNamed("finltv__"), before);
    EXPECT_EQ(d().endEventCountdown, 10);
    frames(9);
    EXPECT_EQ(countNamed("finltv__"), before);
    frames(1);
    EXPECT_EQ(countNamed("finltv__"), before + 1);
    EXPECT_EQ(logicVariables[4], 1);
}

TEST_F(Fqor, AHeroWithinSevenHundredUnitsIsPushedBackAndHurt) {
    standUp();
    realHeroAt(kArenaX, int16_t(kArenaY + 300), 0);
    frames(1);
    EXPECT_EQ(hero->pos.y, kArenaY + kFqorHeroInner);
    EXPECT_LT(gs->hitPoints, 4);
}

TEST_F(Fqor, TheBeamSweepRaisesOneOfItsPoppers) {
    standUp(1);
    int guard = 0;
    while (d().state != FQOR_BEAMS && guard++ < 2000)
        frames(1);
    ASSERT_EQ(d().state, FQOR_BEAMS);
    frames(1);
    EXPECT_EQ(popperData(poppers[0]).state, POPPER_RISE);
    EXPECT_EQ(objectRefGet(d().chosenPopper), poppers[0]);
}

TEST_F(Fqor, ABlockNamingNoPopperRaisesNone) {
    standUp(0);
    int guard = 0;
    while (d().state != FQOR_CHOOSE_SLAM && guard++ < 2000)
        frames(1);
    EXPECT_EQ(d().state, FQOR_CHOOSE_SLAM);
    EXPECT_EQ(objectRefGet(d().chosenPopper), nullptr);
}

// The floor polygons flagged 0x20 near the camera are listed and marked each frame; the list is the
// program's, and its marks are taken off when the villain is removed.
TEST_F(Fqor, ItsFloorMarksAreClearedAtItsRemoval) {
    const auto faces = level().world({
        {{{kArenaX - 500, kArenaY - 500, 0}, {kArenaX + 500, kArenaY - 500, 0}, {kArenaX + 500, kArenaY + 500, 0},
          {kArenaX - 500, kArenaY + 500, 0}},
         kFqorPolyWanted},
        {{{kArenaX + 3000, kArenaY, 0}, {kArenaX + 3100, kArenaY, 0}, {kArenaX + 3100, kArenaY + 100, 0}},
         kFqorPolyWanted},
    });
    standUp(0);
    gs->camera->position = SVector{kArenaX, kArenaY, 800};
    gs->camera->lookAt = SVector{kArenaX, kArenaY, 0};
    frames(1);
    auto flags = [&](uint32_t face) { return rd16(at<uint8_t>(face) + world::kPolyFlags); };
    EXPECT_EQ(fqorPolygonList().size(), 2u); // the near quad's two triangles; the far one is outside
    EXPECT_EQ(flags(faces[0]), kFqorPolyWanted | kFqorPolyListed | kFqorPolyMarked);
    EXPECT_EQ(flags(faces[1]), kFqorPolyWanted);
    frames(1);
    EXPECT_EQ(fqorPolygonList().size(), 2u); // listed afresh each frame, not twice
    villain->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
    objectKill(villain);
    frames(1);
    EXPECT_TRUE(fqorPolygonList().empty());
    EXPECT_EQ(flags(faces[0]), kFqorPolyWanted);
}

} // namespace
