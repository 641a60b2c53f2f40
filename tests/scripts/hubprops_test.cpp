/*
 * Builds a small level for each test, spawns hub props from it and checks their state, pose,
 * sounds and signals at exact frame counts. Types, placements and parameters have to be written
 * before loadOrFail, and objects are spawned after it, because spawning takes a placement from the
 * loaded level. From then on a test drives the prop with hits, pad input or a camera and steps
 * time with frames or objectProcessAll. Effects outside the prop are read from shared state: gs
 * and its game flags, the placement's flags, the captured sounds and quads, and logicVariables,
 * where the counting signals leave their counts.
 */
#include "game/scripts/shell/hubprops.h"

#include <set>
#include <string>

#include "game/core/levelfile.h"
#include "game/objects/objref.h"
#include "game/player/playerstate.h"
#include "game/render/matrixrecord.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Dish -------------------------------------------------------------------------------------------------

struct DishCase {
    const char* name;
    std::vector<uint32_t> typeData;
    // The expected change of rot.z in one frame, where 4096 units are a full turn: a period of 64
    // gives 4096 / 64 = 64, and a period of 4096 gives 1.
    int16_t perFrame;
};
class Dish : public ScriptTest, public ::testing::WithParamInterface<DishCase> {};

TEST_P(Dish, TurnsOnceInItsPeriod) {
    level().theme("map_____");
    const uint32_t p = level().place(type("dish____", "dish____", {}, 40, GetParam().typeData), 0, 0, 0);
    loadOrFail();
    Object* dish = spawn(p);
    frames();
    EXPECT_EQ(dish->rot.z, GetParam().perFrame);
    // With the frame already run this makes 4096 frames. Any whole step times 4096 is a multiple
    // of a full turn, so the same zero holds for the default step too.
    frames(4095);
    EXPECT_EQ(dish->rot.z, 0) << "4096 frames: a whole number of turns, kept within one turn";
}

INSTANTIATE_TEST_SUITE_P(Cases, Dish,
                         ::testing::Values(DishCase{"Period64", {64}, 64}, DishCase{"Period4096", {4096}, 1},
                                           DishCase{"NoTypeData", {}, kDishDefaultStep},
                                           DishCase{"PeriodZeroIsTheDefault", {0}, kDishDefaultStep}),
                         CaseName());

// Power television ---------------------------------------------------------------------------------------

class PowerTv : public ScriptTest {
  protected:
    // Both are offsets into the level being written, which is why build can add 12 to place;
    // placement() and addr() turn them into loaded data after the load.
    uint32_t place = 0, signal = 0;
    Object* tv = nullptr;

    // The subclass tests call this first. The yaw goes straight into the placement record, so it
    // has to be written before the load, and the signal is the last of the three parameters. The
    // fatal assertion on tv leaves this function but does not stop the calling test.
    void build(uint16_t kind, uint16_t flags, uint32_t placementFlags = 0, int16_t yaw = 0) {
        level().theme("map_____");
        type("ptbug___", "");
        signal = countingSignal(1);
        place = level().place(type("powertv_", "powertv_", {40}), 1000, 2000, 100, placementFlags);
        level().w.putI16(place + 12, yaw);
        level().params(place, ParamBlock().i16(int16_t(kind)).i16(int16_t(flags)).ptr(signal));
        loadOrFail();
        tv = spawn(place);
        ASSERT_NE(tv, nullptr);
    }
    PowerTvData& d() { return scriptData<PowerTvData>(tv); }
    // Counts the power bugs standing in the active list, so a test can tell none from one and one
    // from a second that should not have come.
    int bugs() const {
        int n = 0;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, "ptbug___")) ++n;
        return n;
    }
    bool soundPlayed(int32_t id) const {
        for (const Sound& s : captured().sounds())
            if (s.id == id) return true;
        return false;
    }
};

// Without a texture-animation period the model counts a period of 1: kind k idles over frames 3k+1 to
// 3k+3.
TEST_F(PowerTv, IdlesOverItsKindsFrames) {
    build(2, 0);
    EXPECT_EQ(d().first, 7);
    EXPECT_EQ(d().last, 9);
    EXPECT_EQ(tv->texFrame, 7);
    frames(2);
    EXPECT_EQ(tv->texFrame, 9);
    frames();
    EXPECT_EQ(tv->texFrame, 7);
}

TEST_F(PowerTv, AnAttackSwitchesItOnAndItsRunHandsOutAPowerBug) {
    build(2, 0);
    // The limit is tested from both sides: a hit of class 7 leaves the set idle, and class 8
    // switches it on.
    hit(tv, kContactHit, 7);
    EXPECT_EQ(d().state, POWERTV_IDLE) << "class 7 is not enough";
    hit(tv, kContactHit, 8);
    EXPECT_EQ(d().state, POWERTV_ACTIVATED);
    EXPECT_EQ(tv->texFrame, 0);
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds()[0].id, kPowerTvHitSound);
    EXPECT_EQ(captured().sounds()[0].volume, 110);
    EXPECT_EQ(captured().sounds()[0].range, 2500);
    EXPECT_TRUE(placement(place)->flags() & 0x800) << "a one-shot remembers it was used";
    // A further hit on a set that is already running must not lead to a second bug; the count
    // below is exactly one.
    hit(tv, kContactHit, 8);
    // The run takes 40 frames: after 39 there is no bug yet, and the next frame both hands it out
    // and puts the set into its used state.
    frames(39);
    EXPECT_EQ(bugs(), 0);
    frames();
    EXPECT_EQ(d().state, POWERTV_USED);
    EXPECT_EQ(tv->frame, 39) << "it stays on its last frame";
    ASSERT_EQ(bugs(), 1);
    Object* bug = nullptr;
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, "ptbug___")) bug = o;
    // The bug appears relative to the placement at x 1000, z 100 with yaw 0: 140 back along x
    // gives 860, and 140 up gives 240.
    EXPECT_EQ(bug->pos.x, 1000 - 140);
    EXPECT_EQ(bug->pos.z, 100 + 140);
    EXPECT_TRUE(soundPlayed(kPowerTvDoneSound));
    EXPECT_TRUE(soundPlayed(kPowerBugSound));
    frames(100);
    hit(tv, kContactHit, 8);
    EXPECT_EQ(d().state, POWERTV_USED) << "a used television takes no more hits";
}

// The used state lives in the placement through a respawn, and the level-start pass clears it.
TEST_F(PowerTv, AUsedOneShotStaysUsedUntilTheLevelStartsAfresh) {
    build(1, 0, 0x800);
    EXPECT_EQ(d().state, POWERTV_USED);
    EXPECT_EQ(tv->texFrame, 0);
    EXPECT_EQ(tv->frame, 39);
    Placement* p = placement(place);
    // Init is called twice because it has two jobs. With PLACE_PRE_INIT set it clears the used bit
    // 0x800 in the placement; with that flag taken away again it sets the object up from the
    // placement, which now reads as unused.
    p->setFlags(p->flags() | PLACE_PRE_INIT);
    powertvInit(tv, gs);
    EXPECT_FALSE(p->flags() & 0x800);
    p->setFlags(p->flags() & ~PLACE_PRE_INIT);
    powertvInit(tv, gs);
    EXPECT_EQ(d().state, POWERTV_IDLE);
}

// A repeatable television waits 30 frames, runs backwards down to frame 26 and can be hit again.
TEST_F(PowerTv, ARepeatableOneRunsBackAndCanBeHitAgain) {
    build(0, kPowerTvRepeatable);
    hit(tv, kContactHit, 8);
    EXPECT_FALSE(placement(place)->flags() & 0x800);
    // The 40th frame ends the forward run and hands out the bug, but a repeatable set stays
    // activated and loads its delay instead of becoming used.
    frames(40);
    EXPECT_EQ(d().state, POWERTV_ACTIVATED);
    EXPECT_EQ(d().delay, kPowerTvRearmDelay);
    EXPECT_EQ(bugs(), 1);
    EXPECT_EQ(tv->frame, 39);
    frames(kPowerTvRearmDelay);
    EXPECT_EQ(tv->texFrame, d().first);
    // 39 down to 26, one frame a step; the delay's last frame made the first step.
    EXPECT_EQ(tv->frame, 38);
    // Eleven steps take the frame from 38 to 27 and the set is still activated. The next step
    // reaches 26, which makes it idle and puts the frame back to 0.
    frames(11);
    EXPECT_EQ(d().state, POWERTV_ACTIVATED);
    frames();
    EXPECT_EQ(d().state, POWERTV_IDLE);
    EXPECT_EQ(tv->frame, 0);
    hit(tv, kContactHit, 8);
    EXPECT_EQ(d().state, POWERTV_ACTIVATED);
}

// A checkpoint moves the level's restart 256 units in front of it with its signal, flashes the screen
// and hands out no bug.
TEST_F(PowerTv, ACheckpointMovesTheRestartAndFlashes) {
    build(kPowerTvCheckpoint, 0, 0, 1024); // facing: (0, -1) turned a quarter, +x
    hit(tv, kContactHit, 8);
    const uint8_t* header = reinterpret_cast<const uint8_t*>(gs->levelHeader);
    EXPECT_EQ(rdI16(header + lvh::kStartX), 1000 + 256);
    EXPECT_EQ(rdI16(header + lvh::kStartX + 2), 2000);
    EXPECT_EQ(rdI16(header + lvh::kStartX + 4), 100);
    EXPECT_EQ(rd32(header + lvh::kStartSignal), addr(signal));
    // Drops what the hit itself captured, so that the quads counted below are those of the next
    // four frames, one in each.
    captured().clear();
    frames(4);
    ASSERT_EQ(captured().quads.size(), 4u);
    EXPECT_EQ(captured().quads[0].rgb[0], 0);
    EXPECT_EQ(captured().quads[3].rgb[0], 255);
    EXPECT_EQ(captured().quads[3].xy[6], 512);
    EXPECT_EQ(captured().quads[3].xy[7], 384);
    EXPECT_EQ(d().flashState, FLASH_FALLING);
    frames(51);
    EXPECT_EQ(d().flashState, FLASH_NONE);
    // Together with the 55 frames before it this is well past the 40-frame run at whose end an
    // ordinary set would have handed out its bug.
    frames(40);
    EXPECT_EQ(bugs(), 0);
}

TEST_F(PowerTv, AHeroHoldingAShieldAsksForHisTongueWhenHeHitsIt) {
    build(3, 0);
    startHero();
    playerState(gs)->setU32(pst::kShield, addr32(tv));
    // Cleared first, so that finding the flag set afterwards proves that this hit raised it.
    playerFlagsWord(hero) &= ~uint32_t(PF_TONGUE_ASKED);
    hit(tv, kContactHit, 8);
    EXPECT_TRUE(playerFlagsWord(hero) & PF_TONGUE_ASKED);
    // Takes the television's address out of the player state again, so the state does not keep
    // naming an object of this test.
    playerState(gs)->setU32(pst::kShield, 0);
}

// Level-choice televisions ---------------------------------------------------------------------------------

class TempTv : public ScriptTest {
  protected:
    Object* left = nullptr;
    Object* right = nullptr;
    void build() {
        level().theme("map_____");
        const uint32_t t = type("temptv__", "temptv__");
        const uint32_t a = level().place(t, -500, 0, 0), b = level().place(t, 500, 0, 0);
        level().group({a, b});
        loadOrFail();
        right = spawn(b); // the order they stand up in does not matter
        left = spawn(a);
    }
    // The arguments come pressed first, while PadState takes held first. Buttons go into the
    // processed pad and the stick's x into the raw pad, and both are overwritten on each call, so
    // nothing stays pressed from the frame before.
    void frame(uint32_t pressed, uint32_t held, int32_t rawX) {
        gs->pads[0] = PadState{held, pressed, 0, 0, 0};
        gs->rawPads[0] = PadState{0, 0, 0, rawX, 0};
        frames();
    }
    static bool endsWith(const std::string& s, const std::string& tail) {
        // The size check has to come first: the sizes are unsigned, and a tail longer than the
        // string would make the subtraction wrap to a huge position.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(TempTv, TheStickChoosesASideAndJumpLoadsItsLevel) {
    build();
    frame(0, 0, 0);
    EXPECT_EQ(left->texFrame, 0) << "the left one starts selected";
    EXPECT_EQ(right->texFrame, 3);
    // One past the limit of 32, so it counts as a push to the right. The textures are read after a
    // neutral frame: the left set goes from 0 to 1 and the right one from 3 to 2, the lower of
    // each pair being the selected picture.
    frame(0, 0, 33);
    frame(0, 0, 0);
    EXPECT_EQ(left->texFrame, 1);
    EXPECT_EQ(right->texFrame, 2);
    frame(0, 0, -32); // not past -32: no change
    frame(0, 0, 0);
    EXPECT_EQ(right->texFrame, 2);
    frame(PAD_JUMP, 0, 0);
    EXPECT_TRUE(endsWith(gs->levelBasePath, "prehst1"));
}

TEST_F(TempTv, TheLeftOneLoadsTheTrainAndNothingHappensWhileTheHubIsBusy) {
    build();
    // Goes right and back left with the direction buttons instead of the stick, so the left set is
    // chosen again when jump is pressed.
    frame(0, PAD_RIGHT, 0);
    frame(0, PAD_LEFT, 0);
    // Bit 0x1 marks the hub as busy. The same jump press is tried with it set and then cleared, so
    // the flag alone makes the difference.
    gs->gameFlags |= 0x1;
    frame(PAD_JUMP, 0, 0);
    EXPECT_FALSE(endsWith(gs->levelBasePath, "train30"));
    gs->gameFlags &= ~0x1u;
    frame(PAD_JUMP, 0, 0);
    EXPECT_TRUE(endsWith(gs->levelBasePath, "train30"));
}

// Rescue angel
// ------------------------------------------------------------------------------------------------

TEST_F(ScriptTest, TheAngelReturnsAFallenHeroToTheStartNinetyFramesLater) {
    level().theme("map_____");
    level().start(100, 200, 300);
    // The type data carries the height limit as a signed 16-bit value in the low half of a word:
    // -2000 is stored as 63536. The inner cast keeps the sign from spreading into the upper half.
    const uint32_t p =
        level().place(type("angel___", "angel___", {}, 40, {uint32_t(uint16_t(-2000))}), 0, 0, 0);
    loadOrFail();
    startHero();
    Object* angel = spawn(p);
    EXPECT_TRUE(angel->flags & OBJ_HIDDEN);
    hero->pos = SVector{50, 60, -1999};
    objectProcessAll(list);
    EXPECT_EQ(angel->state(), 0);
    EXPECT_EQ(angel->pos.z, -1999 + 1024) << "it hovers above the hero";
    // The limit itself counts as fallen: at -1999 the angel stayed in state 0, and one unit lower
    // it shows itself and sets the busy bit.
    hero->pos.z = -2000;
    objectProcessAll(list);
    EXPECT_EQ(angel->state(), 1);
    EXPECT_FALSE(angel->flags & OBJ_HIDDEN);
    EXPECT_TRUE(gs->gameFlags & 0x1);
    hit(angel, kContactHit, 1);
    EXPECT_EQ(angel->state(), 2);
    // After 89 passes the angel is in state 3 and the hub still busy; the 90th pass puts the hero
    // at the start, hides the angel and clears the bit.
    for (int i = 0; i < 89; ++i)
        objectProcessAll(list);
    EXPECT_EQ(angel->state(), 3);
    EXPECT_TRUE(gs->gameFlags & 0x1);
    objectProcessAll(list);
    EXPECT_EQ(angel->state(), 0);
    EXPECT_FALSE(gs->gameFlags & 0x1);
    EXPECT_TRUE(angel->flags & OBJ_HIDDEN);
    EXPECT_EQ(hero->pos.x, 100);
    EXPECT_EQ(hero->pos.y, 200);
}

// Torches and their door
// -------------------------------------------------------------------------------------

class LockTorches : public ScriptTest {
  protected:
    std::vector<Object*> torches;
    Object* door = nullptr;
    uint32_t doorSignal = 0;
    CameraState cam{};
    MatrixRecord toWorld{};

    // Places the torches at x -2500, 0 and 2500 on the line y 5000, with the door 1000 behind
    // them. The torches' signals all count in logicVariables[2] and the door's in
    // logicVariables[1]. The door's parameters point at the torch placements, so those have to be
    // placed first.
    void build() {
        level().theme("map_____");
        const uint32_t torchType = type("lktorch_", "lktorch_");
        const uint32_t doorType = type("lkdoor__", "lkdoor__");
        std::vector<uint32_t> places;
        for (int i = 0; i < 3; ++i) {
            const uint32_t t = level().place(torchType, int16_t(-2500 + 2500 * i), 5000, 0);
            level().params(t, ParamBlock().ptr(countingSignal(2)));
            places.push_back(t);
        }
        doorSignal = countingSignal(1);
        const uint32_t d = level().place(doorType, 0, 6000, 0);
        level().params(
            d, ParamBlock().ptr(doorSignal).i16(0).i16(3).ptr(places[0]).ptr(places[1]).ptr(places[2]));
        loadOrFail();
        for (uint32_t t : places)
            torches.push_back(spawn(t));
        door = spawn(d);
        // A camera at the origin looking along +y: its camera-to-world matrix takes z to +y.
        toWorld.m[0][0] = 4096;
        // In this fixed point 4096 is one. This row feeds camera z into world y, and the next
        // feeds camera y into world z with its sign turned, so the camera-space point (0, 0, 100)
        // becomes (0, 100, 0).
        toWorld.m[1][2] = 4096;
        toWorld.m[2][1] = -4096;
        cam.inverseView = &toWorld;
        gs->camera = &cam;
    }
    void TearDown() override {
        // The camera and its matrix are members of this fixture and vanish with it, so gs must let
        // go of them before the base class tears down.
        gs->camera = nullptr;
        ScriptTest::TearDown();
    }
    LockData& l(Object* o) { return scriptData<LockData>(o); }
    void lookAt(const Object* torch) {
        // From 5000 units in front of the torch, straight along +y.
        cam.position = SVector{torch->pos.x, int16_t(torch->pos.y - 5000), torch->pos.z};
    }
};

// The door's and its three torches' state names, printed in one frame through the real text printer,
// stand one under another, each a line of its own.
TEST_F(LockTorches, TheStateNamesOfOneFrameStandOneUnderAnother) {
    build();
    // Beyond the torches and looking away from them, so that all three stay unlit and print the
    // same state name.
    cam.position = SVector{0, 10000, 0};
    gScriptServices.text = scriptEngineText;
    textStateReset();
    frames(1);
    const std::map<int32_t, std::string> lines = queuedSmallLines();
    // A multiset, because three torches print the same name and a plain set would fold them into
    // one.
    std::multiset<std::string> names;
    // Starts one line height above zero, so the first line can go through the same spacing check
    // as the others.
    int32_t lastY = -kSmallLineHeight;
    for (const auto& [y, text] : lines) {
        names.insert(text);
        EXPECT_GE(y - lastY, kSmallCell) << "\"" << text << "\" lies on the line above it";
        lastY = y;
    }
    EXPECT_EQ(names, (std::multiset<std::string>{"LKTORCH_NOT_LIT", "LKTORCH_NOT_LIT", "LKTORCH_NOT_LIT",
                                                 "LKDOOR_CLOSED"}));
}

TEST_F(LockTorches, ATorchLightsOnlyWhenTheCameraLooksAtIt) {
    build();
    cam.position = SVector{0, 10000, 0}; // the torches lie behind the camera
    frames(5);
    EXPECT_EQ(l(torches[1]).state, LKTORCH_NOT_LIT);
    EXPECT_TRUE(torches[1]->flags & OBJ_HIDDEN);
    EXPECT_EQ(torches[1]->scale.z, 0);
    lookAt(torches[1]);
    frames();
    EXPECT_EQ(l(torches[1]).state, LKTORCH_PRELIT);
    EXPECT_EQ(l(torches[0]).state, LKTORCH_NOT_LIT) << "27 degrees off: 2500 across at 5000";
    // One frame of looking gave the prelit state, and 30 more make the torch lit. It is shown and
    // its signal runs on the frame after that, and 29 further frames bring it to its full scale of
    // 4096 and release the hero.
    frames(30);
    EXPECT_EQ(l(torches[1]).state, LKTORCH_LIT);
    EXPECT_TRUE(gs->gameFlags & 0x10) << "the hero waits while it lights";
    frames();
    EXPECT_FALSE(torches[1]->flags & OBJ_HIDDEN);
    EXPECT_EQ(logicVariables[2], 1) << "its signal ran";
    frames(29);
    EXPECT_EQ(torches[1]->scale.z, 4096);
    EXPECT_FALSE(gs->gameFlags & 0x10);
}

TEST_F(LockTorches, TheDoorOpensOnlyOnceEveryTorchIsLit) {
    build();
    for (int i = 0; i < 2; ++i) {
        lookAt(torches[size_t(i)]);
        // Lighting takes 1 + 30 frames and growing another 30, 61 in all, so 70 leaves each torch
        // finished before the camera moves on.
        frames(70);
        ASSERT_EQ(l(torches[size_t(i)]).state, LKTORCH_LIT);
    }
    EXPECT_EQ(l(door).state, LKDOOR_CLOSED);
    EXPECT_EQ(logicVariables[1], 0);
    lookAt(torches[2]);
    // The last torch needs 31 frames to be lit, and on the 32nd the door has left its closed state
    // and its signal has run once.
    frames(32);
    EXPECT_EQ(l(door).state, LKDOOR_PREOPEN);
    EXPECT_EQ(logicVariables[1], 1);
    frames(46);
    EXPECT_EQ(l(door).state, LKDOOR_OPENING);
    frames(32);
    EXPECT_EQ(l(door).state, LKDOOR_OPEN);
    // A quarter turn, with 4096 units to the full circle.
    EXPECT_EQ(door->rot.z, -1024);
}

// Colour-set prop
// ----------------------------------------------------------------------------------------------

struct ColorSetCase {
    const char* name;
    uint32_t defFlags;
    uint8_t cls;
    bool breaks;
};
class ColorSet : public ScriptTest, public ::testing::WithParamInterface<ColorSetCase> {};

TEST_P(ColorSet, BreaksUnderTheHerosAttackWhenBreakable) {
    level().theme("looney__");
    const uint32_t p = level().place(type("colorset", "colorset", {}, 40, {}, GetParam().defFlags), 0, 0, 0);
    level().params(p, ParamBlock().i16(3));
    loadOrFail();
    Object* prop = spawn(p);
    EXPECT_EQ(prop->texFrame, 3);
    ObjectRef ref;
    // The prop may be freed during the frames below, so its fate is asked through a reference,
    // which gives null once the object is gone, and not through the raw pointer.
    objectRefSet(&ref, prop);
    hit(prop, kContactHit, GetParam().cls);
    frames(3);
    EXPECT_EQ(objectRefGet(ref) == nullptr, GetParam().breaks);
}

// The class limit lies between 5 and 6 for a prop whose definition has flag 0x40000; without that
// flag even class 8 leaves it whole.
INSTANTIATE_TEST_SUITE_P(Cases, ColorSet,
                         ::testing::Values(ColorSetCase{"BreakableAttacked", 0x40000, 6, true},
                                           ColorSetCase{"BreakableTouched", 0x40000, 5, false},
                                           ColorSetCase{"NotBreakable", 0, 8, false}),
                         CaseName());

} // namespace
