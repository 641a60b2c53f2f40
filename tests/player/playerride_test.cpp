#include "game/player/playerride.h"

#include <gtest/gtest.h>

#include "player/hero_fixture.h"

#include <cstring>
#include <vector>

#include "game/core/pad.h"
#include "game/objects/keytrack.h"
#include "game/player/playerhooks.h"
#include "game/player/playerstates.h"

namespace {

class HeroRide : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        start(heroStatesSpec());
        hero->pos = {0, 0, 500};
        hero->refPos = hero->pos;
        playerStateWord(hero) = PS_FALL;
        hero->anim = 19;
    }

    // A type whose script name is `script` (8 characters).
    ObjectDef* type(const char* script) {
        ObjectDef* def = memPackNew<ObjectDef>();
        *def = ObjectDef{};
        char* name = memPackNew<char>(8);
        std::memcpy(name, script, 8);
        wr32(def->raw + 32, addr32(name));
        return def;
    }
    // A key set whose position track runs through `points`, one frame per key.
    Addr32 path(const std::vector<SVector>& points) {
        uint8_t* keys = memPackNew<uint8_t>(uint32_t(kVectorKeyBytes * points.size()));
        std::memset(keys, 0, kVectorKeyBytes * points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            uint8_t* k = keys + kVectorKeyBytes * i;
            wr16(k, 1);
            wr16(k + 2, uint16_t(points[i].x));
            wr16(k + 4, uint16_t(points[i].y));
            wr16(k + 6, uint16_t(points[i].z));
        }
        KeyTrack* track = memPackNew<KeyTrack>();
        *track = KeyTrack{};
        wr32(track->raw, addr32(keys));
        wr16(track->raw + 4, uint16_t(points.size()));
        KeySet* set = memPackNew<KeySet>();
        *set = KeySet{};
        wr32(set->raw, addr32(track));
        return addr32(set);
    }
    // A live object of `def` placed at `at`, with `keySet` as its placement's path record.
    Object* object(ObjectDef* def, SVector at, Addr32 keySet) {
        Object* obj = objectPoolTake(gs->objectList);
        Placement* placement = memPackNew<Placement>();
        *placement = Placement{};
        wr32(placement->raw + 40, keySet);
        obj->def = def;
        obj->placement = placement;
        obj->pos = at;
        return obj;
    }
    bool grab(Object* obj) {
        ps->setU32(pst::kSlider, addr32(obj));
        playerTryGrabSlider(hero);
        return playerStateWord(hero) == PS_SLIDER;
    }
    // One update with the hero hanging (no contact) and `pressed` on the first pad.
    void ride(uint32_t pressed = 0) {
        ps->setI16(pst::kContactFlags, 0);
        frame(pressed);
    }
};

TEST_F(HeroRide, GrabbingASliderStartsTheTrackRide) {
    Object* slider =
        object(type("slider__"), {0, 0, 600}, path({{0, 100, 600}, {50, 100, 600}, {100, 100, 600}}));
    playerVelocity(hero)[0] = 9;
    playerVelocity(hero)[2] = -20;
    hero->script[kPlayerGravityWord] = uint32_t(-4);
    ASSERT_TRUE(grab(slider));
    EXPECT_EQ(hero->anim, 51);
    EXPECT_EQ(hero->frame, 0);
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
    EXPECT_TRUE(playerFlagsWord(hero) & PF_RIDING);
    for (int w = 0; w <= kPlayerSpeedWordB; ++w)
        EXPECT_EQ(hero->script[w], 0u) << "word " << w;
    // The first point is within 256 of the hero: it moves right onto it.
    EXPECT_EQ(hero->pos.x, 0);
    EXPECT_EQ(hero->pos.y, 100);
    EXPECT_EQ(hero->pos.z, 600);
    EXPECT_TRUE(gCamera.lock & 0x6);
}

TEST_F(HeroRide, RefusesASecondGrabAndAPathlessObject) {
    Object* slider = object(type("slider__"), {0, 0, 600}, path({{0, 100, 600}, {50, 100, 600}}));
    Object* pathless = object(type("slider__"), {0, 0, 600}, 0);
    EXPECT_FALSE(grab(pathless));
    EXPECT_FALSE(grab(nullptr));
    ASSERT_TRUE(grab(slider));
    EXPECT_FALSE(playerRideStart(hero, slider)) << "a ride is on";
}

TEST_F(HeroRide, TheTrackCarriesTheHeroAndJumpLetsGoDropping200) {
    Object* slider =
        object(type("slider__"), {0, 0, 600},
               path({{0, 100, 600}, {40, 100, 600}, {80, 100, 600}, {120, 100, 600}, {160, 100, 600}}));
    ASSERT_TRUE(grab(slider));
    for (int i = 0; i < kHeroStateAnimFrames; ++i)
        ride(); // the grab plays out in place
    EXPECT_EQ(hero->anim, 50);
    EXPECT_EQ(hero->pos.x, 0);
    ride();
    EXPECT_EQ(hero->pos.x, 40);
    EXPECT_EQ(hero->pos.y, 100);
    EXPECT_EQ(hero->rot.z, 1024) << "facing +x, the way it moved";
    EXPECT_EQ(playerStateWord(hero), PS_SLIDER);
    EXPECT_TRUE(hero->flags & kObjNoGravity);
    ride(PAD_JUMP);
    // Letting go: this frame's motion (40 on x) becomes the push velocity and the hero drops 200; the
    // same frame's move step then applies that push (and takes a quarter off it) and gravity pulls.
    EXPECT_EQ(hero->pos.x, 80 + 40);
    EXPECT_EQ(hero->pos.z, 600 - 200 + ps->i16(pst::kGravity));
    EXPECT_EQ(playerVelocity(hero)[0], 40 - 40 / 4) << "this frame's motion becomes the push velocity";
    EXPECT_EQ(playerVelocity(hero)[1], 0);
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
    EXPECT_EQ(hero->anim, 19);
    EXPECT_FALSE(hero->flags & kObjNoGravity);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_RIDING);
    EXPECT_EQ(hero->rot.x, 0);
    EXPECT_EQ(hero->rot.y, 0);
    EXPECT_EQ(hero->rot.z, ps->i16(pst::kHeading)) << "upright again, the yaw back on the heading";
    EXPECT_FALSE(gCamera.lock & 0x6);
}

TEST_F(HeroRide, TheTrackEndsAtItsLastKeyAndRunsTheSlidersSignal) {
    Object* slider = object(type("slider__"), {0, 0, 600}, path({{0, 100, 600}, {40, 100, 600}}));
    uint32_t* params = memPackNew<uint32_t>(3);
    params[0] = 1;
    params[1] = 0;
    params[2] = 0x10000; // a signal record: its stream follows the run flag
    slider->params = addr32(params);
    Addr32 ran = 0;
    static Addr32* sRan = &ran;
    gPlayerStateNeighbours.signalRun = [](Object*, Addr32 stream) { *sRan = stream; };
    ASSERT_TRUE(grab(slider));
    for (int i = 0; i < kHeroStateAnimFrames; ++i)
        ride();
    ride();
    EXPECT_EQ(playerStateWord(hero), PS_SLIDER);
    ride(); // the last key: nothing further
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
    EXPECT_EQ(ran, 0x10000u + 4);
}

TEST_F(HeroRide, ReversedFlagRidesThePathBackward) {
    Object* slider =
        object(type("slider__"), {0, 0, 600}, path({{0, 100, 600}, {40, 100, 600}, {80, 100, 600}}));
    ASSERT_TRUE(grab(slider));
    KeySet* set = ptr32<KeySet>(slider->placement->keySet());
    set->cursor(kKeySetPosition)->set(2, 0);
    hero->pos = {80, 100, 600};
    hero->anim = 50;
    playerFlagsWord(hero) |= PF_RIDE_REVERSED;
    ride();
    EXPECT_EQ(hero->pos.x, 40);
    EXPECT_EQ(hero->rot.z & 4095, 3072) << "facing -x";
}

// The swing: the hero circles the bar on an ellipse 2000 across and 1200 high, centred 200 below it,
// while it slides along the bar to the bar's y; it stops at the top and lets go there.
TEST_F(HeroRide, TheSwingCirclesTheBarWithRadii2000And1200) {
    const SVector bar{1000, 300, 2000};
    Object* swing = object(type("swing___"), bar, path({{0, 0, 0}}));
    hero->pos = {int16_t(bar.x + 1500), 0, bar.z}; // level with the bar: angle 0
    ASSERT_TRUE(grab(swing));
    EXPECT_EQ(hero->anim, 49);
    EXPECT_EQ(int32_t(swing->script[kSwingModeWord]), 1);
    EXPECT_EQ(int32_t(swing->script[kSwingRadiusWord]), 1200);
    EXPECT_EQ(int32_t(swing->script[kSwingYStepWord]), 128);
    EXPECT_EQ(int32_t(swing->script[kSwingAngleStepWord]), 136);
    EXPECT_EQ(playerCallsNamed("musicVariable"), 1);
    int frames = 0;
    while (playerStateWord(hero) == PS_SLIDER && frames < 100) {
        ride();
        ++frames;
        if (playerStateWord(hero) != PS_SLIDER) break;
        const double dx = (hero->pos.x - bar.x) / 2000.0, dz = (hero->pos.z - (bar.z - 200)) / 1200.0;
        if (int32_t(swing->script[kSwingStateWord]) == 0) {
            EXPECT_NEAR(dx * dx + dz * dz, 1.0, 0.01) << frames;
        }
        EXPECT_LE(hero->pos.y, bar.y);
    }
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
    EXPECT_EQ(hero->anim, 19);
    EXPECT_EQ(hero->pos.x, bar.x) << "let go at the top";
    EXPECT_EQ(hero->pos.y, bar.y);
    EXPECT_NEAR(hero->pos.z, bar.z - 200 + 1200, 12) << "near the top of the ellipse";
    EXPECT_EQ(int32_t(swing->script[kSwingModeWord]), -1);
    // Seven steps of 136 bring the angle within a step of the top (952), where it stops; the slide
    // along y (300 in steps of 128) is over by then; the next frame lets go.
    EXPECT_EQ(frames, 8);
}

TEST_F(HeroRide, SwingStartAngleChoosesTheTurnDirection) {
    const struct {
        const char* name;
        int16_t dx, dz, heroY;
        int32_t angleStep, yStep;
    } cases[] = {
        {"angle 0", 1000, 0, 0, 136, 128},
        {"exactly 1024 (above)", 0, 1000, 0, 136, 128},
        {"beyond 1024 (behind)", -1000, 10, 600, -136, -128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SVector bar{0, 300, 2000};
        Object* swing = object(type("swing___"), bar, path({{0, 0, 0}}));
        playerFlagsWord(hero) &= ~PF_RIDING;
        hero->pos = {c.dx, c.heroY, int16_t(bar.z + c.dz)};
        ASSERT_TRUE(playerRideStart(hero, swing));
        EXPECT_EQ(int32_t(swing->script[kSwingAngleStepWord]), c.angleStep);
        EXPECT_EQ(int32_t(swing->script[kSwingYStepWord]), c.yStep);
    }
}

} // namespace
