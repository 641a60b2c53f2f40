// Haunted-house props: the drawer's swing, the face's showing and hiding, the gate that sinks for good,
// the ledges that flicker and collapse when their activator fires, and the one-way words they write.
#include "game/scripts/horror/hhprops.h"

#include <gtest/gtest.h>

#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

// Lays out a small level in memory for each test, spawns haunted-house props from it, runs frames
// and checks scale, state, flags, model, captured sounds and the parameter words written back.
// Placements and their blocks have to be written before the load, and spawning comes after it.
// Counting signals show a run as a rise in the logic variable of their number. Where one prop acts
// on another or a contact matters, many tests set the state or call the collide handler directly,
// so that one step is tested alone.
class Drawer : public HorrorTest {};

// startState goes into the parameter block and counts for nothing when withBlock is false.
// startScale is read right after the spawn, before a frame has run.
struct DrawerCase {
    const char* name;
    bool withBlock;
    uint32_t startState;
    int16_t startScale, lowest, highest;
};
class DrawerSwing : public Drawer, public ::testing::WithParamInterface<DrawerCase> {};

// 14 frames moving by 292, 40 holding, with the drawer sound at each start of an opening or a closing.
TEST_P(DrawerSwing, SwingsBetweenItsTwoScales) {
    const DrawerCase& c = GetParam();
    const uint32_t p = level().place(type("drawer", "drawer__"), 0, 0, 0);
    if (c.withBlock) level().params(p, ParamBlock().u32(c.startState));
    loadOrFail();
    Object* obj = spawn(p);
    EXPECT_EQ(obj->scale.x, c.startScale);
    int16_t lo = obj->scale.x, hi = obj->scale.x;
    for (int i = 0; i < 2 * (14 + 40); ++i) {
        frames(1);
        lo = std::min(lo, obj->scale.x);
        hi = std::max(hi, obj->scale.x);
    }
    EXPECT_EQ(lo, c.lowest);
    EXPECT_EQ(hi, c.highest);
    // The first movement after the spawn makes no sound. The two heard come as the holds run out,
    // at frames 54 and 108, when the next movement starts.
    ASSERT_EQ(captured().sounds().size(), 2u);
    for (const Sound& s : captured().sounds()) {
        EXPECT_EQ(s.id, kDrawerSound);
        EXPECT_EQ(s.volume, 100);
        EXPECT_EQ(s.range, 4000);
    }
}

// Fourteen steps of 292 make 4088, so closing from 4096 ends at 8 and opening from 1 ends at 4089.
// Without a block the drawer behaves as with start state 0.
INSTANTIATE_TEST_SUITE_P(Starts, DrawerSwing,
                         ::testing::Values(DrawerCase{"ClosingFromFull", true, 0, 4096, 8, 4096},
                                           DrawerCase{"NoBlockClosesFirst", false, 0, 4096, 8, 4096},
                                           DrawerCase{"OpeningFromOne", true, 1, 1, 1, 4089}),
                         CaseName());

// State 0 closes, 2 holds the drawer closed and 1 opens it. The hold ends at frame 54, which is 14
// + 40.
TEST_F(Drawer, ClosesAfter14FramesAndOpensAfter40More) {
    const uint32_t p = level().place(type("drawer", "drawer__"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    frames(13);
    EXPECT_EQ(obj->state(), 0);
    frames(1);
    EXPECT_EQ(obj->state(), 2);
    frames(39);
    EXPECT_TRUE(captured().sounds().empty());
    frames(1);
    EXPECT_EQ(obj->state(), 1);
    EXPECT_EQ(captured().sounds().size(), 1u);
}

// Face ------------------------------------------------------------------------------------------------

class Face : public HorrorTest {
  protected:
    uint32_t face = 0, def_ = 0;
    // A face with a four-frame animation; its model's first word is its vertex count.
    Object* make(int16_t hidden, int16_t firstDelay, bool withBlock = true) {
        def_ = type("face", "face____", {4});
        face = level().place(def_, 0, 0, 0);
        if (withBlock) level().params(face, ParamBlock().i16(hidden).i16(firstDelay));
        loadOrFail();
        // The vertex count goes in after the load, since the model is reached through loaded
        // pointers, and before the spawn, since the normals are expected right after make() with
        // no frame run.
        const Model* m = model();
        wr32(ptr32<uint8_t>(addr32(m), 4), 8); // the box's eight corners
        return spawn(face);
    }
    const Model* model() { return ptr32<Model>(rd32(ptr32<uint8_t>(def(def_)->modelTable(), 4))); }
};

TEST_F(Face, GivesEveryVertexOfItsFirstModelNormal93) {
    make(10, 0);
    const Model* m = model();
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(modelVertex(m, i)->normal(), kFaceVertexNormal) << "vertex " << i;
}

// State 1 is shown and 2 is hidden. With four animation frames and a hidden time of 10, the face
// is still shown after frame 3, hides on frame 4 and shows again on frame 14.
TEST_F(Face, ShowsForOnePlayOfItsAnimationThenHidesForItsFrames) {
    Object* obj = make(10, 0);
    EXPECT_EQ(obj->state(), 1);
    EXPECT_FALSE(obj->flags & OBJ_HIDDEN);
    EXPECT_NE(obj->flags & OBJ_NOT_KEY_DRIVEN, 0u);
    frames(1);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kFaceSound);
    EXPECT_EQ(captured().sounds()[0].range, 7500);
    frames(2); // animation frames 1, 2, 3
    EXPECT_EQ(obj->state(), 1);
    EXPECT_EQ(obj->frame, 3);
    frames(1); // at its last frame: hidden
    EXPECT_EQ(obj->state(), 2);
    EXPECT_NE(obj->flags & OBJ_HIDDEN, 0u);
    EXPECT_NE(obj->flags & OBJ_ASLEEP, 0u);
    frames(9);
    EXPECT_EQ(obj->state(), 2);
    frames(1);
    EXPECT_EQ(obj->state(), 1);
    EXPECT_FALSE(obj->flags & OBJ_HIDDEN);
    // A new showing plays its sound again.
    frames(1);
    EXPECT_EQ(captured().sounds().size(), 2u);
}

// State 0 is the first wait, which a delay of 0 skips: make(10, 0) starts in state 1. With 5, the
// face appears on the fifth frame.
TEST_F(Face, AFirstDelayKeepsItHiddenForThatManyFrames) {
    Object* obj = make(10, 5);
    EXPECT_EQ(obj->state(), 0);
    EXPECT_NE(obj->flags & OBJ_HIDDEN, 0u);
    frames(4);
    EXPECT_EQ(obj->state(), 0);
    frames(1);
    EXPECT_EQ(obj->state(), 1);
    EXPECT_FALSE(obj->flags & OBJ_HIDDEN);
}

TEST_F(Face, HurtsOnlyWhileShown) {
    Object* obj = make(10, 0);
    startHero();
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactHit, 3);
    EXPECT_EQ(gs->hitPoints, hp - 1);
    Object* hidden = obj;
    // The state is set by hand while the flags stay as they were when shown, so the second contact
    // is refused on the state, not on OBJ_HIDDEN.
    hidden->state() = 2;
    const int32_t after = gs->hitPoints;
    hit(hidden, kContactHit, 3);
    EXPECT_EQ(gs->hitPoints, after);
}

TEST_F(Face, WithoutItsBlockItStaysHidden) {
    Object* obj = make(0, 0, false);
    frames(20);
    EXPECT_NE(obj->flags & OBJ_HIDDEN, 0u);
    EXPECT_TRUE(captured().sounds().empty());
}

// Gate ------------------------------------------------------------------------------------------------

class Gate : public HorrorTest {};

// State 0 stands, 1 sinks and 2 is sunk. The gate does not start by itself; the floating chest
// below opens it by setting state 1.
TEST_F(Gate, SinksFromStateOneToTheFloorAndStaysSunk) {
    const uint32_t p = level().place(type("gate", "gate____"), 0, 0, 0);
    const uint32_t block = level().params(p, ParamBlock().i16(0).i16(0));
    std::string why;
    ASSERT_TRUE(load(&why)) << why;
    Object* obj = spawn(p);
    frames(5);
    EXPECT_EQ(obj->scale.z, 4096); // standing until something sets state 1
    obj->state() = 1;
    frames(60);
    // Each frame takes off 68, so 60 frames take 4080 and leave 16, with the gate still sinking.
    EXPECT_EQ(obj->scale.z, 4096 - 60 * 68);
    EXPECT_EQ(obj->state(), 1);
    // 16 - 68 would fall below zero, so the scale stops at 1 and the state moves on to 2.
    frames(1);
    EXPECT_EQ(obj->scale.z, 1);
    EXPECT_EQ(obj->state(), 2);
    // The block's first word now records the sunk gate; a gate spawned with 1 there starts sunk,
    // as the next test shows.
    EXPECT_EQ(rd16(at(block)), 1);
}

TEST_F(Gate, AGateWhoseWordSaysSunkStartsSunk) {
    const uint32_t p = level().place(type("gate", "gate____"), 0, 0, 0);
    level().params(p, ParamBlock().i16(1).i16(0));
    loadOrFail();
    Object* obj = spawn(p);
    EXPECT_EQ(obj->scale.z, 1);
    EXPECT_EQ(obj->state(), 2);
}

TEST_F(Gate, WithoutABlockItNeverSinks) {
    const uint32_t p = level().place(type("gate", "gate____"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    obj->state() = 1;
    frames(3);
    EXPECT_EQ(obj->scale.z, 4096);
}

// Ledges ----------------------------------------------------------------------------------------------

class Ledges : public HorrorTest {
  protected:
    uint32_t act = 0, a = 0, b = 0, ablock = 0, stream = 0, signal = 0;
    // Lays out the level without loading it, so loadOrFail() must follow. A fallenA of 1 marks the
    // first ledge as already collapsed.
    void build(uint32_t fallenA = 0) {
        const uint32_t ledge = type("ledge", "ledge___");
        a = level().place(ledge, 0, 0, 0);
        b = level().place(ledge, 500, 0, 0);
        ablock = level().params(a, ParamBlock().u32(fallenA));
        level().params(b, ParamBlock().u32(0));
        act = level().place(type("ldgeact", "ldgeact_"), 0, 0, 0);
        stream = countingSignal(1);
        // The activator's group lists the two ledges (it is not one of them).
        level().w.pointer(act + 4, level().group({a, b}));
        level().params(act, ParamBlock().ptr(stream));
        signal = countingSignal(2);
    }
};

TEST_F(Ledges, TheActivatorFiresOnceItsSignalRunsAndShakesBothLedges) {
    build();
    loadOrFail();
    Object* la = spawn(a);
    Object* lb = spawn(b);
    Object* obj = spawn(act);
    frames(3);
    EXPECT_EQ(la->state(), 0);
    // The word 44 bytes into the placement holds the signal. Until it is written here, the
    // activator leaves the ledges alone.
    wr32(placement(act)->raw + 44, addr(signal));
    frames(1);
    EXPECT_EQ(obj->state(), 1);
    EXPECT_EQ(la->state(), 1);
    EXPECT_EQ(lb->state(), 1);
    EXPECT_EQ(logicVariables[1], 1);
    EXPECT_EQ(rd32(at(placement(act)->params() - image)), 0u);
    // Spent: it never fires again.
    la->state() = 0;
    // A second firing would show as la back in state 1 and variable 1 at 2.
    frames(1);
    EXPECT_EQ(la->state(), 0);
    EXPECT_EQ(logicVariables[1], 1);
}

TEST_F(Ledges, ASignalWhoseRunFlagIsNotOneDoesNotFire) {
    build();
    loadOrFail();
    Object* la = spawn(a);
    spawn(act);
    const uint32_t idle = countingSignal(3, 0);
    wr32(placement(act)->raw + 44, addr(idle));
    frames(1);
    EXPECT_EQ(la->state(), 0);
}

TEST_F(Ledges, AnActivatorWhoseFirstLedgeHasFallenDoesNothing) {
    build(1);
    loadOrFail();
    Object* la = spawn(a);
    EXPECT_EQ(la->model, 1); // collapsed from the start
    Object* lb = spawn(b);
    spawn(act);
    wr32(placement(act)->raw + 44, addr(signal));
    frames(1);
    // The activator goes by the first ledge of its group. Since that one has fallen, the second is
    // left alone and the stream does not run, although the signal is ready.
    EXPECT_EQ(lb->state(), 0);
    EXPECT_EQ(logicVariables[1], 0);
}

// The waits between flickers are 10, 9, ... 1 frames, each flicker one frame of the collapsed mesh; then
// it stays collapsed and writes its word.
TEST_F(Ledges, ALedgeFlickersAtShrinkingIntervalsAndEndsCollapsed) {
    build();
    loadOrFail();
    Object* la = spawn(a);
    la->state() = 1;
    std::vector<int> flickers;
    // The waits add up to 55 frames and the flickers to 10, so the ledge needs about 65 and a
    // limit of 80 leaves room.
    for (int f = 1; f <= 80 && la->state() != 3; ++f) {
        frames(1);
        // The final collapse also has model 1, but in state 3; asking for state 2 keeps it out of
        // the list.
        if (la->model == 1 && la->state() == 2) flickers.push_back(f);
    }
    std::vector<int> expected;
    int f = 0;
    // Gives 10, 20, 29, 37 and so on up to 64: each flicker takes a frame of its own before the
    // next, shorter wait begins.
    for (int wait = 10; wait >= 1; --wait) {
        f += wait;
        expected.push_back(f);
        f += 1;
    }
    EXPECT_EQ(flickers, expected);
    EXPECT_EQ(la->state(), 3);
    EXPECT_EQ(la->model, 1);
    // This is the same word and value that build(1) uses to start a ledge collapsed.
    EXPECT_EQ(rd32(at(ablock)), 1u);
}

// Floating chest ----------------------------------------------------------------------------------------

class Chest : public HorrorTest {
  protected:
    uint32_t chest = 0, gate = 0, gateBlock = 0, ride = 0, end = 0;
    // A chest at the origin with its yaw, whose ride ends 200 away (x-y), opening the gate of its group.
    Object* make(int16_t yaw, bool withStreams = true) {
        chest = level().place(type("chest", "fltchst_"), 0, 0, 0);
        level().w.putI16(chest + 12, yaw);
        gate = level().place(type("gate", "gate____"), 3000, 0, 0);
        gateBlock = level().params(gate, ParamBlock().i16(0).i16(0));
        // Unlike the ledge activator, the chest is itself in the group, next to the gate it opens.
        level().group({gate, chest});
        ride = countingSignal(1);
        end = countingSignal(2);
        // The limit is stored squared: 200 * 200 = 40000, which the chest reaches after ten steps
        // of 20.
        level().params(chest, ParamBlock().i32(200 * 200).i16(1).i16(0).u32(0)
                                  .ptr(withStreams ? ride : 0).ptr(withStreams ? end : 0));
        loadOrFail();
        spawn(gate);
        return spawn(chest);
    }
    // The hero on top of the chest: a contact whose first offset is `offset`.
    void rideOn(Object* obj, int16_t offset = -400) {
        gCollisionRecord = CollisionRecord{};
        gCollisionRecord.otherKind = kContactHit;
        gCollisionRecord.other = hero;
        gCollisionRecord.offset[0] = offset;
        // The contact is attached for this one call and taken off again, so later frames do not
        // see it.
        obj->collision = &gCollisionRecord;
        obj->collide(obj, gs);
        obj->collision = nullptr;
    }
    Object* gateObj() { return ptr32<Object>(placement(gate)->liveObject()); }
};

TEST_F(Chest, CarriesTheHeroAlongItsYawHoldingHisCrossCoordinate) {
    Object* obj = make(0);
    EXPECT_EQ(chestView(obj).axis, 1);
    heroAt(0, 40, 300);
    rideOn(obj);
    EXPECT_EQ(logicVariables[1], 1); // the ride stream, on landing
    frames(1);
    EXPECT_EQ(obj->pos.x, 20); // yaw 0: along +x
    // He has drifted sideways from 40 to 90, and the next contact must put him back.
    heroAt(20, 90, 300);
    rideOn(obj);
    EXPECT_EQ(hero->pos.y, 40); // his y held at the landing's
    EXPECT_EQ(logicVariables[1], 1);
}

struct AxisCase {
    const char* name;
    int16_t yaw;
    int32_t axis;
};
class ChestAxis : public Chest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(ChestAxis, HoldsTheCoordinateAcrossItsYaw) {
    EXPECT_EQ(chestView(make(GetParam().yaw)).axis, GetParam().axis);
}

// Axis 1 holds y, 2 holds x and 0 holds neither. A full turn is 4096, so 5120 counts as 1024, a
// quarter turn that travels along y and holds x. A diagonal such as 512 holds nothing.
INSTANTIATE_TEST_SUITE_P(Yaws, ChestAxis,
                         ::testing::Values(AxisCase{"Yaw0", 0, 1}, AxisCase{"Yaw2048", 2048, 1},
                                           AxisCase{"Yaw1024", 1024, 2}, AxisCase{"Yaw3072", 3072, 2},
                                           AxisCase{"Yaw5120", 5120, 2}, AxisCase{"Yaw512", 512, 0}),
                         CaseName());

TEST_F(Chest, OnlyAContactFromAboveRides) {
    Object* obj = make(0);
    rideOn(obj, -399);
    frames(1);
    EXPECT_EQ(obj->pos.x, 0);
    rideOn(obj, -400);
    frames(1);
    EXPECT_EQ(obj->pos.x, 20);
}

TEST_F(Chest, AtItsLimitItOpensItsMemberOnceAndRunsItsStreams) {
    Object* obj = make(0);
    for (int i = 0; i < 10; ++i) {
        rideOn(obj);
        frames(1);
    }
    EXPECT_EQ(obj->pos.x, 200);
    EXPECT_EQ(obj->state(), 1);
    // State 1 sets the gate sinking, which takes it 61 frames, so it is still in that state here.
    EXPECT_EQ(gateObj()->state(), 1);
    EXPECT_EQ(logicVariables[2], 1);
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds().back().id, kChestEndSound);
    frames(30);
    EXPECT_EQ(obj->state(), 2);
    EXPECT_EQ(logicVariables[1], 2); // the ride stream again after 30 frames
}

TEST_F(Chest, AMemberThatHasSunkStaysSunkAndTheEndStreamDoesNotRun) {
    Object* obj = make(0);
    // The gate is marked as sunk by hand. The chest still ends its ride, but it must not set a
    // sunk gate back to 1, and having opened nothing it does not run the end stream.
    gateObj()->state() = 2;
    for (int i = 0; i < 10; ++i) {
        rideOn(obj);
        frames(1);
    }
    EXPECT_EQ(obj->state(), 1);
    EXPECT_EQ(gateObj()->state(), 2);
    EXPECT_EQ(logicVariables[2], 0);
}

TEST_F(Chest, WithoutABlockItIsAPlainObject) {
    chest = level().place(type("chest", "fltchst_"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(chest);
    EXPECT_EQ(obj->process, objectDefaultProcess);
    EXPECT_EQ(obj->collide, objectDefaultCollide);
}

// Bookshelf ------------------------------------------------------------------------------------------

struct ShelfCase {
    const char* name;
    int16_t a, b;
    int32_t turn; // heading change after one frame
};
class Bookshelf : public HorrorTest, public ::testing::WithParamInterface<ShelfCase> {};

TEST_P(Bookshelf, TurnsByWhereTheHeroPushes) {
    const uint32_t p = level().place(type("shelf", "bkshlf__"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    gCollisionRecord = CollisionRecord{};
    gCollisionRecord.otherKind = kContactHit;
    gCollisionRecord.other = hero;
    gCollisionRecord.offset[0] = GetParam().a;
    gCollisionRecord.offset[1] = GetParam().b;
    obj->collision = &gCollisionRecord;
    obj->collide(obj, gs);
    obj->collision = nullptr;
    frames(1);
    EXPECT_EQ(obj->rot.z, GetParam().turn);
    frames(1);
    EXPECT_EQ(obj->rot.z, GetParam().turn); // one push, one step
}

// A push counts from 120 in the second offset, on either side; 119 does nothing. The signs decide
// the direction: (10, -120) gives 12 and (10, 120) gives -12. A first offset of 0 goes with the
// negative side, as (0, 120) gives 12.
INSTANTIATE_TEST_SUITE_P(Table, Bookshelf,
                         ::testing::Values(ShelfCase{"BehindRight", 10, -120, 12}, ShelfCase{"BehindLeft", -10, -120, -12},
                                           ShelfCase{"FrontRight", 10, 120, -12}, ShelfCase{"FrontLeft", 0, 120, 12},
                                           ShelfCase{"Between", 10, 119, 0}, ShelfCase{"BetweenBehind", 10, -119, 0}),
                         CaseName());

} // namespace
