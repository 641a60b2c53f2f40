// Floating lamp: its starts, the rise and the lighting, the hero's light byte and the near signals, the
// colours of its light group, the switch and the chain, its skeletons, and its colours given back at
// removal.
#include "game/scripts/horror/fltlamp.h"

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/scripts/horror/skel.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

// A squared distance, compared without taking a root: a hero 500 away gives 250000 and is near,
// one exactly 1000 away is not.
constexpr uint32_t kRange = 1000 * 1000;

class Lamp : public HorrorTest {
  protected:
    // These name records in the level data and are filled in by build(); skel is used by the
    // skeleton tests only.
    uint32_t lamp = 0, lampDef = 0, light0 = 0, light1 = 0, nearA = 0, nearB = 0, skel = 0;
    // Differs from both colours the lamp steers toward, (180, 0, 0) and (0, 180, 0). The blue of
    // 40 shows whether blue was cleared and later restored. A test that wants another colour must
    // set it before build().
    std::array<uint8_t, 3> colour = {0, 180, 40}; // of the group's lights in the file
    // A lamp at (0, 0, 0) with its flags, a group of two lights (id 7) and the byte it lights the hero
    // with; near signal A adds to logic variable 1, B to variable 2.
    void build(uint16_t flags, uint8_t heroLight = kHeroLit, int16_t height = 0, int16_t chain = 0,
               int16_t group = 7) {
        // The last list holds the words shared by all lamps of this type: first the squared range,
        // then the word that records a switched lamp.
        lampDef = type("fltlamp", "fltlamp_", {8, 40}, 40, {kRange, 0});
        lamp = level().place(lampDef, 0, 0, 0);
        light0 = level().light(colour, {0, 0, 300}, 500);
        light1 = level().light(colour, {100, 0, 300}, 500);
        // The group in the level always has id 7. The group argument is only the id the lamp looks
        // for, so passing 99 gives a lamp whose group can't be found.
        level().lightGroup(7, {light0, light1});
        nearA = countingSignal(1);
        nearB = countingSignal(2);
        // The order and width of these fields are the lamp's parameter layout: four 16-bit values,
        // two bytes, then zeros that bring the two signal pointers to offsets 16 and 20.
        level().params(lamp, ParamBlock().i16(int16_t(flags)).i16(height).i16(chain).i16(group).u8(heroLight).u8(0)
                                 .i16(0).u32(0).ptr(nearA).ptr(nearB));
    }
    Object* make(uint16_t flags, uint8_t heroLight = kHeroLit) {
        build(flags, heroLight);
        loadOrFail();
        // The hero is put out of range before the lamp is spawned, so no approach is registered
        // until a test moves him.
        heroAt(5000, 0, 0);
        return spawn(lamp);
    }
    std::array<int, 3> rgb(uint32_t l) { return {at(l)[8], at(l)[9], at(l)[10]}; }
    // Offset 28 of the type holds the address of its shared words. Subtracting image turns it into
    // an offset, and 4 bytes on lies the switched word.
    uint16_t switched() { return rd16(at(rd32(at(lampDef + 28)) - image + 4)); }
};

struct StartCase {
    const char* name;
    uint16_t flags;
    int32_t state;
    bool hidden;
};
class LampStarts : public Lamp, public ::testing::WithParamInterface<StartCase> {};

// Flags 0x3 ask for rising and off, and off wins. With 0x18 the proximity flag replaces the
// waiting state, but the hiding that came with waiting stays.
TEST_P(LampStarts, TakesItsStateFromItsFlagsTheLaterFlagWinning) {
    Object* obj = make(GetParam().flags);
    EXPECT_EQ(obj->state(), GetParam().state);
    EXPECT_EQ((obj->flags & OBJ_HIDDEN) != 0, GetParam().hidden);
    EXPECT_NE(obj->flags & OBJ_CLEANUP_INIT, 0u);
    EXPECT_NE(obj->flags & OBJ_SCRIPT_TEX_FRAME, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, LampStarts,
    ::testing::Values(StartCase{"None", 0, LAMP_HIDDEN_LOW, false}, StartCase{"Rising", 0x2, LAMP_RISING, false},
                      StartCase{"Off", 0x1, LAMP_OFF, false}, StartCase{"OffOverRising", 0x3, LAMP_OFF, false},
                      StartCase{"Lit", 0x4, LAMP_LIT, false}, StartCase{"Waiting", 0x8, LAMP_WAITING, true},
                      StartCase{"Proximity", 0x10, LAMP_OFF, false},
                      StartCase{"ProximityOverWaiting", 0x18, LAMP_OFF, true}),
    CaseName());

TEST_F(Lamp, ALitStartStandsHighAndTurnsItsLightsRed) {
    build(LAMP_START_LIT, kHeroLit, 100);
    loadOrFail();
    Object* obj = spawn(lamp);
    // No frame has run: the height and the red lights are both set at the start. The height
    // parameter lowers the lamp, here from 736 to 636.
    EXPECT_EQ(obj->pos.z, 736 - 100);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{180, 0, 0}));
    EXPECT_EQ(rgb(light1), (std::array<int, 3>{180, 0, 0}));
}

TEST_F(Lamp, RisesToItsHeightEasingTheLast64ThenLightsUpFor34Frames) {
    Object* obj = make(LAMP_START_RISING);
    int n = 0;
    int16_t last = obj->pos.z;
    // The limit of 100 ends the loop if the lamp never arrives. Since each frame must rise, the
    // state has to change on the very frame that reaches 736.
    while (obj->state() == LAMP_RISING && n < 100) {
        frames(1);
        ++n;
        EXPECT_GT(obj->pos.z, last);
        last = obj->pos.z;
    }
    EXPECT_EQ(obj->state(), LAMP_LIGHTING);
    EXPECT_EQ(obj->pos.z, 736);
    // 21 steps of 32 reach 672; the easing (24, 16, 8, 4, 2, 1, 1, ...) covers the last 64.
    EXPECT_GT(n, 21);
    frames(33);
    EXPECT_EQ(obj->state(), LAMP_LIGHTING);
    frames(1);
    EXPECT_EQ(obj->state(), LAMP_LIT);
    EXPECT_EQ(obj->anim, 0);
}

// While it rises its lights glow by 2 in red and green (their blue is left), beside the step toward red
// that a lamp away from the hero takes unless its first light is already red.
TEST_F(Lamp, ItsLightsGlowWhileItRises) {
    // Red at 180 and green at 0 already match the red target, so only the glow is left to see: 180
    // + 2 and 0 + 2.
    colour = {180, 0, 9};
    Object* obj = make(LAMP_START_RISING);
    frames(1);
    EXPECT_EQ(obj->state(), LAMP_RISING);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{182, 2, 9}));
    EXPECT_EQ(rgb(light1), (std::array<int, 3>{182, 2, 9}));
}

TEST_F(Lamp, LightsTheHeroWhileNearAndGivesHisLightBackTheFirstFrameAway) {
    Object* obj = make(LAMP_START_LIT, kHeroAlarm);
    // A value unlike the default 0, so that getting 3 back shows the old byte was saved and not
    // simply cleared.
    hero->light = 3;
    heroAt(500, 0, 0);
    frames(1);
    EXPECT_EQ(hero->light, kHeroAlarm);
    EXPECT_EQ(logicVariables[1], 1); // near signal A, once per approach
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kLampSound);
    EXPECT_EQ(captured().sounds()[0].volume, 110);
    EXPECT_EQ(captured().sounds()[0].range, 3200);
    // He stays near, so the signal must not run again; nearLast remembers the previous frame and
    // lets only the change from away to near count.
    frames(5);
    EXPECT_EQ(logicVariables[1], 1);
    EXPECT_EQ(lampView(obj).nearLast, 1);
    heroAt(1000, 0, 0); // d2 equal to the range: not near
    frames(1);
    EXPECT_EQ(hero->light, 3);
    // -1 means that no light byte is being kept for the hero.
    EXPECT_EQ(lampView(obj).savedHeroLight, -1);
}

TEST_F(Lamp, AHeroHigherOrLowerThan1023OrHeldIsNotNear) {
    Object* obj = make(LAMP_START_LIT);
    // Straight above or below the lamp the x-y distance is 0, so only the height can rule him out.
    heroAt(0, 0, -1024);
    frames(1);
    EXPECT_EQ(hero->light, 0);
    heroAt(0, 0, 0);
    playerMovementMode(hero) = PLAYER_MODE_HELD;
    frames(1);
    EXPECT_EQ(hero->light, 0);
    // The same spot with the normal mode lights him, which shows that the held mode alone had
    // prevented it.
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    frames(1);
    EXPECT_EQ(hero->light, kHeroLit);
    (void)obj;
}

TEST_F(Lamp, OnceAnyLampIsSwitchedAPlainLampRunsSignalB) {
    make(LAMP_START_LIT);
    // Sets the switched word directly. It belongs to the type and not to one lamp, so a lamp that
    // was never switched itself runs B instead of A.
    wr16(at(rd32(at(lampDef + 28)) - image + 4), 1);
    heroAt(0, 0, 0);
    frames(1);
    EXPECT_EQ(logicVariables[1], 0);
    EXPECT_EQ(logicVariables[2], 1);
}

// Away from the hero the lights step 18 toward red (180, 0), near him toward green (0, 180).
TEST_F(Lamp, TurnsItsLightsGreenNearTheHeroAndRedAway) {
    Object* obj = make(LAMP_START_LIT);
    frames(3);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{180, 0, 0}));
    heroAt(0, 0, 0);
    frames(1);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{162, 18, 0}));
    EXPECT_EQ(rgb(light1), (std::array<int, 3>{162, 18, 0}));
    // Ten steps of 18 in all cover the full 180, so both channels reach their targets exactly.
    frames(9);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{0, 180, 0}));
    // Further frames must not carry the colours past their targets.
    frames(3);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{0, 180, 0}));
    EXPECT_GE(obj->texFrame, 2);
    heroAt(5000, 0, 0);
    frames(10);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{180, 0, 0}));
    EXPECT_LE(obj->texFrame, 1);
}

TEST_F(Lamp, ALampWhoseGroupIsMissingLeavesEveryLightAlone) {
    build(LAMP_START_LIT, kHeroLit, 0, 0, 99);
    loadOrFail();
    Object* obj = spawn(lamp);
    heroAt(0, 0, 0);
    frames(5);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{0, 180, 40}));
    EXPECT_EQ(hero->light, kHeroLit); // it still lights the hero
    // Removal must leave the lights alone too, as this lamp never had colours of its own to give
    // back.
    objectFree(list, obj, 0);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{0, 180, 40}));
}

TEST_F(Lamp, GivesItsLightsBackTheirColourAtRemovalBlueIncluded) {
    Object* obj = make(LAMP_START_LIT);
    frames(2);
    // Blue is 0 by now, so the 40 expected after removal can only come from colours kept since the
    // start.
    ASSERT_EQ(rgb(light1), (std::array<int, 3>{180, 0, 0}));
    objectFree(list, obj, 0);
    EXPECT_EQ(rgb(light0), (std::array<int, 3>{0, 180, 40}));
    EXPECT_EQ(rgb(light1), (std::array<int, 3>{0, 180, 40}));
}

TEST_F(Lamp, ASwitchShowsAnOffLampAndMarksTheTypeSwitched) {
    build(LAMP_START_OFF);
    // The signal is part of the level data, so it has to be made before loading.
    const uint32_t sig = countingSignal(3);
    loadOrFail();
    heroAt(5000, 0, 0);
    Object* obj = spawn(lamp);
    obj->scale = SVector{1, 1, 1};
    obj->flags |= OBJ_HIDDEN;
    // Throws the switch by hand: a signal address is written at offset 44 of the placement. The
    // lamp must act on it on the next frame and clear it, so that deathSignal() reads 0 and the
    // switch works once.
    wr32(placement(lamp)->raw + 44, addr(sig));
    frames(1);
    EXPECT_EQ(obj->state(), LAMP_GROWING);
    EXPECT_FALSE(obj->flags & OBJ_HIDDEN);
    EXPECT_EQ(switched(), 1);
    EXPECT_EQ(placement(lamp)->deathSignal(), 0u);
    // From scale 1 to the full 4096 in 16 frames. The lamp then goes back to LAMP_OFF, now
    // visible.
    frames(16);
    EXPECT_EQ(obj->scale.x, 4096);
    EXPECT_EQ(obj->state(), LAMP_OFF);
}

// Lamps and skeletons --------------------------------------------------------------------------------

class LampAndSkeleton : public Lamp {
  protected:
    Object* lampObj = nullptr;
    Object* skelObj = nullptr;
    // The group call ties the skeleton to the lamp. Its two keys give it a patrol between x -2000
    // and -2500, well away from both the lamp and the hero.
    void buildPair(uint8_t heroLight) {
        level().floor(-8000, -8000, 8000, 8000, 0);
        build(LAMP_START_LIT, heroLight);
        skel = level().place(type("skel", "skel____", {8, 8, 8}), -2000, 0, 0);
        level().keys(skel, {{20, -2000, 0, 0}, {20, -2500, 0, 0}});
        level().group({lamp, skel});
        loadOrFail();
        heroAt(5000, 0, 0);
        lampObj = spawn(lamp);
        skelObj = spawn(skel);
    }
};

TEST_F(LampAndSkeleton, AHeroNearAnAlarmLampSendsItsSkeletonToCircleIt) {
    buildPair(kHeroAlarm);
    heroAt(300, 0, 0);
    frames(1);
    EXPECT_EQ(skelLamp(skelObj), lampObj);
    EXPECT_EQ(skelView(skelObj).slotAngle, 0);
    frames(8);
    EXPECT_EQ(skelObj->state(), SKEL_CIRCLE);
    const int64_t dx = skelObj->pos.x - lampObj->pos.x, dy = skelObj->pos.y - lampObj->pos.y;
    // The squares are compared, so the tolerance is 2 * r * 3, about what an error of 3 units in
    // the radius makes.
    EXPECT_NEAR(double(dx * dx + dy * dy), 1050.0 * 1050.0, 2 * 1050.0 * 3);
}

TEST_F(LampAndSkeleton, AHeroNearALampThatLightsHimIsChased) {
    buildPair(kHeroLit);
    heroAt(300, 0, 0);
    frames(2);
    EXPECT_EQ(skelObj->state(), SKEL_CHASE);
    // The hero stands at y 0 to the right of the skeleton, so this is how far apart they are, some
    // 2300 units. After 30 frames the distance along x and y together must be smaller.
    const int32_t before = 300 - skelObj->pos.x;
    frames(30);
    EXPECT_LT(std::abs(300 - skelObj->pos.x) + std::abs(int32_t(skelObj->pos.y)), before);
    // Once he walks away the lamp gives his light back and the skeleton patrols again.
    heroAt(-5000, 3000, 0);
    frames(2);
    EXPECT_EQ(hero->light, 0);
    EXPECT_EQ(skelObj->state(), SKEL_PATROL);
}

TEST_F(LampAndSkeleton, TheLampPushesASkeletonBackAndHoldsItAtItsHeight) {
    buildPair(kHeroLit);
    // Moved off its height on purpose: the contact must set z to 0, not leave it at -50 or apply
    // the push's 10.
    skelObj->pos.z = -50;
    gCollisionRecord = CollisionRecord{};
    gCollisionRecord.otherKind = 1;
    gCollisionRecord.thisKind = 1;
    gCollisionRecord.other = skelObj;
    // Multiples of 23, so the 2/23 used while rising comes out whole: 46 gives 4 and -23 gives -2.
    // The push is subtracted, so the skeleton moves the opposite way.
    gCollisionRecord.push = SVector{46, -23, 10};
    lampObj->collision = &gCollisionRecord;
    const SVector before = skelObj->pos;
    // Called directly without running a frame, so the skeleton's own walking can't mix with the
    // push.
    lampObj->collide(lampObj, gs);
    EXPECT_EQ(skelObj->pos.x, before.x - 46);
    EXPECT_EQ(skelObj->pos.y, before.y + 23);
    EXPECT_EQ(skelObj->pos.z, 0);
    // While the lamp rises the push is -2/23 of the contact's.
    lampObj->state() = LAMP_RISING;
    const SVector mid = skelObj->pos;
    lampObj->collide(lampObj, gs);
    EXPECT_EQ(skelObj->pos.x, mid.x - 4);
    EXPECT_EQ(skelObj->pos.y, mid.y + 2);
    // A circling skeleton is left alone.
    skelObj->state() = SKEL_CIRCLE;
    const SVector c = skelObj->pos;
    lampObj->collide(lampObj, gs);
    // The record is global and was attached by hand, so it is detached again before the test ends.
    lampObj->collision = nullptr;
    EXPECT_EQ(skelObj->pos.x, c.x);
}

} // namespace
