// The flap gate, the flap wheel, switch panels, the breakable prop and the two spinners.
#include "game/scripts/unreg/flaps.h"

#include <gtest/gtest.h>

#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/objects/objref.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

uint32_t blockWord(const Object* o, uint32_t i) {
    return rd32(ptr32<uint8_t>(o->params + 4 * i, 4));
}

class Flaps : public ScriptTest {
  protected:
    // A flap at the origin with its block {flags, top speed, stored angle}.
    Object* flap(uint32_t flags, int32_t top = 40, int32_t stored = 0) {
        const uint32_t p = level().place(type("flap", "flapgate"), 0, 0, 0);
        level().params(p, ParamBlock().u32(flags).i32(top).i32(stored));
        loadWithReason();
        heroAt(5000, 5000, 0);
        placement_ = p;
        return spawn(p);
    }
    uint32_t placement_ = 0;
    FlapGateData& d(Object* o) { return scriptData<FlapGateData>(o); }
};

struct InitCase {
    const char* name;
    uint32_t flags;
    int32_t stored;
    int16_t angle;
    int32_t state;
    uint32_t flagsAfter;
};
class FlapInit : public Flaps, public ::testing::WithParamInterface<InitCase> {};
TEST_P(FlapInit, StartsFromItsFlags) {
    const InitCase& c = GetParam();
    Object* f = flap(c.flags, 40, c.stored);
    EXPECT_EQ(f->rot.y, c.angle);
    EXPECT_EQ(d(f).state, c.state);
    EXPECT_EQ(blockWord(f, 0), c.flagsAfter);
}
INSTANTIATE_TEST_SUITE_P(
    Flags, FlapInit,
    ::testing::Values(InitCase{"Open", 0, 0, -1024, 1, 0x8}, InitCase{"Closed", 0x2, 0, 0, 1, 0xA},
                      InitCase{"RestoresStoredAngleSwinging", 0x8, -500, -500, 0, 0x8},
                      InitCase{"LatchedStaysClosed", 0x9, -500, 0, 1, 0x9},
                      InitCase{"CloseRequestLatches", 0x80000000u, 0, -1024, 2, 0x80000009u},
                      InitCase{"StoredAngleClosing", 0x80000008u, -300, -300, 2, 0x80000009u}),
    CaseName());

// Driven with +15 and no wind-back, a closed flap first presses shut (clamped at 0), then swings open ever
// faster up to the top speed and stops open, keeping its angle in its block.
TEST_F(Flaps, DrivenFlapSwingsOpenAndStops) {
    Object* f = flap(0x2, 40);
    d(f).state = 0;
    d(f).speed = 15;
    int frames_ = 0;
    int32_t fastest = 0;
    while (d(f).state != 1 && frames_ < 500) {
        frames();
        ++frames_;
        EXPECT_LE(f->rot.y, 0);
        fastest = std::min(fastest, d(f).speed);
        EXPECT_EQ(int32_t(blockWord(f, 2)), f->rot.y);
    }
    EXPECT_EQ(f->rot.y, -1024);
    EXPECT_EQ(fastest, -40);
    EXPECT_EQ(captured().stoppedSounds(), std::vector<uint32_t>{0});
}

// Driven with -15 and wind-back, the flap swings toward open while its speed winds back to 0, then stays.
TEST_F(Flaps, WindBackFlapComesToRest) {
    Object* f = flap(0x2 | 0x4, 40);
    d(f).state = 0;
    d(f).speed = -15;
    frames(40);
    EXPECT_EQ(d(f).speed, 0);
    EXPECT_EQ(f->rot.y, -(15 * 16 / 2));
    frames(10);
    EXPECT_EQ(f->rot.y, -120);
}

// A close request overrides everything: 16 a frame to 0, then at rest with the request cleared.
TEST_F(Flaps, CloseRequestClosesAt16AFrame) {
    Object* f = flap(0);
    wr32(ptr32<uint8_t>(f->params, 4), blockWord(f, 0) | FLAP_CLOSE_REQUEST);
    frames();
    EXPECT_EQ(d(f).state, 2);
    frames(64);
    EXPECT_EQ(f->rot.y, 0);
    EXPECT_EQ(d(f).state, 2);
    frames();
    EXPECT_EQ(f->rot.y, 0);
    EXPECT_EQ(d(f).state, 1);
    EXPECT_FALSE(blockWord(f, 0) & FLAP_CLOSE_REQUEST);
}

class FlapWheel : public ScriptTest {
  protected:
    Object* wheel = nullptr;
    Object* a = nullptr;
    Object* b = nullptr;
    void build(uint32_t wheelFlags) {
        const uint32_t flapType = type("flap", "flapgate");
        const uint32_t fa = level().place(flapType, 0, 0, 0);
        const uint32_t fb = level().place(flapType, 500, 0, 0);
        level().params(fa, ParamBlock().u32(0).i32(40).i32(0));
        level().params(fb, ParamBlock().u32(0x4).i32(40).i32(0));
        const uint32_t w = level().place(type("wheel", "flapwhl_"), 250, 0, 0);
        level().params(w, ParamBlock().u32(wheelFlags));
        level().group({fa, fb, w});
        loadWithReason();
        heroAt(250, 200, 0);
        a = spawn(fa);
        b = spawn(fb);
        wheel = spawn(w);
    }
    int32_t spin() { return scriptData<FlapWheelData>(wheel).spin; }
};

// The hero's attack sets both flaps swinging (+15 without wind-back, or -15 with it by the wheel's flag)
// and spins the wheel.
class FlapWheelDrive : public FlapWheel, public ::testing::WithParamInterface<std::pair<const char*, uint32_t>> {};
TEST_P(FlapWheelDrive, AttackSetsBothFlapsSwinging) {
    const uint32_t flags = GetParam().second;
    build(flags);
    hit(wheel, kContactHit, 6);
    for (Object* f : {a, b}) {
        EXPECT_EQ(scriptData<FlapGateData>(f).state, 0);
        EXPECT_EQ(scriptData<FlapGateData>(f).speed, flags ? -15 : 15);
        EXPECT_EQ((blockWord(f, 0) & FLAP_WINDS_BACK) != 0, flags != 0);
    }
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"sound 0", "sound 0"}));
    EXPECT_EQ(spin(), 256);
}
INSTANTIATE_TEST_SUITE_P(Flags, FlapWheelDrive,
                         ::testing::Values(std::pair<const char*, uint32_t>{"Closing", 0},
                                           std::pair<const char*, uint32_t>{"WindingBack", 1}),
                         [](const auto& info) { return std::string(info.param.first); });

// The boost applies only below 384 (so never above 639); the spin runs down 16 a frame, then ends.
TEST_F(FlapWheel, SpinBoostsBelow384AndRunsDown) {
    build(0);
    hit(wheel, kContactHit, 8);
    hit(wheel, kContactHit, 8);
    EXPECT_EQ(spin(), 512);
    hit(wheel, kContactHit, 8);
    EXPECT_EQ(spin(), 512);
    frames(32);
    EXPECT_EQ(spin(), 0);
    EXPECT_EQ(scriptData<FlapWheelData>(wheel).state, 1);
    frames();
    EXPECT_EQ(scriptData<FlapWheelData>(wheel).state, 0);
    EXPECT_EQ(captured().stoppedSounds().back(), 0u);
    scriptData<FlapWheelData>(wheel).spin = 383;
    hit(wheel, kContactHit, 8);
    EXPECT_EQ(spin(), 639);
}

struct WheelContact {
    const char* name;
    int16_t kind;
    uint8_t cls;
    bool spins;
};
class FlapWheelContacts : public FlapWheel, public ::testing::WithParamInterface<WheelContact> {};
TEST_P(FlapWheelContacts, OnlyTheHerosAttackSpinsIt) {
    build(0);
    hit(wheel, GetParam().kind, GetParam().cls);
    EXPECT_EQ(spin(), GetParam().spins ? 256 : 0);
}
INSTANTIATE_TEST_SUITE_P(Kinds, FlapWheelContacts,
                         ::testing::Values(WheelContact{"Attack", kContactHit, 6, true},
                                           WheelContact{"Weak", kContactHit, 5, false},
                                           WheelContact{"StoodOn", kContactStoodOn, 8, false},
                                           WheelContact{"Box", CONTACT_BOX, 8, false}),
                         CaseName());

class Panels : public ScriptTest {
  protected:
    Object* a = nullptr;
    Object* b = nullptr;
    Object* f = nullptr;
    void build() {
        const uint32_t flapP = level().place(type("flap", "flapgate"), 0, 0, 0);
        level().params(flapP, ParamBlock().u32(0).i32(40).i32(0));
        const uint32_t list = level().block(ParamBlock().ptr(flapP));
        const uint32_t panel = type("panel", "swpanel_");
        const uint32_t pa = level().place(panel, 100, 0, 0);
        const uint32_t pb = level().place(panel, 200, 0, 0);
        level().params(pa, ParamBlock().u32(0).i32(1).ptr(list));
        level().params(pb, ParamBlock().u32(0));
        level().group({pa, pb});
        loadWithReason();
        heroAt(5000, 0, 0);
        f = spawn(flapP);
        a = spawn(pa);
        b = spawn(pb);
    }
    void press(Object* o, uint8_t ownClass) { hitOwn(o, kContactHit, 8, 0, ownClass); }
};

// Each panel turns on when its own primitive carries 0x2 and cycles its texture 1..7; the panel that
// completes the set asks the listed flaps to close, and panels switched on earlier never test again.
TEST_F(Panels, LastPanelOnClosesTheFlaps) {
    build();
    EXPECT_TRUE(a->flags & OBJ_SCRIPT_TEX_FRAME);
    press(a, 0x1);
    EXPECT_EQ(blockWord(a, 0), 0u) << "without 0x2 nothing";
    press(a, 0x2);
    EXPECT_EQ(blockWord(a, 0), kPanelOn);
    frames();
    EXPECT_EQ(a->texFrame, 1);
    EXPECT_FALSE(blockWord(f, 0) & FLAP_CLOSE_REQUEST);
    press(b, 0x3);
    frames();
    EXPECT_TRUE(blockWord(f, 0) & FLAP_CLOSE_REQUEST);
    EXPECT_EQ(a->texFrame, 2);
    frames(5);
    EXPECT_EQ(a->texFrame, 7);
    frames();
    EXPECT_EQ(a->texFrame, 1);
}

TEST_F(Panels, APanelGoneCountsAsOff) {
    build();
    objectKillUnlessDead(b);
    press(a, 0x2);
    frames(3);
    EXPECT_FALSE(blockWord(f, 0) & FLAP_CLOSE_REQUEST);
}

class SimpleProps : public ScriptTest {};

TEST_F(SimpleProps, BreakablePropShattersOnlyUnderTheHerosAttack) {
    const uint32_t p = level().place(type("vase", "brkprop_"), 0, 0, 0);
    loadWithReason();
    Object* o = spawn(p);
    ObjectRef ref;
    objectRefSet(&ref, o);
    hit(o, kContactHit, 5);
    hit(o, kContactStoodOn, 9);
    frames(2);
    EXPECT_EQ(objectRefGet(ref), o);
    hit(o, kContactHit, 6);
    frames(2);
    EXPECT_EQ(objectRefGet(ref), nullptr);
}

TEST_F(SimpleProps, YawSpinnerTurnsByItsTypeWord) {
    const uint32_t p = level().place(type("fan", "yawspin_", {}, 40, {uint32_t(uint16_t(-30))}), 0, 0, 0);
    loadWithReason();
    Object* o = spawn(p);
    frames(10);
    EXPECT_EQ(o->rot.z, -300);
}

// Pulsing: up 8 a frame to 256, a 40-frame hold, down 8 a frame below 65, a 40-frame hold, again; the
// angle turns by the speed (down with direction 0). Without pulsing the stored speed turns it for ever.
TEST_F(SimpleProps, PulseSpinnerPulsesOrTurnsSteadily) {
    const uint32_t spinType = type("spin", "plsspin_");
    const uint32_t p = level().place(spinType, 0, 0, 0);
    const uint32_t q = level().place(spinType, 0, 0, 0);
    level().params(p, ParamBlock().i32(1).i32(1).i32(0));
    level().params(q, ParamBlock().i32(0).i32(0).i32(0x10020));
    loadWithReason();
    Object* o = spawn(p);
    Object* steady = spawn(q);
    auto speed = [&] { return rdI32(ptr32<uint8_t>(o->params + 8, 4)); };
    frames(31);
    EXPECT_EQ(speed(), 248);
    EXPECT_EQ(scriptData<PulseSpinnerData>(o).state, 0);
    frames();
    EXPECT_EQ(speed(), 256);
    EXPECT_EQ(scriptData<PulseSpinnerData>(o).state, 1);
    frames(40);
    EXPECT_EQ(scriptData<PulseSpinnerData>(o).state, 2);
    EXPECT_EQ(speed(), 256);
    frames(24);
    EXPECT_EQ(speed(), 64);
    EXPECT_EQ(scriptData<PulseSpinnerData>(o).state, 3);
    EXPECT_EQ(steady->rot.y, -32 * 96) << "the low 16 bits, subtracted";
}

} // namespace
