// The orbit platform, the five-car wheel and the three-car big wheel: their circles, their riders and
// the big wheel's turn to a chosen car.
#include "game/scripts/unreg/wheels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/maths.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Wheels : public ScriptTest {
  protected:
    // An orbit platform at (100, 200, 300) with its block {radius, start angle, speed, plane}.
    Object* orbit(int32_t radius, int32_t start, int32_t speed, int32_t plane) {
        const uint32_t p = level().place(type("orbit", "orbitpl_"), 100, 200, 300);
        level().params(p, ParamBlock().i32(radius).i32(start).i32(speed).i32(plane));
        loadWithReason();
        heroAt(0, 0, 0);
        return spawn(p);
    }
    void standOn(Object* obj) {
        Touch t;
        t.otherKind = kContactStoodOn;
        touch(obj, t);
    }
};

// Init sets the angle a quarter turn back and leaves the platform on its placement; each frame shows the
// point worked out the frame before, so frame n shows start - 1024 + (n - 1) x speed.
TEST_F(Wheels, OrbitShowsEachPointOneFrameAfterItIsWorkedOut) {
    Object* o = orbit(1000, 1024, 256, 0);
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{100, 200, 300}));
    frames();
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{1100, 200, 300})) << "angle 0";
    frames(4);
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{100, 1200, 300})) << "angle 1024";
    frames(4);
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{-900, 200, 300})) << "angle 2048";
}

// A horizontal orbit never changes z; every point lies on the circle.
TEST_F(Wheels, HorizontalOrbitKeepsItsHeight) {
    Object* o = orbit(800, 0, 37, 0);
    for (int i = 0; i < 200; ++i) {
        frames();
        EXPECT_EQ(o->pos.z, 300);
        const double r = std::hypot(o->pos.x - 100, o->pos.y - 200);
        EXPECT_NEAR(r, 800, 2) << "frame " << i;
    }
}

// A vertical orbit circles in x/z and carries its rider up and down by exactly its own change.
TEST_F(Wheels, VerticalOrbitCarriesItsRiderUpAndDown) {
    Object* o = orbit(600, 0, 64, 1);
    heroAt(50, 60, 70);
    int lo = 0, hi = 0;
    for (int i = 0; i < 80; ++i) {
        const SVector platformBefore = o->pos, heroBefore = hero->pos;
        standOn(o);
        frames();
        EXPECT_EQ(o->pos.y, 200);
        EXPECT_EQ(hero->pos.x - heroBefore.x, o->pos.x - platformBefore.x) << i;
        EXPECT_EQ(hero->pos.y, heroBefore.y) << i;
        EXPECT_EQ(hero->pos.z - heroBefore.z, o->pos.z - platformBefore.z) << i;
        lo = std::min<int>(lo, o->pos.z - 300);
        hi = std::max<int>(hi, o->pos.z - 300);
    }
    EXPECT_EQ(lo, -600);
    EXPECT_EQ(hi, 600);
}

// A negative speed runs the circle the other way; the angle keeps growing downward without a wrap.
TEST_F(Wheels, NegativeSpeedRunsTheOtherWay) {
    Object* o = orbit(1000, 1024, -256, 0);
    frames();
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{1100, 200, 300}));
    frames(4);
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{100, -800, 300})) << "angle -1024";
    frames(400);
    EXPECT_EQ(scriptData<OrbitPlatformData>(o).angle, -256 * 405);
    EXPECT_NEAR(std::hypot(o->pos.x - 100, o->pos.y - 200), 1000, 2);
}

// The rider flag is set only by a stand-on contact, and it lasts one frame.
struct ContactCase {
    const char* name;
    int16_t kind;
    bool carries;
};
class OrbitContacts : public Wheels, public ::testing::WithParamInterface<ContactCase> {};
TEST_P(OrbitContacts, OnlyStandingOnCarriesTheHero) {
    Object* o = orbit(1000, 1024, 256, 0);
    frames();
    heroAt(0, 0, 0);
    Touch t;
    t.otherKind = GetParam().kind;
    t.otherClass = 8;
    touch(o, t);
    frames();
    EXPECT_EQ(hero->pos.x != 0 || hero->pos.y != 0, GetParam().carries);
    const SVector after = hero->pos;
    frames();
    EXPECT_EQ(xyz(hero->pos), xyz(after)) << "the flag lasts one frame";
}
INSTANTIATE_TEST_SUITE_P(Kinds, OrbitContacts,
                         ::testing::Values(ContactCase{"Sphere", CONTACT_SPHERE, false},
                                           ContactCase{"Face", CONTACT_FACE, false},
                                           ContactCase{"Terrain", CONTACT_TERRAIN, false},
                                           ContactCase{"StoodOn", kContactStoodOn, true},
                                           ContactCase{"Box", CONTACT_BOX, false}),
                         CaseName());

class WheelCars : public ScriptTest {
  protected:
    Object* hubObject = nullptr;
    std::vector<Object*> cars;
    // A hub at (1000, 2000, 3000) with the given yaw and five cars of slots 0..4, the hub at group
    // index 0.
    void build(int16_t hubYaw, int32_t speed) {
        const uint32_t hubType = type("hub", "");
        const uint32_t carType = type("car", "wheelcar");
        const uint32_t hub = level().place(hubType, 1000, 2000, 3000);
        level().w.putI16(hub + 12, hubYaw);
        std::vector<uint32_t> members{hub};
        for (int32_t slot = 0; slot < 5; ++slot) {
            const uint32_t c = level().place(carType, 0, 0, 0);
            level().params(c, ParamBlock().i32(slot).u32(0).i32(0).i32(speed));
            members.push_back(c);
        }
        level().group(members);
        loadWithReason();
        hubObject = spawn(hub);
        for (size_t i = 1; i < members.size(); ++i)
            cars.push_back(spawn(members[i]));
    }
};

// Five cars with slots 0..4 round one hub sit 819 apart on a circle of radius 1280 in the vertical plane
// along the hub's yaw; init writes the hub into word 1 and gives the car the hub's yaw.
TEST_F(WheelCars, FiveCarsSit819ApartOnTheHubsCircle) {
    build(1024, 0);
    frames();
    for (int32_t slot = 0; slot < 5; ++slot) {
        Object* car = cars[size_t(slot)];
        SCOPED_TRACE(slot);
        EXPECT_TRUE(car->flags & OBJ_KEEP_ALIVE);
        EXPECT_EQ(uint32_t(rd32(ptr32<uint8_t>(car->params + 4, 4))), addr32(hubObject));
        EXPECT_EQ(car->rot.z, 1024);
        EXPECT_EQ(scriptData<WheelCarData>(car).angle, 819 * slot);
        // Yaw 1024: the wheel's plane runs along y.
        EXPECT_NEAR(car->pos.x, 1000, 1);
        const double a = 819 * slot * M_PI / 2048;
        EXPECT_NEAR(car->pos.y, 2000 + 1280 * std::cos(a), 2);
        EXPECT_NEAR(car->pos.z, 3000 + 1280 * std::sin(a), 2);
    }
}

// A hero standing on a car moves with it by exactly the car's change of position in that frame.
TEST_F(WheelCars, CarriesItsRiderByItsOwnChange) {
    build(0, 40);
    frames();
    Object* car = cars[1];
    heroAt(10, 20, 30);
    for (int i = 0; i < 30; ++i) {
        const SVector carBefore = car->pos, heroBefore = hero->pos;
        Touch t;
        t.otherKind = kContactStoodOn;
        touch(car, t);
        frames();
        EXPECT_EQ(hero->pos.x - heroBefore.x, car->pos.x - carBefore.x);
        EXPECT_EQ(hero->pos.y - heroBefore.y, car->pos.y - carBefore.y);
        EXPECT_EQ(hero->pos.z - heroBefore.z, car->pos.z - carBefore.z);
    }
    EXPECT_NE(xyz(hero->pos), (std::array<int, 3>{10, 20, 30}));
}

// A car whose hub index names no member of its group stays where it is.
TEST_F(WheelCars, CarWithoutItsHubStaysPut) {
    build(0, 40);
    frames();
    const SVector at = cars[2]->pos;
    wr32(ptr32<uint8_t>(cars[2]->params + 8, 4), 9);
    frames(5);
    EXPECT_EQ(xyz(cars[2]->pos), xyz(at));
}

class BigWheel : public ScriptTest {
  protected:
    std::vector<Object*> cars;
    Object* hubObject = nullptr;
    // A hub and three cars of slots 1..3; `sources` more members after them, member 4 (car 1's pitch
    // source) with word 3 = 10.
    void build(int sources) {
        const uint32_t hub = level().place(type("hub", ""), 0, 0, 2000);
        const uint32_t carType = type("car", "bigwheel");
        std::vector<uint32_t> members{hub};
        for (int32_t slot = 1; slot <= 3; ++slot) {
            const uint32_t c = level().place(carType, 0, 0, 0);
            level().params(c, ParamBlock().i32(slot));
            members.push_back(c);
        }
        const uint32_t post = type("post", "");
        for (int i = 0; i < sources; ++i) {
            const uint32_t s = level().place(post, 0, 0, 0);
            level().params(s, ParamBlock().u32(0).u32(0).u32(0).i16(10).i16(0));
            members.push_back(s);
        }
        level().group(members);
        loadWithReason();
        hubObject = spawn(hub);
        for (int i = 1; i <= 3; ++i)
            cars.push_back(spawn(members[size_t(i)]));
    }
    int32_t angle(int car) { return scriptData<BigWheelCarData>(cars[size_t(car)]).angle; }
};

// Init places each car at once a third of a turn after the last; the trigger turns the wheel by 4 a frame
// until the triggering car is at the bottom (3072) and the next two follow a third of a turn apart.
TEST_F(BigWheel, TriggerTurnsTheChosenCarToTheBottom) {
    build(0);
    EXPECT_EQ(angle(0), 0);
    EXPECT_EQ(angle(1), 1365);
    EXPECT_EQ(angle(2), 2730);
    EXPECT_NEAR(cars[0]->pos.x, 1800, 1);
    EXPECT_EQ(cars[0]->pos.z, 2000);
    for (int i = 0; i < 300; ++i) {
        scriptData<BigWheelCarData>(cars[0]).trigger = 1;
        frames();
        if (i == 0) {
            EXPECT_EQ(angle(0), 4092);
            EXPECT_EQ(angle(1), 1361);
            EXPECT_EQ(angle(2), 2726);
        }
        EXPECT_EQ(scriptData<BigWheelCarData>(cars[0]).trigger, 0) << "cleared every frame";
    }
    EXPECT_EQ(angle(0), 3072);
    EXPECT_EQ(angle(1), 4437 - 4096);
    EXPECT_EQ(angle(2), 5802 - 4096);
    EXPECT_NEAR(cars[0]->pos.z, 2000 - 1800, 1) << "at the bottom";
    frames(10);
    EXPECT_EQ(angle(0), 3072) << "no trigger, no turn";
}

// Car 1's pitch turns by the first i16 of word 3 of member 4's block each frame; without that member
// the pitch stays.
TEST_F(BigWheel, PitchFollowsTheSourceMemberWhenItExists) {
    build(1);
    frames(3);
    EXPECT_EQ(cars[0]->rot.y, -30);
    EXPECT_EQ(cars[1]->rot.y, 0) << "car 2's source, member 9, is not in the group";
}

TEST_F(BigWheel, ShortGroupMovesNoOtherCarAndKeepsThePitch) {
    build(0);
    objectKillUnlessDead(cars[1]);
    frames();
    scriptData<BigWheelCarData>(cars[0]).trigger = 1;
    frames();
    EXPECT_EQ(angle(0), 4092);
    EXPECT_EQ(cars[0]->rot.y, 0);
}

} // namespace
