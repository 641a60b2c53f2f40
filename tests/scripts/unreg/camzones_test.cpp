// Camera zones and their exit, the teleporter and the far-plane marker.
#include "game/scripts/unreg/camzones.h"

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Zones : public ScriptTest {
  protected:
    std::vector<Object*> members;
    // Member 0 a plain view point at (1000, 0, 500) facing yaw 0, then `zones` zones (block mode) and the
    // exit.
    void build(int zones, int32_t mode) {
        const uint32_t view = level().place(type("view", ""), 1000, 0, 500);
        std::vector<uint32_t> list{view};
        const uint32_t zone = type("zone", "camzone_");
        for (int i = 0; i < zones; ++i) {
            list.push_back(level().place(zone, 0, int16_t(100 * i), 0));
            level().params(list.back(), ParamBlock().i32(mode));
        }
        list.push_back(level().place(type("exit", "camzexit"), 0, 0, 0));
        level().group(list);
        loadWithReason();
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        recordViews();
        heroAt(0, 0, 0);
        for (uint32_t p : list)
            members.push_back(spawn(p));
    }
    void touchBy(Object* o, bool byHero = true) {
        Touch t;
        t.otherKind = 1;
        t.other = byHero ? hero : members[0];
        touch(o, t);
    }
    int16_t viewYaw() { return members[0]->placement->yaw(); }
};

// A hero touch on a zone puts every member from 1 in state 1 with the camera's view words; each zone
// then turns member 0's yaw toward bearing + 1024 by 64 a frame; the exit's touch sets them back to 0 and
// writes the saved words back to the camera.
TEST_F(Zones, ZoneHoldsTheViewUntilTheExit) {
    build(1, 0);
    gCamera.distance = 1700;
    touchBy(members[1]);
    EXPECT_EQ(members[1]->state(), 1);
    EXPECT_EQ(members[2]->state(), 1) << "the exit holds the saved words too";
    ASSERT_EQ(recordedViews().size(), 1u);
    EXPECT_EQ(recordedViews()[0].at, (std::array<int16_t, 3>{1000, 0, 500}));
    frames();
    // bearing = ratan2(0 - 0, 1000 - 0) = 0; the yaw turns toward 1024.
    EXPECT_EQ(viewYaw(), 64);
    EXPECT_EQ(recordedViews().back().angles[2], 64);
    gCamera.distance = 5;
    touchBy(members[2]);
    EXPECT_EQ(members[1]->state(), 0);
    EXPECT_EQ(members[2]->state(), 0);
    EXPECT_EQ(gCamera.distance, 1700);
    const size_t n = recordedViews().size();
    frames();
    EXPECT_EQ(recordedViews().size(), n) << "released";
}

// A second touch while held does nothing; a touch by another object does nothing.
TEST_F(Zones, OnlyTheFirstHeroTouchTakesTheCamera) {
    build(1, 0);
    touchBy(members[1], false);
    EXPECT_EQ(members[1]->state(), 0);
    gCamera.distance = 1700;
    touchBy(members[1]);
    gCamera.distance = 5;
    touchBy(members[1]);
    EXPECT_EQ(recordedViews().size(), 1u);
    EXPECT_EQ(scriptData<CameraZoneData>(members[1]).saved.view, 1700);
}

// Every zone in state 1 turns member 0's yaw in its own process: three zones turn it by 192 a frame.
TEST_F(Zones, EachZoneTurnsTheView) {
    build(3, 0);
    touchBy(members[1]);
    frames();
    EXPECT_EQ(viewYaw(), 192);
}

// In mode 1 the view stands 300 above the hero and rises and falls with him.
TEST_F(Zones, ModeOneKeepsTheViewAboveTheHero) {
    build(1, 1);
    touchBy(members[1]);
    heroAt(0, 0, 250);
    frames();
    EXPECT_EQ(recordedViews().back().at[2], 550);
    heroAt(0, 0, -100);
    frames();
    EXPECT_EQ(recordedViews().back().at[2], 200);
}

class Teleporter : public ScriptTest {
  protected:
    Object* tele = nullptr;
    void build() {
        const uint32_t t = level().place(type("tele", "teleprtr"), 0, 0, 0);
        const uint32_t to = level().place(type("goal", ""), 4000, 5000, 600);
        level().w.putI16(to + 12, 1500);
        const uint32_t look = level().place(type("look", ""), 0, 0, 0);
        level().w.putI16(look + 8, 100);
        level().w.putI16(look + 10, 200);
        level().w.putI16(look + 12, 300);
        level().group({to, look, t});
        loadWithReason();
        startHero();
        tele = spawn(t);
    }
};

// A hero touch moves him to member 0's placement with its yaw, and the camera takes member 1's angles
// and the hero's new height; the state lasts one frame.
TEST_F(Teleporter, MovesTheHeroAndSetsTheCamera) {
    build();
    Touch t;
    t.otherKind = 1;
    touch(tele, t);
    EXPECT_EQ(tele->state(), 1);
    objectProcessAll(list);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{4000, 5000, 600}));
    EXPECT_EQ(xyz(hero->refPos), (std::array<int, 3>{4000, 5000, 600}));
    EXPECT_EQ(hero->rot.z, 1500);
    EXPECT_EQ(playerState(gs)->i16(pst::kHeading), 1500);
    EXPECT_EQ(gCamera.desiredRotation[0], 100);
    EXPECT_EQ(gCamera.desiredRotation[2], 300);
    EXPECT_EQ(gCamera.viewAngles[2], 300);
    EXPECT_EQ(gCamera.heightWords[0], 600);
    EXPECT_EQ(gCamera.heightWords[1], 600);
    EXPECT_EQ(tele->state(), 0);
}

TEST_F(Teleporter, OnlyAHeroTouchCounts) {
    build();
    Touch t;
    t.otherKind = kContactStoodOn;
    touch(tele, t);
    EXPECT_EQ(tele->state(), 0);
}

struct FarCase {
    const char* name;
    bool block;
    int32_t far;
};
class FarPlane : public ScriptTest, public ::testing::WithParamInterface<FarCase> {};
TEST_P(FarPlane, SetsTheFarDistance) {
    const uint32_t p = level().place(type("far", "farplane"), 0, 0, 0);
    if (GetParam().block) level().params(p, ParamBlock().i32(GetParam().far));
    loadWithReason();
    cameraInit(&gCamera);
    gs->camera = &gCamera;
    Object* o = spawn(p);
    EXPECT_TRUE(o->flags & OBJ_HIDDEN);
    EXPECT_EQ(gCamera.farDistance, GetParam().far);
}
INSTANTIATE_TEST_SUITE_P(Blocks, FarPlane,
                         ::testing::Values(FarCase{"FromTheBlock", true, 7000}, FarCase{"Default", false, 1000}),
                         CaseName());

} // namespace
