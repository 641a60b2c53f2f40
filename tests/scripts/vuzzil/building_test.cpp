// City buildings: the footprint the planner walks round, the hits and their lock, the damage frames,
// the collapse, the hit count kept per placement across a respawn, and the theatre.
#include "game/objects/objref.h"
#include "game/scripts/vuzzil/building.h"

#include <gtest/gtest.h>

#include "game/objects/lifecycle.h"
#include "game/scripts/vuzzil/mecha.h"
#include "scripts/vuzzil/city_fixture.h"
#include "support/casenames.h"

namespace {

using namespace cityfix;

std::array<int, 6> boundsOf(const BuildingBounds& b) {
    return {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ};
}

class Building : public CityTest {};

struct BoundsCase {
    std::string name;
    int16_t yaw;
    std::array<int, 6> bounds;
};
class BuildingBoundsYaw : public Building, public ::testing::WithParamInterface<BoundsCase> {};

// The building at (1000, 2000, 0), its bounds with the margin 120.
TEST_P(BuildingBoundsYaw, AreTheModelBoxTurnedMovedAndGrownByTheMargin) {
    const uint32_t b = buildingAt(buildingType(), 1000, 2000);
    level().w.putI16(b + 12, GetParam().yaw);
    loadOrFail();
    BuildingBounds out{};
    ASSERT_EQ(buildingComputeBounds(placement(b), &out, 120), 1);
    const std::array<int, 6> want = GetParam().bounds;
    const std::array<int, 6> got = boundsOf(out);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuildingBoundsYaw,
    // The model: the box x -100..100, y -50..50, z 0..300 and its damage plate 2 in front of it (y -52).
    ::testing::Values(BoundsCase{"NoYaw", 0, {780, 1220, 1828, 2170, -120, 420}},
                      // A quarter turn swaps the x and y extents (x' = -y, y' = x).
                      BoundsCase{"QuarterTurn", 1024, {830, 1172, 1780, 2220, -120, 420}},
                      // An eighth of a turn: every corner counts; x' = (x - y) 0.7071 reaches
                      // (220 + 172) 0.7071 = 277.2 and -(220 + 170) 0.7071 = -275.8, y' = (x + y) 0.7071
                      // the same the other way round.
                      BoundsCase{"EighthTurn", 512, {724, 1277, 1722, 2276, -120, 420}}),
    CaseName());

TEST_F(Building, TakesHitsFromHeroAttacksOnlyAndShakesTheCamera) {
    const uint32_t b = buildingAt(buildingType(), 0, 0);
    loadOrFail();
    Object* obj = spawn(b);
    hit(obj, kContactHit, 3); // a hero body contact
    EXPECT_EQ(buildingHits(placement(b)), 0);
    attack(obj);
    EXPECT_EQ(buildingHits(placement(b)), 1);
    EXPECT_EQ(obj->state(), BLDG_HIT);
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"shake 20,400"}));
}

TEST_F(Building, IgnoresASecondHitWithinTheFirst18FramesOfTheHitAnimation) {
    const uint32_t b = buildingAt(buildingType(), 0, 0);
    loadOrFail();
    Object* obj = spawn(b);
    attack(obj);
    frames(17);
    EXPECT_EQ(obj->frame, 17);
    attack(obj);
    EXPECT_EQ(buildingHits(placement(b)), 1);
    frames(1);
    attack(obj);
    EXPECT_EQ(buildingHits(placement(b)), 2);
}

TEST_F(Building, ShowsItsHitsAsTextureFramesAndFlickersOneHitFromCollapse) {
    const uint32_t b = buildingAt(buildingType(), 0, 0);
    loadOrFail();
    Object* obj = spawn(b);
    attack(obj);
    frames(1);
    EXPECT_EQ(obj->texFrame, 1);
    for (int i = 1; i < kBuildingMaxHits - 1; ++i) {
        frames(kBuildingHitFrames);
        attack(obj);
    }
    ASSERT_EQ(buildingHits(placement(b)), kBuildingMaxHits - 1);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        frames(1);
        seen.push_back(obj->texFrame);
    }
    // hits + 1 on the even frames of the game's counter.
    std::vector<int> want;
    for (uint32_t f = gs->frameCount - 4; f < gs->frameCount; ++f)
        want.push_back((f & 1) == 0 ? kBuildingMaxHits : kBuildingMaxHits - 1);
    EXPECT_EQ(seen, want);
}

TEST_F(Building, AtMaxHitsIgnoresContactsCollapsesAndIsKilledAfterThePeriod) {
    const uint32_t b = buildingAt(buildingType(), 0, 0);
    type("explode", "explode_", {}, 20);
    loadOrFail();
    Object* obj = spawn(b);
    for (int i = 0; i < kBuildingMaxHits; ++i) {
        attack(obj);
        frames(18);
    }
    ASSERT_EQ(buildingHits(placement(b)), kBuildingMaxHits);
    EXPECT_TRUE(obj->flags & OBJ_KEEP_ALIVE);
    BuildingBounds out{};
    EXPECT_EQ(buildingComputeBounds(placement(b), &out, 120), 0);
    captured().clear();
    attack(obj);
    EXPECT_EQ(buildingHits(placement(b)), kBuildingMaxHits);
    EXPECT_TRUE(captured().of(Svc::CameraShake).empty());
    // The hit animation settles 6 frames before its end (frame 24): the collapse is due, then starts.
    frames(kBuildingHitFrames - 6 - 18 + 1);
    EXPECT_EQ(obj->state(), BLDG_COLLAPSING);
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds().back().id, kBuildingCollapseSound);
    EXPECT_EQ(captured().sounds().back().range, kBuildingCollapseRange);
    const Placement* p = placement(b);
    frames(kBuildingCollapsePeriod - 2);
    EXPECT_EQ(p->liveObject(), addr32(obj));
    frames(1);
    EXPECT_EQ(p->liveObject(), 0u);
    // Spent: the planner and the boss leave it out.
    EXPECT_EQ(buildingComputeBounds(p, &out, 120), 0);
}

TEST_F(Building, KeepsItsHitsAcrossARespawn) {
    const uint32_t b = buildingAt(buildingType(), 0, 0);
    loadOrFail();
    Object* obj = spawn(b);
    attack(obj);
    frames(18);
    attack(obj);
    obj->flags &= ~OBJ_KEEP_ALIVE;
    objectMarkDead(list, obj);
    objectSweepDead(list, kSweepMaskCull);
    ASSERT_EQ(placement(b)->liveObject(), 0u);
    Object* again = spawn(b);
    ASSERT_NE(again, nullptr);
    frames(1);
    EXPECT_EQ(again->texFrame, 2);
    EXPECT_EQ(buildingHits(placement(b)), 2);
}

TEST_F(Building, StartsFromItsParameterWordAndALevelLoadStartsAgain) {
    const uint32_t b = buildingAt(buildingType(), 0, 0);
    level().params(b, ParamBlock().u32(3));
    loadOrFail();
    Object* obj = spawn(b);
    EXPECT_EQ(buildingHits(placement(b)), 3);
    frames(20);
    attack(obj);
    EXPECT_EQ(buildingHits(placement(b)), 4);
    // The block is level data: it keeps the level's count, and the next play starts from it.
    EXPECT_EQ(rd32(ptr32<uint8_t>(placement(b)->params(), 4)), 3u);
    loadOrFail();
    EXPECT_EQ(buildingHits(placement(b)), 3);
}

TEST_F(Building, WithoutDamageFramesHasOneHit) {
    // One texture frame is a still picture, not a flip-book.
    const uint32_t b = buildingAt(buildingType("plain", {100, 50, 150}, 1), 0, 0);
    loadOrFail();
    Object* obj = spawn(b);
    EXPECT_EQ(scriptData<BuildingData>(obj).maxHits, 1);
    attack(obj);
    EXPECT_EQ(buildingHits(placement(b)), 1);
}

TEST_F(Building, TheTheatreTakesOneHitAndReleasesAPowerBug) {
    const uint32_t t = buildingAt(buildingType("theatre"), 500, 0);
    type("ptbug", "ptbug___", {4}, 20);
    loadOrFail();
    Object* obj = spawn(t);
    EXPECT_EQ(scriptData<BuildingData>(obj).theatre, 1);
    EXPECT_FALSE(obj->flags & OBJ_SCRIPT_TEX_FRAME);
    attack(obj);
    frames(kBuildingHitFrames - 6 + 1);
    EXPECT_EQ(obj->state(), BLDG_COLLAPSING);
    std::vector<Object*> bugs;
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, "ptbug___")) bugs.push_back(o);
    ASSERT_EQ(bugs.size(), 1u);
    EXPECT_EQ(objectParent(bugs[0]), nullptr);
    EXPECT_EQ(bugs[0]->pos.z, 200);
    EXPECT_EQ(captured().sounds().front().id, kTheatreBugSound);
}

} // namespace
