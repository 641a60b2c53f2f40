// The spline flyer, the track lift and the track light on their key tracks.
#include "game/scripts/unreg/riders.h"

#include <gtest/gtest.h>

#include "game/objects/objref.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// What the light service was asked.
struct LightCalls {
    std::vector<TrackLightRecord> added;
    std::vector<const TrackLightRecord*> records;
    std::vector<uint32_t> removed;
};
LightCalls& lights() {
    static LightCalls c;
    return c;
}

class Riders : public ScriptTest {
  protected:
    Object* parent = nullptr;
    uint32_t childType = 0;
    // A parent at the origin whose track runs (0, 0, 0) -> (1000, 0, 0) -> (1000, 1000, 0), ten frames a
    // key, with block word 3 = `radius`; the child type runs `script`.
    void build(const char* script, int32_t radius = 300) {
        const uint32_t p = level().place(type("parent", "", {}, 40, {}, DEF_KEYS_NO_START), 0, 0, 0);
        level().params(p, ParamBlock().u32(0).u32(0).u32(0).i32(radius));
        level().keys(p, {{{10, 0, 0, 0}}, {{10, 1000, 0, 0}}, {{10, 1000, 1000, 0}}});
        childType = type("child", script);
        loadWithReason();
        lights() = LightCalls{};
        gScriptServices.lightAdd = [](const void* r) -> uint32_t {
            lights().added.push_back(*static_cast<const TrackLightRecord*>(r));
            lights().records.push_back(static_cast<const TrackLightRecord*>(r));
            return 7;
        };
        gScriptServices.lightRemove = [](uint32_t h) { lights().removed.push_back(h); };
        heroAt(5000, 5000, 0);
        parent = spawn(p);
    }
    Object* child() { return objectSpawnChild(parent, def(childType)); }
};

// The lift starts on the first key and rides the parent's track 50 units a frame, carrying a hero who
// stands on it by its own change, and goes at the last key.
TEST_F(Riders, TrackLiftRidesToTheLastKeyCarryingTheHero) {
    build("trklift_");
    Object* lift = child();
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(lift->flags & OBJ_NOT_KEY_DRIVEN);
    EXPECT_EQ(xyz(lift->pos), (std::array<int, 3>{0, 0, 0}));
    ObjectRef ref;
    objectRefSet(&ref, lift);
    heroAt(10, 10, 50);
    for (int i = 0; i < 5; ++i) {
        const SVector liftBefore = lift->pos, heroBefore = hero->pos;
        Touch t;
        t.otherKind = kContactStoodOn;
        touch(lift, t);
        frames();
        EXPECT_EQ(hero->pos.x - heroBefore.x, lift->pos.x - liftBefore.x);
        EXPECT_EQ(hero->pos.y - heroBefore.y, lift->pos.y - liftBefore.y);
    }
    EXPECT_NEAR(lift->pos.x, 250, 5) << "50 a frame along the curve";
    const SVector heroAfter = hero->pos;
    frames();
    EXPECT_EQ(xyz(hero->pos), xyz(heroAfter)) << "not stood on this frame";
    for (int i = 0; i < 60 && !gone(ref); ++i)
        frames();
    EXPECT_TRUE(gone(ref));
}

// The light: its record (magenta, the parent's word 3 as radius and its square) goes to the light
// service; it follows the track and gives the light back by its handle when it goes at the last key.
TEST_F(Riders, TrackLightFollowsAndGivesItsLightBack) {
    build("trklight", 300);
    Object* light = child();
    ASSERT_EQ(lights().added.size(), 1u);
    const TrackLightRecord& r = lights().added[0];
    EXPECT_EQ((std::array<int, 4>{r.colour[0], r.colour[1], r.colour[2], r.colour[3]}),
              (std::array<int, 4>{255, 0, 255, 0}));
    EXPECT_EQ(r.radius, 300);
    EXPECT_EQ(r.radiusSquared, 90000);
    frames(5);
    EXPECT_EQ(lights().records[0]->position[0], light->pos.x) << "the record the handle names moves";
    EXPECT_GT(light->pos.x, 0);
    for (int i = 0; i < 40 && lights().removed.empty(); ++i)
        frames();
    EXPECT_EQ(lights().removed, std::vector<uint32_t>{7});
}

// Without a parent track the riders stay where they are made.
TEST_F(Riders, WithoutATrackNothingMoves) {
    const uint32_t p = level().place(type("parent", ""), 100, 0, 0);
    childType = type("child", "trklift_");
    loadWithReason();
    parent = spawn(p);
    Object* lift = child();
    frames(5);
    EXPECT_EQ(xyz(lift->pos), (std::array<int, 3>{100, 0, 0}));
}

class SplineFlyer : public ScriptTest {
  protected:
    Object* build(const std::vector<std::array<int16_t, 4>>& keys) {
        const uint32_t p = level().place(type("flyer", "splinfly"), 0, 0, 0);
        level().keys(p, keys);
        loadWithReason();
        return spawn(p);
    }
};

// The flyer follows its own track and faces its way: flying along +x it turns to yaw 3072 level.
TEST_F(SplineFlyer, FacesItsDirectionOfTravel) {
    Object* f = build({{{10, 0, 0, 0}}, {{10, 1000, 0, 0}}, {{10, 1000, 1000, 0}}});
    EXPECT_TRUE(f->flags & OBJ_NOT_KEY_DRIVEN);
    frames(3);
    EXPECT_GT(f->pos.x, 0);
    EXPECT_EQ(f->pos.y, 0);
    EXPECT_NEAR(f->rot.z & 4095, 3072, 2);
    EXPECT_NEAR(f->rot.x, 0, 2);
    EXPECT_EQ(f->rot.y, 0);
}

} // namespace
