// The camera lift's hop, bounces and glided view; the tilting flap; the sinking and rising platforms.
#include "game/scripts/unreg/lifts.h"

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Lifts : public ScriptTest {
  protected:
    std::vector<Object*> members;
    // A group: the type under test at member 0 (placed at (0, 0, 500)), then plain members 1 to 4
    // (member 4 at (1000, 2000, 800)).
    Object* build(const char* script, std::vector<int16_t> anims = {}, bool block = false) {
        const uint32_t p = level().place(type("thing", script, anims), 0, 0, 500);
        if (block) level().params(p, ParamBlock().u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0));
        std::vector<uint32_t> list{p};
        const uint32_t plain = type("plain", "");
        for (int i = 1; i <= 4; ++i)
            list.push_back(level().place(plain, i == 4 ? 1000 : 0, i == 4 ? 2000 : 0, i == 4 ? 800 : 0));
        level().group(list);
        loadWithReason();
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        recordViews();
        heroAt(0, 0, 600);
        Object* o = spawn(list[0]);
        members = {o};
        for (size_t i = 1; i < list.size(); ++i)
            members.push_back(spawn(list[i]));
        return o;
    }
    void standOn(Object* o) {
        Touch t;
        t.otherKind = kContactStoodOn;
        touch(o, t);
    }
};

// A hop lands on the placement height and bounces at 64, 48, 32 and 16, then rests and wakes member 1
// with state 3.
TEST_F(Lifts, CameraLiftBouncesFourTimesThenWakesMemberOne) {
    Object* lift = build("camlift_");
    CameraLiftData& d = scriptData<CameraLiftData>(lift);
    EXPECT_EQ(d.gravity, -16);
    EXPECT_EQ(d.hang, 4);
    EXPECT_TRUE(lift->flags & OBJ_KEEP_ALIVE);
    d.state = LIFT_HOP;
    d.speed = 96;
    std::vector<int32_t> bounces;
    for (int i = 0; i < 200 && d.state != LIFT_REST; ++i) {
        const int32_t before = d.bounceSpeed;
        frames();
        EXPECT_GE(lift->pos.z, 500);
        if (d.state == LIFT_BOUNCE && d.bounceSpeed != before) bounces.push_back(d.bounceSpeed);
    }
    EXPECT_EQ(bounces, (std::vector<int32_t>{64, 48, 32, 16}));
    EXPECT_EQ(d.state, LIFT_REST);
    EXPECT_EQ(lift->pos.z, 500);
    EXPECT_EQ(members[1]->state(), 3);
}

// The apex pause runs only while the hang word is 0: left at 4 the lift never stands still in the air.
TEST_F(Lifts, CameraLiftNeverPausesWithTheHangWordAtFour) {
    Object* lift = build("camlift_");
    CameraLiftData& d = scriptData<CameraLiftData>(lift);
    d.state = LIFT_HOP;
    d.speed = 72; // 72, 56, 40, 24, 8, -8: never standing still at 0
    for (int i = 0; i < 200 && d.state == LIFT_HOP; ++i) {
        const int16_t z = lift->pos.z;
        frames();
        EXPECT_NE(lift->pos.z, z) << i;
    }
    EXPECT_EQ(d.state, LIFT_BOUNCE);
}
TEST_F(Lifts, CameraLiftHangsFortySixFramesWithTheHangWordClear) {
    Object* lift = build("camlift_");
    CameraLiftData& d = scriptData<CameraLiftData>(lift);
    d.state = LIFT_HOP;
    d.speed = 72;
    d.hang = 0;
    int still = 0;
    for (int i = 0; i < 200 && d.state == LIFT_HOP; ++i) {
        const int16_t z = lift->pos.z;
        frames();
        if (lift->pos.z == z) ++still;
    }
    EXPECT_EQ(still, 45) << "46 counted frames, the last of which moves on";
    EXPECT_EQ(d.hang, 4);
}

// Riding the lift with member 2 awake: the camera's view words are saved in the block, the view glides
// from the camera to member 4 over 30 frames, and arriving wakes member 2 with state 3; stepping off
// gives the saved words back.
TEST_F(Lifts, CameraLiftGlidesTheViewToMemberFourAndGivesItBack) {
    Object* lift = build("camlift_", {}, true);
    members[2]->state() = 1;
    members[2]->script[11] = 7;
    gCamera.position = SVector{100, 200, 300};
    gCamera.distance = 1500;
    gCamera.viewAngles[2] = 1234;
    for (int i = 0; i < 30; ++i) {
        standOn(lift);
        frames();
    }
    ASSERT_EQ(recordedViews().size(), 30u);
    EXPECT_EQ(recordedViews().back().at, (std::array<int16_t, 3>{1000, 2000, 800}));
    EXPECT_EQ(recordedViews().back().distance, -3000);
    EXPECT_EQ(recordedViews()[0].at[0], 100 + 900 / 30);
    EXPECT_EQ(scriptData<CameraLiftData>(lift).glide, GLIDE_ARRIVED);
    EXPECT_EQ(members[2]->state(), 3);
    EXPECT_EQ(members[2]->script[11], 0u);
    gCamera.distance = 99;
    gCamera.viewAngles[2] = 5;
    frames();
    EXPECT_EQ(gCamera.distance, 1500);
    EXPECT_EQ(gCamera.viewAngles[2], 1234);
    EXPECT_EQ(scriptData<CameraLiftData>(lift).held, 0);
}

// A hero who steps off before the glide starts (member 2 asleep) only clears the held flag.
TEST_F(Lifts, SteppingOffBeforeTheGlideOnlyClearsTheHeldFlag) {
    Object* lift = build("camlift_", {}, true);
    gCamera.distance = 1500;
    standOn(lift);
    frames();
    EXPECT_EQ(scriptData<CameraLiftData>(lift).held, 1);
    gCamera.distance = 99;
    frames();
    EXPECT_EQ(scriptData<CameraLiftData>(lift).held, 0);
    EXPECT_EQ(gCamera.distance, 99);
    EXPECT_TRUE(recordedViews().empty());
}

// The flap tips to 1024 by 64, wobbles by 16 changing direction every 6 frames, settles only after 52
// wobble frames and once member 3's linked word is 0, then drops by 256 and wakes member 3.
TEST_F(Lifts, TiltingFlapTipsWobblesAndSettles) {
    Object* flap = build("tiltflap");
    TiltFlapData& d = scriptData<TiltFlapData>(flap);
    d.engine.state = 1;
    frames(16);
    EXPECT_EQ(flap->rot.y, 1024);
    EXPECT_EQ(d.engine.state, 2);
    members[3]->script[kLinkedWordIndex] = 1;
    frames(6);
    EXPECT_EQ(flap->rot.y, 1024 - 6 * 16);
    frames(6);
    EXPECT_EQ(flap->rot.y, 1024) << "back up";
    frames(60);
    EXPECT_EQ(d.engine.state, 2) << "member 3's linked word holds it";
    members[3]->script[kLinkedWordIndex] = 0;
    frames();
    EXPECT_EQ(d.engine.state, 3);
    while (d.engine.state == 3)
        frames();
    EXPECT_EQ(flap->rot.y, 0);
    EXPECT_EQ(members[3]->state(), 1);
}

TEST_F(Lifts, TiltingFlapSettlesNoSoonerThanFiftyTwoWobbleFrames) {
    Object* flap = build("tiltflap");
    TiltFlapData& d = scriptData<TiltFlapData>(flap);
    d.engine.state = 2;
    d.direction = 1;
    frames(51);
    EXPECT_EQ(d.engine.state, 2);
    frames();
    EXPECT_EQ(d.engine.state, 3);
}

// Stood on, the platform wakes member 2, writes 2 into member 0's linked word and sinks by 20 until it
// is more than 128 down; state 3 (from outside) brings it back up; the hero is not moved.
TEST_F(Lifts, SinkingPlatformSinksAndRisesAgain) {
    Object* p = build("sinkplat");
    standOn(p);
    frames();
    EXPECT_EQ(members[2]->state(), 1);
    EXPECT_EQ(int32_t(p->script[kLinkedWordIndex]), 2) << "member 0 is the platform itself";
    frames(10);
    EXPECT_EQ(p->state(), 2);
    EXPECT_EQ(p->pos.z, 500 - 140);
    EXPECT_EQ(hero->pos.z, 600);
    p->state() = 3;
    frames(7);
    EXPECT_EQ(p->pos.z, 500);
    EXPECT_EQ(p->state(), 0);
}

// The rising platform plays animation 2, loops from frame 23, rises 10 a frame and carries the hero
// once he has stood on it.
TEST_F(Lifts, RisingPlatformRisesAndCarriesTheHero) {
    Object* p = build("riseplat", {4, 4, 30});
    EXPECT_EQ(p->anim, 2);
    frames(3);
    EXPECT_EQ(hero->pos.z, 600) << "not yet stood on";
    standOn(p);
    frames(30);
    EXPECT_EQ(p->pos.z, 500 + 33 * 10);
    EXPECT_EQ(hero->pos.z, 600 + 30 * 10);
    EXPECT_GE(p->frame, 23);
}

// An animation shorter than 24 frames loops on its last frame, never past it.
TEST_F(Lifts, RisingPlatformWithAShortAnimationStaysInIt) {
    Object* p = build("riseplat", {4, 4, 6});
    for (int i = 0; i < 20; ++i) {
        frames();
        EXPECT_LE(p->frame, 5);
    }
}

} // namespace
