// The attack switch, tilt lever, spin fader, breakable box, spinner and the breathing model.
#include "game/scripts/unreg/switches.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/objects/objref.h"
#include "game/render/fx.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"
#include "tools/lib/modelwriter.h"

namespace {

using namespace scriptfix;

class Switches : public ScriptTest {
  protected:
    std::vector<Object*> members;
    // The type under test at member 0, plain members 1 to 3 (member 3 at (500, 600, 700) with angles
    // 10, 20, 30).
    Object* build(const char* script, std::vector<int16_t> anims = {}) {
        const uint32_t p = level().place(type("thing", script, anims), 0, 0, 0);
        std::vector<uint32_t> list{p};
        const uint32_t plain = type("plain", "");
        for (int i = 1; i <= 3; ++i)
            list.push_back(level().place(plain, i == 3 ? 500 : 0, i == 3 ? 600 : 0, i == 3 ? 700 : 0));
        level().w.putI16(list[3] + 8, 10);
        level().w.putI16(list[3] + 10, 20);
        level().w.putI16(list[3] + 12, 30);
        level().group(list);
        type("sphere__", "");
        loadWithReason();
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        recordViews();
        members.clear();
        for (uint32_t m : list)
            members.push_back(spawn(m));
        return members[0];
    }
    int liveParticles() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            ++n;
        return n;
    }
};

struct AttackCase {
    const char* name;
    int16_t kind;
    uint8_t cls;
    bool wakes;
};
class SwitchContacts : public Switches, public ::testing::WithParamInterface<AttackCase> {};
// Only a hit by a primitive of class 6 or more wakes member 1.
TEST_P(SwitchContacts, OnlyAnAttackWakesMemberOne) {
    Object* s = build("atkswtch");
    EXPECT_TRUE(s->flags & OBJ_KEEP_ALIVE);
    hit(s, GetParam().kind, GetParam().cls);
    EXPECT_EQ(members[1]->state(), GetParam().wakes ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Kinds, SwitchContacts,
                         ::testing::Values(AttackCase{"Attack", 1, 6, true}, AttackCase{"Strong", 1, 9, true},
                                           AttackCase{"Weak", 1, 5, false}, AttackCase{"StoodOn", 4, 8, false},
                                           AttackCase{"Face", 2, 8, false}),
                         CaseName());

// Woken, the lever tips by 32 a frame to 1800, hands member 3's view to the camera, wakes member 2 ten
// frames on and gives the camera back at 51.
TEST_F(Switches, TiltLeverTipsHoldsTheViewAndWakesMemberTwo) {
    Object* lever = build("tiltlevr");
    TiltLeverData& d = scriptData<TiltLeverData>(lever);
    d.engine.state = 1;
    frames(56);
    EXPECT_EQ(d.engine.state, 1);
    frames();
    EXPECT_EQ(lever->rot.x, 57 * 32);
    EXPECT_EQ(d.engine.state, 2);
    ASSERT_EQ(recordedViews().size(), 1u);
    EXPECT_EQ(recordedViews()[0].at, (std::array<int16_t, 3>{500, 600, 700}));
    EXPECT_EQ(recordedViews()[0].angles, (std::array<int16_t, 3>{10, 20, 30}));
    EXPECT_EQ(recordedViews()[0].distance, 0);
    frames(9);
    EXPECT_EQ(members[2]->state(), 0);
    frames();
    EXPECT_EQ(members[2]->state(), 1);
    frames(41);
    EXPECT_EQ(d.engine.state, 0);
    EXPECT_EQ(d.counter, 0);
}

// Woken while holding the view, the lever keeps counting from where it was.
TEST_F(Switches, TiltLeverWokenWhileHoldingKeepsCounting) {
    Object* lever = build("tiltlevr");
    TiltLeverData& d = scriptData<TiltLeverData>(lever);
    d.engine.state = 2;
    frames(20);
    d.engine.state = 1;
    frames();
    EXPECT_EQ(d.counter, 20);
}

// The fader turns 16 a frame; once woken it steps its texture frame and goes at frame 38.
TEST_F(Switches, SpinFaderRunsItsFramesAndGoes) {
    Object* f = build("spinfade");
    EXPECT_TRUE(f->flags & OBJ_SCRIPT_TEX_FRAME);
    frames(4);
    EXPECT_EQ(f->rot.z, 64);
    EXPECT_EQ(f->texFrame, 0);
    ObjectRef ref;
    objectRefSet(&ref, f);
    f->state() = 1;
    frames(37);
    EXPECT_FALSE(removalAsked(ref, spinFaderProcess));
    frames();
    EXPECT_TRUE(removalAsked(ref, spinFaderProcess));
    frames();
    EXPECT_TRUE(gone(ref));
}

// An attack spawns the broken piece; two frames later the piece shatters into one particle a polygon
// and both go; further attacks spawn nothing.
TEST_F(Switches, BreakableBoxBreaksTwoFramesAfterTheAttack) {
    Object* box = build("brkbox__");
    hit(box, 1, 8);
    hit(box, 1, 8);
    Object* piece = nullptr;
    int pieces = 0;
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, "sphere__")) {
            piece = o;
            ++pieces;
        }
    EXPECT_EQ(pieces, 1);
    ASSERT_NE(piece, nullptr);
    const Model* model = objectModel(piece);
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->polygonCount(), 0u);
    // The shatter takes each segment's place from the piece's last drawn transforms.
    std::vector<MatrixRecord> drawn(model->segmentCount());
    for (MatrixRecord& m : drawn) {
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
        m.t[0] = piece->pos.x, m.t[1] = piece->pos.y, m.t[2] = piece->pos.z;
    }
    piece->prevSegmentXforms = drawn.data();
    ObjectRef ref;
    objectRefSet(&ref, box);
    frames();
    EXPECT_FALSE(removalAsked(ref, breakableProcess));
    EXPECT_EQ(liveParticles(), 0);
    frames();
    EXPECT_TRUE(removalAsked(ref, breakableProcess));
    EXPECT_EQ(liveParticles(), int(model->polygonCount())) << "the piece shattered";
    frames();
    EXPECT_TRUE(gone(ref));
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        EXPECT_FALSE(objectIsNamed(o, "sphere__")) << "the piece goes with it";
}

TEST_F(Switches, SpinnerTurnsAboutY) {
    Object* s = build("spinner_");
    frames(10);
    EXPECT_EQ(s->rot.y, 160);
}

class Breathing : public ScriptTest {
  protected:
    uint32_t typeOffset = 0;
    std::vector<Object*> objs;
    // Two breathing objects of one type in a group (the first is member 0), with a model of
    // `boxes` boxes of 8 vertices each.
    void build(int boxes, uint32_t flags) {
        ScriptTypeSpec spec;
        spec.name = "breathe";
        spec.script = "breathmd";
        ModelSpec m;
        for (int b = 0; b < boxes; ++b)
            addBoxSegment(m, {int16_t(-10 - b), -10, -10}, {int16_t(10 + b), 10, 10}, 0x2080C0E0, 0, -1);
        m.radius = 100;
        spec.models = {m};
        typeOffset = level().type(spec);
        std::vector<uint32_t> ps;
        for (int i = 0; i < 2; ++i) {
            ps.push_back(level().place(typeOffset, int16_t(1000 * i), 0, 0));
            ParamBlock b;
            b.u32(flags);
            for (int k = 0; k < 96; ++k)
                b.i16(0);
            level().params(ps.back(), b);
        }
        level().group(ps);
        loadWithReason();
        for (uint32_t p : ps)
            objs.push_back(spawn(p));
    }
    int16_t vx(uint32_t i) { return modelVertex(modelOf(typeOffset), i)->x(); }
};

// Member 0 swells the shared model for 30 frames and shrinks it for 30: vertex 1 by +10, vertex 7 by
// +41, vertex 4 not at all; the radius by 51; the other member changes nothing.
TEST_F(Breathing, SwellsAndShrinksTheSharedModel) {
    build(4, 0);
    const Model* m = modelOf(typeOffset);
    ASSERT_EQ(modelVertexCount(m), 32u);
    const int16_t v1 = vx(1), v7 = vx(7), v4 = vx(4), v31 = vx(31);
    frames();
    EXPECT_EQ(vx(1) - v1, 10) << "once: the second object changes nothing";
    EXPECT_EQ(vx(7) - v7, 41);
    EXPECT_EQ(vx(4), v4);
    EXPECT_EQ(vx(31) - v31, -51);
    EXPECT_EQ(m->radius(), 151);
    frames(30);
    EXPECT_EQ(vx(1) - v1, 310) << "the first swell lasts 31 frames";
    frames(30);
    EXPECT_EQ(vx(1) - v1, 10);
    EXPECT_EQ(m->radius(), 151);
}

// A model with fewer vertices than the table names has only its own vertices moved, and the block's
// saved copy gives them back when member 0 is removed.
TEST_F(Breathing, EditsOnlyTheVerticesTheModelHasAndRestoresThem) {
    build(1, 0);
    const Model* m = modelOf(typeOffset);
    ASSERT_EQ(modelVertexCount(m), 8u);
    const int16_t v1 = vx(1), v7 = vx(7);
    frames(5);
    EXPECT_EQ(vx(1) - v1, 50);
    EXPECT_EQ(vx(7) - v7, 5 * 41);
    objectKillUnlessDead(objs[0]);
    frames(2);
    EXPECT_EQ(vx(1), v1);
    EXPECT_EQ(vx(7), v7);
    EXPECT_EQ(captured().stoppedSounds(), std::vector<uint32_t>{0}) << "its voice stopped";
}

// With bit 31 the object turns a quarter at init and another at its first 60-frame mark, then no more.
TEST_F(Breathing, QuarterTurnsAtInitAndAtTheFirstMark) {
    build(4, kBreatheQuarterTurn);
    EXPECT_EQ(objs[0]->rot.z, 1024);
    frames(60);
    EXPECT_EQ(objs[0]->rot.z, 1024);
    frames();
    EXPECT_EQ(objs[0]->rot.z, 2048);
    frames(120);
    EXPECT_EQ(objs[0]->rot.z, 2048);
}

// While the freeze word is 1 nothing happens.
TEST_F(Breathing, FrozenDoesNothing) {
    build(4, 0);
    const int16_t v1 = vx(1);
    scriptData<BreatheData>(objs[0]).freeze = 1;
    frames(10);
    EXPECT_EQ(vx(1), v1);
}

} // namespace
