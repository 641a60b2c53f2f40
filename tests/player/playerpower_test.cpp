// The hero's powers: pick-ups tint it, the countdown ends them, a trail loop freezes or burns what it
// encloses, the power bug's shield takes a hit, and the helmet's air runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/events/commands.h"
#include "game/events/signal.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/playercontact.h"
#include "game/player/playercostume.h"
#include "game/player/playerpower.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "platform/sys/crt.h"
#include "player/hero_fixture.h"
#include "player/herotypes.h"
#include "render/model_fixture.h"
#include "support/casenames.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/voicetablewriter.h"

namespace {

// placedType passes this as its `flags2` argument. The burnable bit below is passed as `flags`, so
// the two bits are not interchangeable.
constexpr uint32_t kFreezable = 0x1; // ObjectDef flags2
constexpr uint32_t kBurnable = 0x4000;

// The type's contents hold one model, a single card 20 units to each side, so a spawned object of
// the type has something to draw but no animation.
TypeSpec modelType(const std::string& name, uint32_t colour) {
    return {namedType(name), {name, {effectCardSpec(20, colour)}, {}}};
}

// Placements are pushed in the order of `at`, and types keep their order in the level. Tests rely
// on this when they index what spawnPlacements returns.
TypeSpec placedType(const std::string& name, const std::vector<std::array<int16_t, 2>>& at, uint32_t flags,
                    uint32_t flags2) {
    TypeSpec t = modelType(name, 0x3030C030);
    for (const auto& p : at) {
        LevelPlacementSpec place;
        place.x = p[0];
        place.y = p[1];
        t.type.placements.push_back(place);
    }
    t.type.flags = flags;
    t.type.flags2 = flags2;
    return t;
}

// Each test calls startWith itself with just the types it needs, since leaving a type out is one
// of the things tested. SetUp alone starts no level.
class Power : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        // The ice-span functions take no game state, so their rows are shared by the whole
        // program. Clearing them before and after keeps one test's rows out of the next.
        iceSpanClear();
    }
    void TearDown() override {
        // The pointer is global. It is dropped before the base class tears down, and the next
        // startWith sets a new one.
        gFxSystem = nullptr;
        iceSpanClear();
        Hero::TearDown();
    }
    // Starts the level first and then makes a new particle system, so a test begins with no live
    // particle and can count just those it causes.
    void startWith(std::vector<TypeSpec> types, const HeroSpec& heroSpec = skinnedHeroSpec()) {
        start(heroSpec, heroLevelWith(types));
        gFxSystem = memPackNew<FxSystem>();
        fxInit(gFxSystem);
    }
    // The live objects of the level's placements, in placement order.
    std::vector<Object*> spawnPlacements() {
        // The level header is read as raw bytes: a placement count and the address of the table,
        // whose records are 48 bytes each. Record 2, for example, starts 96 bytes into the table.
        const uint8_t* header = reinterpret_cast<const uint8_t*>(gs->levelHeader);
        const uint32_t n = rd32(header + lvh::kPlacementCount);
        std::vector<Object*> out;
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(objectSpawnPlacement(ptr32<Placement>(rd32(header + lvh::kPlacements) + 48 * i)));
        return out;
    }
    // Writes the trail points and gives the charge record its count.
    void setTrail(Object* power, const std::vector<std::array<int16_t, 2>>& points) {
        // A point takes three 16-bit words, x, y and z, so point i starts at word 3i. No bound is
        // checked here. The longest trail the tests write has 24 points.
        int16_t* p = playerTrailPoints(gs);
        for (size_t i = 0; i < points.size(); ++i) {
            p[3 * i] = points[i][0];
            p[3 * i + 1] = points[i][1];
            p[3 * i + 2] = 0;
        }
        // Only the count is set, not the charging state, so a test that uses this calls the
        // release or fill function directly instead of stepping the charge.
        powerChargeOf(power).setCount(int32_t(points.size()));
    }
    const Model* near() const { return ptr32<const Model>(ps->u32(pst::kNearModel)); }
    // Takes the near model's polygon words in polygon order. Two snapshots of the same hero can
    // therefore be compared index by index, which is how the tests see a tint come and go.
    std::vector<uint32_t> colours() const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < near()->polygonCount(); ++i)
            out.push_back(modelPolygon(near(), i)->word());
        return out;
    }
    // The hero's state keeps a 32-bit address, with zero for empty hands, so zero is turned into a
    // null pointer before any conversion.
    Object* held() const { return ps->u32(pst::kHeldObject) != 0 ? ptr32<Object>(ps->u32(pst::kHeldObject)) : nullptr; }
};

// A loop of `n` points on a circle.
std::vector<std::array<int16_t, 2>> circle(int cx, int cy, int r, int n) {
    std::vector<std::array<int16_t, 2>> out;
    for (int i = 0; i < n; ++i) {
        // The last point stops one step short of the first, so the loop is not closed by a
        // repeated point. With r = 300 and n = 12 the gap between the ends is about 155 units,
        // well within the 1024 that a fill allows.
        const double a = 2 * M_PI * i / n;
        out.push_back({int16_t(cx + std::lround(r * std::cos(a))), int16_t(cy + std::lround(r * std::sin(a)))});
    }
    return out;
}

// Every polygon in a skin colour now has the tint's word at the same place of its palette.
void expectTinted(const std::vector<uint32_t>& skin, const std::vector<uint32_t>& now, int32_t tint) {
    // Counts the polygons whose colour should have changed, for the check at the end.
    int tinted = 0;
    for (size_t i = 0; i < skin.size(); ++i) {
        // A polygon whose word is not in the skin palette must keep it, so the old word is the
        // expectation until a match is found.
        uint32_t expected = skin[i];
        for (int k = 0; k < kPaletteWords; ++k)
            if (skin[i] == PlayerPalettes[PALETTE_SKIN][k]) {
                // The first match decides: a word at place k of the skin palette must become the
                // word at place k of the tint's palette.
                expected = PlayerPalettes[tint][k];
                break;
            }
        tinted += expected != skin[i];
        EXPECT_EQ(now[i], expected) << "polygon " << i;
    }
    // Without this, a model with no skin-coloured polygon would pass while testing nothing.
    EXPECT_GT(tinted, 0);
}

TEST_F(Power, FirePickUpTintsTheHeroAndStartsTheCountdown) {
    // Both types are needed. With `fpower__` alone the spawn returns null, as a later test shows.
    startWith({modelType("flame___", 0x300040FF), plainType("fpower__")});
    // The untinted colours have to be taken before the pick-up, because the tint changes the words
    // of the model itself.
    const std::vector<uint32_t> skin = colours();
    Object* power = spawnFirePower(hero, gs);
    ASSERT_NE(power, nullptr);
    expectTinted(skin, colours(), PALETTE_FIRE);
    EXPECT_EQ(held(), power);
    EXPECT_EQ(ps->i16(pst::kBeepCountdown), kPowerFrames);
    EXPECT_TRUE(power->flags & OBJ_HIDDEN);
}

// The event language's power query reads the object the hero holds.
TEST_F(Power, ThePowerQueryAsksWhatTheHeroHolds) {
    startWith({modelType("flame___", 0x300040FF), plainType("fpower__")});
    eventCommandsReset();
    // Seven is neither of the query's answers, so the zero expected next shows that the query
    // wrote the variable.
    logicVariables[5] = 7;
    powerQuery(5, 0);
    EXPECT_EQ(logicVariables[5], 0) << "nothing held";
    ASSERT_NE(spawnFirePower(hero, gs), nullptr);
    powerQuery(5, 0);
    EXPECT_EQ(logicVariables[5], 1);
    // Letting go must bring the answer back to 0, which shows that the query looks at the hero now
    // and not at whether a power was ever picked up.
    playerReleaseHeld(hero, gs);
    powerQuery(5, 0);
    EXPECT_EQ(logicVariables[5], 0);
}

TEST_F(Power, IcePickUpTintsTheHeroIce) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0)});
    const std::vector<uint32_t> skin = colours();
    Object* power = spawnIcePower(hero, gs);
    ASSERT_NE(power, nullptr);
    expectTinted(skin, colours(), PALETTE_ICE);
    EXPECT_EQ(ps->i16(pst::kBeepCountdown), kPowerFrames);
}

TEST_F(Power, WithoutItsTypesNoPowerIsGiven) {
    // The fire power lacks its `flame___` type and the ice power lacks all of its types. Both
    // spawns must fail without having tinted the hero or put anything in its hands.
    startWith({plainType("fpower__")});
    const std::vector<uint32_t> skin = colours();
    EXPECT_EQ(spawnFirePower(hero, gs), nullptr);
    EXPECT_EQ(spawnIcePower(hero, gs), nullptr);
    EXPECT_EQ(colours(), skin);
    EXPECT_EQ(held(), nullptr);
}

TEST_F(Power, TheDebugGiftGivesOneFirePowerOnly) {
    startWith({modelType("flame___", 0x300040FF), plainType("fpower__")});
    callPlayerGiveFirePower();
    Object* first = held();
    ASSERT_NE(first, nullptr);
    // Taken after the first gift, so the comparison below is between tinted and tinted again, not
    // between skin and tint.
    const std::vector<uint32_t> tinted = colours();
    callPlayerGiveFirePower();
    EXPECT_EQ(held(), first);
    EXPECT_EQ(colours(), tinted) << "not tinted twice";
}

TEST_F(Power, TheCountdownEndsThePowerAfter1350Frames) {
    startWith({modelType("flame___", 0x300040FF), plainType("fpower__")});
    const std::vector<uint32_t> skin = colours();
    Object* power = spawnFirePower(hero, gs);
    ASSERT_NE(power, nullptr);
    // Runs kPowerFrames - 1 frames, which takes the countdown from kPowerFrames to 1. The single
    // frame after the loop is then the one that ends the power, so an end one frame early or late
    // is caught.
    for (int f = 1; f < kPowerFrames; ++f)
        frame();
    EXPECT_EQ(held(), power) << "one frame before the end";
    EXPECT_EQ(ps->i16(pst::kBeepCountdown), 1);
    frame();
    EXPECT_EQ(held(), nullptr);
    // Ending the power must undo the tint word for word, not just let go of the object.
    EXPECT_EQ(colours(), skin);
    EXPECT_TRUE(power->flags & OBJ_KILLED);
    EXPECT_EQ(ps->i16(pst::kBeepCountdown), 0);
}

TEST_F(Power, ReleasingTheIcePowerClearsItsTintAndSpans) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0)});
    const std::vector<uint32_t> skin = colours();
    Object* power = spawnIcePower(hero, gs);
    playerAttachHeld(power, 0, gs);
    // The span is put in by hand. Its second argument is the row, which is what iceSpanFindRow
    // looks up after the release.
    iceSpanAdd(3, 4);
    playerReleaseHeld(hero, gs);
    EXPECT_EQ(colours(), skin);
    EXPECT_EQ(held(), nullptr);
    EXPECT_EQ(iceSpanFindRow(4), nullptr);
}

TEST_F(Power, AnIceLoopFreezesWhatItEnclosesOnly) {
    // The loop below has radius 400 about (300, 300). The first frog is at its centre, the second
    // is 1200 units to the right, and the rock is inside but has no freezable flag.
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0),
               placedType("frog____", {{300, 300}, {1500, 300}}, 0, kFreezable),
               placedType("rock____", {{320, 320}}, 0, 0)});
    const std::vector<Object*> placed = spawnPlacements();
    // The indices below depend on this order: two frogs, then the rock. The assertion stops the
    // test before a short list is read past its end.
    ASSERT_EQ(placed.size(), 3u);
    Object* power = spawnIcePower(hero, gs);
    ASSERT_NE(power, nullptr);
    setTrail(power, circle(300, 300, 400, 16));
    // The release is called directly on the trail just written, so the result does not depend on
    // how a charge collects its points.
    iceRelease(power, powerChargeOf(power), gs);
    EXPECT_TRUE(placed[0]->flags2 & OBJ2_NO_PROCESS) << "the frog inside is frozen";
    EXPECT_FALSE(placed[1]->flags2 & OBJ2_NO_PROCESS) << "the frog outside is not";
    EXPECT_FALSE(placed[2]->flags2 & OBJ2_NO_PROCESS) << "a type that cannot freeze is not";
    // Besides the flag, freezing makes a cube. The live list must hold exactly one, with the
    // enclosed frog as its parent.
    int cubes = 0;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, "icecube_")) {
            cubes += 1;
            EXPECT_EQ(objectParent(o), placed[0]);
        }
    EXPECT_EQ(cubes, 1);
}

TEST_F(Power, AFrozenObjectThawsWhenItsCubeMelts) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0),
               placedType("frog____", {{300, 300}}, 0, kFreezable)});
    Object* frog = spawnPlacements()[0];
    // The small count replaces kFreezeFrames, so the cube melts soon.
    Object* cube = freezeObject(frog, 3, gs);
    ASSERT_NE(cube, nullptr);
    // Only the cube is stepped, not the whole game. The limit of 200 steps keeps a cube that fails
    // to melt from hanging the test, and the check after the loop reports it.
    for (int f = 0; f < 200 && !(cube->flags & OBJ_KILLED); ++f)
        icecubeProcess(cube, gs);
    EXPECT_TRUE(cube->flags & OBJ_KILLED);
    EXPECT_FALSE(frog->flags2 & OBJ2_NO_PROCESS);
}

TEST_F(Power, BreakingACubeKillsTheFrozenObject) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0),
               placedType("frog____", {{300, 300}}, 0, kFreezable)});
    Object* frog = spawnPlacements()[0];
    Object* cube = freezeObject(frog, kFreezeFrames, gs);
    ASSERT_NE(cube, nullptr);
    // Read after the freeze, so a difference later can come only from breaking the cube.
    const ObjectOp before = frog->process;
    icecubeCollide(cube, gs);
    EXPECT_NE(frog->process, before) << "the frozen object starts its death";
    // The flag set by freezing has to come off too, as it does when a cube melts. The two endings
    // differ in the changed process function.
    EXPECT_FALSE(frog->flags2 & OBJ2_NO_PROCESS);
}

TEST_F(Power, AFireLoopBurnsWhatBurnsInsideItsBox) {
    startWith({modelType("flame___", 0x300040FF), plainType("fpower__"),
               placedType("weed____", {{250, 250}, {2000, 250}}, kBurnable, 0)});
    const std::vector<Object*> weeds = spawnPlacements();
    // Burning shows as a change of the object's process function, so both are noted first. The
    // loop spans about x -50 to 550: the first weed is at its centre and the second, at x = 2000,
    // is far outside.
    const ObjectOp inside = weeds[0]->process, outside = weeds[1]->process;
    Object* power = spawnFirePower(hero, gs);
    setTrail(power, circle(250, 250, 300, 12));
    fireRelease(power, powerChargeOf(power), gs);
    EXPECT_NE(weeds[0]->process, inside);
    EXPECT_EQ(weeds[1]->process, outside);
    // The count of fire spots is read from the low 16 bits of script word 4. The Charge tests read
    // it the same way to tell whether a trail was released.
    EXPECT_EQ(int16_t(power->script[4]), 3) << "three fire spots";
    EXPECT_EQ(held(), power) << "releasing the trail does not end the power";
}

struct TrailCase {
    const char* name;
    std::vector<std::array<int16_t, 2>> points;
    // What playerPowerTrailFill should return for these points.
    bool fills;
};

// The limit is inclusive: 1024 fills and 1025 does not. The diagonal case rules out a per-axis
// check, since its ends are only 800 apart on each axis but about 1131 in a straight line.
const TrailCase kTrails[] = {
    {"ClosedLoop", circle(0, 0, 300, 12), true},
    {"EndsExactly1024Apart", {{0, 0}, {300, 0}, {600, 0}, {1024, 0}}, true},
    {"EndsMoreThan1024Apart", {{0, 0}, {300, 0}, {600, 0}, {1025, 0}}, false},
    {"EndsFarApartDiagonally", {{0, 0}, {400, 400}, {800, 800}}, false},
};

// Built on Power, so each case gets a level, a hero and an empty span table of its own.
class Trail : public Power, public ::testing::WithParamInterface<TrailCase> {};

TEST_P(Trail, FillsOnlyWhenItsEndsLieWithin1024) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0)});
    Object* power = spawnIcePower(hero, gs);
    setTrail(power, GetParam().points);
    EXPECT_EQ(playerPowerTrailFill(powerChargeOf(power), gs), GetParam().fills);
}

INSTANTIATE_TEST_SUITE_P(Power, Trail, ::testing::ValuesIn(kTrails), CaseName());

TEST_F(Power, AClosedLoopCoversItsInsideRowByRow) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0)});
    Object* power = spawnIcePower(hero, gs);
    setTrail(power, circle(0, 0, 500, 24));
    // Asserted, because the containment checks below mean nothing if no rows were filled.
    ASSERT_TRUE(playerPowerTrailFill(powerChargeOf(power), gs));
    EXPECT_TRUE(iceSpanContains({0, 0, 0}));
    // About 361 units from the centre, so inside the radius of 500, and off both axes, so a row
    // other than the middle one is tried.
    EXPECT_TRUE(iceSpanContains({-300, 200, 0}));
    // This point shares the middle row with the loop but lies past its right edge. The next one
    // lies above the loop's top at y = 500, where no row should have a span.
    EXPECT_FALSE(iceSpanContains({800, 0, 0}));
    EXPECT_FALSE(iceSpanContains({0, 800, 0}));
}

TEST_F(Power, RowsPastTwentyAreDropped) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0)});
    // Each span goes in a different row, so each needs an entry of its own. Of the 25, rows 0 to
    // 19 fill the table and the last five must be ignored without disturbing them.
    for (int row = 0; row < 25; ++row)
        iceSpanAdd(1, row);
    for (int row = 0; row < 20; ++row)
        EXPECT_NE(iceSpanFindRow(row), nullptr) << row;
    for (int row = 20; row < 25; ++row)
        EXPECT_EQ(iceSpanFindRow(row), nullptr) << row;
    // The point is written as column 1, row 22, at 128 units to a cell, with 5 added to lie inside
    // the cell. Its row is one of those dropped.
    EXPECT_FALSE(iceSpanContains({1 * 128 + 5, 22 * 128 + 5, 0}));
}

// The charge: whipping with TAIL WHIP held after moving starts it; steering adds a point every other
// frame.
class Charge : public Power {
  protected:
    Object* power = nullptr;
    void SetUp() override {
        Power::SetUp();
        startWith({modelType("flame___", 0x300040FF), plainType("fpower__")});
        power = spawnFirePower(hero, gs);
        // The state is written directly, so no whip has to be played to reach it. The pad word
        // passed to chargeFrame supplies the held button.
        playerStateWord(hero) = PS_TAIL_WHIP;
    }
    // One frame of the power with the hero stepping (dx, dy).
    void chargeFrame(uint32_t held, int16_t dx, int16_t dy = 0) {
        // Inside this body `held` is the pad word and hides the method of the same name in Power.
        gs->pads[0] = PadState{held, 0, 0, 0, 0};
        // The old position must be saved before the step, so that refPos and pos differ by exactly
        // (dx, dy) when the power looks at them.
        hero->refPos = hero->pos;
        hero->pos.x = int16_t(hero->pos.x + dx);
        hero->pos.y = int16_t(hero->pos.y + dy);
        // Only the power's own update runs. The hero's position is changed by nothing but the two
        // lines above, which makes the trail exact.
        playerPowerUpdate(power, powerChargeOf(power), gs);
    }
    // Zero until a trail is released, so the tests below use it to tell a release from a charge
    // that was merely dropped.
    int32_t spots() const { return int16_t(power->script[4]); }
};

TEST_F(Charge, HoldingTailWhipFor120FramesReleasesAnOpenTrail) {
    // A U whose legs stay 320 apart: it never comes within 256 of its early points, and its ends lie
    // within 1024 of each other.
    int frames = 0;
    // The condition is tested after the step because the charge is not yet running before the
    // first frame. The limit of 200 ends the loop if it never stops.
    do {
        const bool across = frames >= 50 && frames < 58;
        // Measured from the start, 50 steps of 40 reach x = 2000 and eight across reach y = 320.
        // The remaining 62 of 120 steps come back to x = -480, about 577 from the start, so the
        // ends are close enough to fill.
        const int16_t dx = frames < 50 ? 40 : across ? 0 : -40, dy = across ? 40 : 0;
        chargeFrame(PAD_TAIL_WHIP | PAD_RIGHT, dx, dy);
        frames += 1;
    } while (powerChargeOf(power).charging() && frames < 200);
    EXPECT_EQ(frames, kChargeFull);
    // A release empties the trail as well as stopping the charge, so the next charge starts from
    // no points.
    EXPECT_EQ(powerChargeOf(power).count(), 0);
    EXPECT_EQ(spots(), 3) << "the open trail was released";
}

TEST_F(Charge, ComingBackNearTheStartClosesTheLoopEarly) {
    int frames = 0;
    do {
        // Steps of 8 keep the hero near its early points: 20 frames cover only 160 units, so the
        // trail soon counts as having come back, even though the hero walks in a straight line.
        chargeFrame(PAD_TAIL_WHIP | PAD_RIGHT, 8);
        frames += 1;
    } while (powerChargeOf(power).charging() && frames < 200);
    // Only an early end is required. The exact frame is left open.
    EXPECT_LT(frames, kChargeFull);
    EXPECT_EQ(spots(), 3);
}

TEST_F(Charge, FewerThanFivePointsReleaseNothing) {
    // With a point every other frame, eight frames give four points, one short of the five a
    // release needs.
    for (int f = 0; f < 8; ++f)
        chargeFrame(PAD_TAIL_WHIP | PAD_RIGHT, 8);
    ASSERT_EQ(powerChargeOf(power).count(), 4);
    // One frame with no button and no step ends the charge. The points must be discarded too, not
    // kept for the next charge.
    chargeFrame(0, 0);
    EXPECT_FALSE(powerChargeOf(power).charging());
    EXPECT_EQ(powerChargeOf(power).count(), 0);
    EXPECT_EQ(spots(), 0);
}

TEST_F(Charge, WhippingInPlaceDoesNotCharge) {
    // Ten frames would be enough for five points if holding the button alone started a charge. No
    // direction is pressed and the position does not change.
    for (int f = 0; f < 10; ++f)
        chargeFrame(PAD_TAIL_WHIP, 0);
    EXPECT_FALSE(powerChargeOf(power).charging());
    EXPECT_EQ(powerChargeOf(power).count(), 0);
}

TEST_F(Power, ThePowerBugShieldTakesOneHit) {
    startWith({placedType("powerbug", {{100, 0}, {200, 0}}, 0, 0)});
    const std::vector<Object*> bugs = spawnPlacements();
    CollisionRecord touch{};
    // The collision handler finds what was touched through the record's `other` field, so the hero
    // is put there before the handler is called directly.
    touch.other = hero;
    for (Object* bug : bugs) {
        bug->collision = &touch;
        touch.self = bug;
    }
    powerbugCollide(bugs[0], gs);
    // The shield is kept as the bug's 32-bit address, with zero for no shield.
    EXPECT_EQ(ps->u32(pst::kShield), addr32(bugs[0]));
    powerbugCollide(bugs[1], gs);
    EXPECT_EQ(ps->u32(pst::kShield), addr32(bugs[1])) << "a new bug takes over the shield";

    // The first hit is absorbed and clears the shield word. The same call then returns false, so
    // its result tells the caller whether the hit was taken.
    EXPECT_TRUE(playerSpendShield(hero, gs));
    EXPECT_EQ(ps->u32(pst::kShield), 0u);
    EXPECT_FALSE(playerSpendShield(hero, gs)) << "the shield took its one hit";
}

TEST_F(Power, TheShieldCirclesTheHeroAndIsLetGoByAHit) {
    startWith({placedType("powerbug", {{100, 0}}, 0, 0)});
    Object* bug = spawnPlacements()[0];
    CollisionRecord touch{};
    touch.other = hero;
    bug->collision = &touch;
    powerbugCollide(bug, gs);
    // The hero is moved off the origin so that a circle about the world's centre would fail the
    // distance check.
    hero->pos = {40, -60, 0};
    int16_t lastAngle = -1;
    for (int f = 0; f < 8; ++f) {
        powerbugProcess(bug, gs);
        const int32_t dx = bug->pos.x - hero->pos.x, dy = bug->pos.y - hero->pos.y;
        // Positions are whole numbers, so the distance from the hero can miss 200 slightly. The
        // tolerance of 2 covers the rounding.
        EXPECT_NEAR(std::sqrt(double(dx * dx + dy * dy)), 200.0, 2.0) << f;
        EXPECT_NE(bug->rot.z, lastAngle) << "it keeps turning";
        lastAngle = bug->rot.z;
    }
    ASSERT_TRUE(playerSpendShield(hero, gs));
    // Noted after the hit but before the next step, because the same process function now moves
    // the bug differently: 128 up in one frame.
    const int16_t z = bug->pos.z;
    powerbugProcess(bug, gs);
    EXPECT_EQ(bug->pos.z, z + 128) << "let go, it rises away";
}

TEST_F(Power, ABugTouchedByAnotherObjectIsNoShield) {
    startWith({placedType("powerbug", {{100, 0}, {200, 0}}, 0, 0)});
    const std::vector<Object*> bugs = spawnPlacements();
    CollisionRecord touch{};
    // The first bug is touched by the second, not by the hero, so the shield word must stay zero.
    touch.other = bugs[1];
    bugs[0]->collision = &touch;
    powerbugCollide(bugs[0], gs);
    EXPECT_EQ(ps->u32(pst::kShield), 0u);
}

// A seed whose first `draws` - 1 draws are anything and whose last passes (true) or fails `test`.
template <class F> uint32_t seedWhereDraw(int draws, bool passes, F test) {
    // The search has no end, so `test` must be one that some seed can satisfy. With draws = 2 and
    // passes = true, it skips each seed's first draw and returns the first seed whose second draw
    // passes.
    for (uint32_t seed = 1;; ++seed) {
        crt::srand(seed);
        int32_t r = 0;
        for (int i = 0; i < draws; ++i)
            r = crt::rand();
        // The generator has already been advanced here, so callers must call srand with the
        // returned seed before running the code under test.
        if (test(r) == passes) return seed;
    }
}

struct SoundCall {
    const Object* at;
    int32_t id, pitch, volume, range;
};
std::vector<SoundCall>& soundCalls() {
    // The sound hook is a lambda that captures nothing and cannot reach the fixture, so its calls
    // are gathered in this one static list. IcePower empties it in SetUp.
    static std::vector<SoundCall> calls;
    return calls;
}

// The skinned hero with segments up to its mouth's last (19), the added ones empty.
HeroSpec mouthedHeroSpec() {
    HeroSpec s = skinnedHeroSpec();
    // Only adds segments: a model that already has twenty or more is left as it is.
    while (s.model.segments.size() < 20)
        s.model.segments.push_back({});
    // Spheres, masks and rest poses all run parallel to the segments, so each is brought to the
    // new length. The masks and rest values the animations had are replaced with zeros.
    s.spheres.resize(s.model.segments.size());
    for (AnimationSpec& a : s.animations) {
        a.masks.assign(s.model.segments.size(), 0);
        a.rest.assign(s.model.segments.size(), {0, 0, 0, 0, 0, 0});
    }
    return s;
}

// The ice power held by a hero of twenty segments, each posed at (1000 + 10 i, 0, 300): the mouth's
// segments 14..19 turned a quarter turn left, so that their forward axis (-y) points along +x, the
// others unturned. The level has the sparkle type, whose card is 20 units on each side of its middle.
// The frame count is odd: no falling sparkle.
class IcePower : public Power {
  protected:
    Object* power = nullptr;
    // Starts as all zeros, so SetUp writes only the entries that differ from zero.
    std::array<MatrixRecord, 20> xf{};
    static constexpr int16_t kCard = 20;

    void SetUp() override {
        Power::SetUp();
        soundCalls().clear();
        startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF),
                   modelType("icecube_", 0x30FFE0C0), modelType("sparkl__", 0x30FFFFC0),
                   placedType("frog____", {{300, 300}}, 0, kFreezable)},
                  mouthedHeroSpec());
        for (size_t i = 0; i < xf.size(); ++i) {
            const bool mouth = i >= 14;
            // 4096 stands for 1.0. For a mouth segment the forward axis (0, -1) gives x = 0 * 0 +
            // (-1) * (-1) = 1 and y = 1 * 0 + 0 * (-1) = 0, which is +x.
            xf[i].m[0][0] = xf[i].m[1][1] = mouth ? 0 : 4096;
            xf[i].m[0][1] = mouth ? -4096 : 0;
            xf[i].m[1][0] = mouth ? 4096 : 0;
            xf[i].m[2][2] = 4096;
            // Spacing the segments 10 apart lets a test recover the segment from a particle's x:
            // 1170 means segment 17.
            xf[i].t[0] = int32_t(1000 + 10 * i);
            xf[i].t[2] = 300;
        }
        // The hero borrows the fixture's array and does not own it, so TearDown has to take the
        // pointer back before the array goes away.
        hero->segmentXforms = xf.data();
        hero->anim = 0;
        power = spawnIcePower(hero, gs);
        playerAttachHeld(power, 0, gs);
        gs->frameCount = 1;
        // Replaces the sound service with one that records its arguments and returns 0, so a test
        // can check which sound was asked for without playing it.
        gObjectServices.soundPlayAt = [](Object* obj, int32_t id, int32_t pitch, int32_t volume,
                                         int32_t range) -> uint32_t {
            soundCalls().push_back({obj, id, pitch, volume, range});
            return 0;
        };
    }
    void TearDown() override {
        hero->segmentXforms = nullptr;
        Power::TearDown();
    }
    // The script words are unsigned. This views word 1 as signed, in place, so that tests can both
    // read and set the power's cool-down.
    int32_t& cooldown() { return reinterpret_cast<int32_t&>(power->script[1]); }
    // The filter is a plain function pointer and cannot capture, so the object to compare with is
    // passed along beside it.
    static std::vector<const FxParticle*> live(bool (*keep)(const FxParticle*, const Object*),
                                               const Object* o) {
        std::vector<const FxParticle*> out;
        for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            if (keep(p, o)) out.push_back(p);
        return out;
    }
    // The run's particles: owned by the hero at a segment.
    std::vector<const FxParticle*> runParticles() const {
        return live([](const FxParticle* p, const Object* o) { return p->followObject == o; }, hero);
    }
    std::vector<const FxParticle*> allParticles() const {
        return live([](const FxParticle*, const Object*) { return true; }, nullptr);
    }
};

struct SparkleRunCase {
    const char* name;
    bool drawPasses; // the frame's draw & 31 is 0
    int32_t cooldown;
    bool runs;
};

// The draw and the cool-down must both agree. Each failing row breaks one of them and leaves the
// other met.
const SparkleRunCase kSparkleRuns[] = {
    {"OneIn32DrawWithCooldownDone", true, 0, true},
    {"OneIn32DrawWhileCoolingDown", true, 1, false},
    {"OtherDraw", false, 0, false},
};

class SparkleRun : public IcePower, public ::testing::WithParamInterface<SparkleRunCase> {};

TEST_P(SparkleRun, StartsOnTheOneIn32DrawOnceCooledDownAndRunsThirtyFramesOverTheHero) {
    const SparkleRunCase& c = GetParam();
    cooldown() = c.cooldown;
    // The seed is chosen so that the first draw has the wanted result. This works because the
    // hero's animation is 0 here, so no breath draws numbers as well.
    crt::srand(seedWhereDraw(1, c.drawPasses, [](int32_t r) { return (r & 31) == 0; }));
    iceProcess(power, gs);
    if (!c.runs) {
        EXPECT_TRUE(soundCalls().empty());
        EXPECT_TRUE(allParticles().empty());
        return;
    }
    ASSERT_EQ(soundCalls().size(), 1u);
    EXPECT_EQ(soundCalls()[0].id, 2052);
    EXPECT_EQ(soundCalls()[0].pitch, -32);
    EXPECT_EQ(soundCalls()[0].volume, 35);
    EXPECT_EQ(soundCalls()[0].range, 2500);
    // One pair a frame, each at the hero's next segment, for thirty frames.
    std::vector<const FxParticle*> run = runParticles();
    ASSERT_EQ(run.size(), 2u);
    // The starting segment is taken from the first pair, as the test does not fix where a run
    // begins. Only the order after it is checked.
    uint32_t segment = run[0]->followSegment;
    for (int f = 1; f <= 30; ++f) {
        for (const FxParticle* p : run) {
            EXPECT_EQ(p->followSegment, segment) << f;
            EXPECT_EQ(p->position.x, 1000 + 10 * int32_t(segment)) << f;
        }
        // After segment 19 the run goes back to segment 0, so thirty frames pass over the twenty
        // segments one and a half times.
        segment = (segment + 1) % 20;
        const size_t before = runParticles().size();
        cooldown() = 100; // no second run
        iceProcess(power, gs);
        std::vector<const FxParticle*> now = runParticles();
        // Pass f makes call f + 1. Calls 2 to 30 add a pair each, and call 31 must add none.
        ASSERT_EQ(now.size(), f < 30 ? before + 2 : before) << "frame " << f + 1;
        // New particles come first in the list, so the newest pair is the part in front of the
        // `before` older ones. It is the pair the next pass checks.
        run.assign(now.begin(), now.begin() + std::ptrdiff_t(now.size() - before));
    }
    // Nothing in the loop steps the particles, so all thirty pairs are still live and can be
    // counted at the end.
    EXPECT_EQ(runParticles().size(), 60u);
}

INSTANTIATE_TEST_SUITE_P(IcePower, SparkleRun, ::testing::ValuesIn(kSparkleRuns), CaseName());

struct BreathCase {
    const char* name;
    uint8_t anim;
    int16_t frame;
    bool breathes;
};

// Both windows are inclusive, 10 to 42 for animation 7 and 12 to 20 for animation 3, and are tried
// on each side of both ends. Frame 15 lies in both windows, so only the animation number stops the
// last case.
const BreathCase kBreaths[] = {
    {"Anim7BeforeFrame10", 7, 9, false}, {"Anim7Frame10", 7, 10, true},        {"Anim7Frame42", 7, 42, true},
    {"Anim7AfterFrame42", 7, 43, false}, {"Anim3BeforeFrame12", 3, 11, false}, {"Anim3Frame12", 3, 12, true},
    {"Anim3Frame20", 3, 20, true},       {"Anim3AfterFrame20", 3, 21, false},  {"OtherAnim", 5, 15, false},
};

class IceBreath : public IcePower, public ::testing::WithParamInterface<BreathCase> {};

TEST_P(IceBreath, ThreeShardsFlyFromEverySecondMouthSegment) {
    const BreathCase& c = GetParam();
    hero->anim = c.anim;
    hero->frame = c.frame;
    cooldown() = 100; // no sparkle run
    // A fixed seed makes the random turns the same on each run. The checks below hold for a turn
    // anywhere in the allowed range.
    crt::srand(7);
    iceProcess(power, gs);
    const std::vector<const FxParticle*> shards = allParticles();
    if (!c.breathes) {
        EXPECT_TRUE(shards.empty());
        return;
    }
    ASSERT_EQ(shards.size(), 6u) << "three pairs";
    std::vector<int32_t> segments;
    // Two apart, wrapping within the six mouth segments. Frame 10 gives 14 + 4 = 18, then 14 + 0 =
    // 14, then 14 + 2 = 16. An odd frame gives 15, 17 and 19 in some order.
    for (int k = 0; k < 3; ++k)
        segments.push_back(14 + (c.frame + 2 * k) % 6);
    for (const FxParticle* p : shards) {
        // Undoes the posing in SetUp, where segment i was placed at x = 1000 + 10 i.
        const int32_t segment = (p->position.x - 1000) / 10;
        EXPECT_NE(std::find(segments.begin(), segments.end(), segment), segments.end()) << p->position.x;
        EXPECT_EQ(p->position.z, 300);
        // Along the segment's forward axis (+x here) turned by at most 256 of 4096 either way.
        const double speed = std::hypot(p->velocity.x, p->velocity.y);
        EXPECT_GT(p->velocity.x, 0);
        // 256 of 4096 is a sixteenth of a turn, so at least cos 22.5 degrees, about 0.92, of the
        // speed must remain along x. The 1 taken off allows for rounding to whole units.
        EXPECT_GE(p->velocity.x, std::lround(speed * std::cos(2 * M_PI * 256 / 4096)) - 1);
        EXPECT_EQ(p->velocity.z, 0);
        // The card reaches 20 units from its middle, so a scale of 6144 / 4096 = 1.5 puts its
        // corners at 30.
        EXPECT_EQ(std::abs(p->vertices[0][0]), kCard * 6144 / 4096) << "scaled by 6144";
        EXPECT_EQ(std::abs(p->vertices[0][2]), kCard * 6144 / 4096);
    }
    // Steps over pairs and wraps: 0 against 2, 2 against 4, 4 against 0. No two of the three pairs
    // may start at the same segment.
    for (size_t a = 0; a < shards.size(); a += 2)
        EXPECT_NE(shards[a]->position.x, shards[(a + 2) % shards.size()]->position.x) << "three segments";
}

INSTANTIATE_TEST_SUITE_P(IcePower, IceBreath, ::testing::ValuesIn(kBreaths), CaseName());

// The random turns of the three shards cover -255..256: over many breaths the shards leave on both
// sides of the forward axis, never further out than 256.
TEST_F(IcePower, BreathShardsTurnBothWaysWithinASixteenthOfATurn) {
    hero->anim = 7;
    hero->frame = 20;
    // Large enough to stay above zero through all 200 calls, so no sparkle mixes with the shards.
    cooldown() = 1 << 20;
    crt::srand(11);
    int left = 0, right = 0;
    // At 16 units a frame, a turn of at most 256 leaves at most 16 sin(256) across and at least
    // 16 cos(256) along, each within the one unit the flooring takes.
    const double across = 16 * std::sin(2 * M_PI * 256 / 4096), along = 16 * std::cos(2 * M_PI * 256 / 4096);
    for (int f = 0; f < 200; ++f) {
        // Emptying the system before each breath means that only new shards are checked, and that
        // 200 breaths do not pile up in it.
        fxInit(gFxSystem);
        iceProcess(power, gs);
        for (const FxParticle* p : allParticles()) {
            // A shard that flies straight ahead adds to neither side.
            left += p->velocity.y > 0;
            right += p->velocity.y < 0;
            EXPECT_LE(std::abs(p->velocity.y), across + 1);
            EXPECT_GE(p->velocity.x, along - 1);
        }
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(IcePower, NoBreathFromAPowerAnotherObjectHolds) {
    Object* frog = spawnPlacements()[0];
    // A second ice power, held by the frog. Its spawn must succeed and give a new object, or the
    // check below would be about the hero's own power.
    Object* other = spawnIcePower(frog, gs);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, power);
    // A frame on which a power held by the hero would breathe, so the missing shards can only be
    // due to who holds this one.
    hero->anim = 7;
    hero->frame = 20;
    // cooldown() reaches only the hero's power, so the other one's word is set directly, to keep a
    // sparkle run out of the result.
    reinterpret_cast<int32_t&>(other->script[1]) = 100;
    iceProcess(other, gs);
    EXPECT_TRUE(allParticles().empty());
}

TEST_F(Power, WithoutTheSparkleTypeTheIcePowerDoesNothing) {
    startWith({plainType("ice_____"), modelType("splata__", 0x30FFFFFF), modelType("icecube_", 0x30FFE0C0)},
              mouthedHeroSpec());
    Object* power = spawnIcePower(hero, gs);
    ASSERT_NE(power, nullptr);
    playerAttachHeld(power, 0, gs);
    hero->anim = 7;
    hero->frame = 20;
    // With this seed the first draw would start a sparkle run if the type were there, and the hero
    // is on a breathing frame as well. Both effects must be held back by the missing type.
    const uint32_t seed = seedWhereDraw(1, true, [](int32_t r) { return (r & 31) == 0; });
    crt::srand(seed);
    // The seed's first draw is noted and the seed set again. If iceProcess draws nothing, the next
    // draw afterwards is that same number.
    const int32_t first = crt::rand();
    crt::srand(seed);
    iceProcess(power, gs);
    EXPECT_EQ(crt::rand(), first) << "it draws nothing";
    EXPECT_EQ(power->script[1], 0u) << "its cool-down stands";
    EXPECT_EQ(fxFirst(gFxSystem), nullptr);
}

// The fire power's voice word: -20 at the pick-up, counting while no line plays.
class FireVoice : public Power {
  protected:
    TempDir voices{"vuz_firevoice"};
    Object* power = nullptr;

    void SetUp() override {
        Power::SetUp();
        startWith({modelType("flame___", 0x300040FF), plainType("fpower__")});
        // The voice state is global, so it is reset both here and in TearDown.
        voiceStateReset();
        gGameState->audio.voiceOn = 1;
        gGameState->audio.voiceVolume = 100;
        const std::string table = (voices.path() / "lines.tab").string();
        // Category 4 has two lines and category 9 has one. A test can therefore tell a line of the
        // power's own from another by the current category.
        ASSERT_TRUE(writeFileBytes(
            table, voiceTableFile({{4, "fire00", {1}}, {4, "fire01", {2}}, {9, "other00", {3}}})));
        voiceLoadTable(table.c_str());
        voiceReset();
        power = spawnFirePower(hero, gs);
        ASSERT_NE(power, nullptr);
        // The tests that search for a seed by its second draw depend on this. If sparks were due,
        // they would draw as well and shift the count.
        sparks() = 1 << 20; // no sparks: the voice's chance is the frame's second draw
    }
    void TearDown() override {
        voiceStateReset();
        Power::TearDown();
    }
    int32_t& sparks() { return reinterpret_cast<int32_t&>(power->script[5]); }
    // Read as signed, because the word starts below zero and counts up to it, but counts down from
    // 120 after a line.
    int32_t& word() { return reinterpret_cast<int32_t&>(power->script[6]); }
};

TEST_F(FireVoice, TwentyFramesAfterThePickUpALineOfCategory4Plays) {
    EXPECT_EQ(word(), -20);
    // Nineteen silent frames bring the word from -20 to -1. The twentieth reaches zero and starts
    // a line without waiting for a lucky draw.
    for (int f = 1; f < 20; ++f) {
        fpowerProcess(power, gs);
        EXPECT_EQ(voiceState, 0) << f;
    }
    fpowerProcess(power, gs);
    EXPECT_EQ(voiceState, 3);
    EXPECT_EQ(voiceStatus().current, 4);
    // Starting a line sets the word to 120, the pause before the next chance.
    EXPECT_EQ(word(), 120);
    for (int f = 0; f < 10; ++f)
        fpowerProcess(power, gs);
    EXPECT_EQ(word(), 120) << "the word waits while the line plays";
    // Marks the line as finished by hand. The next frame then takes the first step of the pause,
    // from 120 to 119.
    voiceState = 0;
    fpowerProcess(power, gs);
    EXPECT_EQ(word(), 119);
}

TEST_F(FireVoice, AtZeroAOneIn300DrawStartsALine) {
    word() = 0;
    // First a seed whose second draw fails: no line starts and the word stays at 0, so the chance
    // comes again on the next frame.
    crt::srand(seedWhereDraw(2, false, [](int32_t r) { return r % 300 == 0; }));
    fpowerProcess(power, gs);
    EXPECT_EQ(voiceState, 0);
    EXPECT_EQ(word(), 0);
    // Then one whose second draw passes, from the same word, so that only the draw differs between
    // the two halves.
    crt::srand(seedWhereDraw(2, true, [](int32_t r) { return r % 300 == 0; }));
    fpowerProcess(power, gs);
    EXPECT_EQ(voiceState, 3);
    EXPECT_EQ(voiceStatus().current, 4);
    EXPECT_EQ(word(), 120);
}

TEST_F(FireVoice, AtZeroWhileAnotherLinePlaysTheWordStaysAtZero) {
    // A line of another category is already playing, and the seed below would let the power start
    // one of its own. The busy voice alone must prevent it.
    voicePlayCategory(9);
    ASSERT_EQ(voiceState, 3);
    word() = 0;
    crt::srand(seedWhereDraw(2, true, [](int32_t r) { return r % 300 == 0; }));
    fpowerProcess(power, gs);
    EXPECT_EQ(voiceStatus().current, 9);
    EXPECT_EQ(word(), 0) << "no line of its own started";
}

TEST_F(FireVoice, WithVoiceSwitchedOffNoLinePlays) {
    gGameState->audio.voiceOn = 0;
    // One step short of zero, so this frame is the one that would start the line after a pick-up.
    // The word still goes on to 120 although nothing plays.
    word() = -1;
    fpowerProcess(power, gs);
    EXPECT_EQ(voiceState, 0);
    EXPECT_EQ(voiceStatus().lastLine, -1) << "nothing was started";
    EXPECT_EQ(word(), 120);
}

// The hero at a surface (its surface-effect word set by the line queries) with a fire power held, on a
// level with the water effect type (splash, debris and droplet models).
class HeroSurface : public Power {
  protected:
    // None of the coordinates is zero, so a particle left at the origin is not counted by mistake.
    const SVector at{100, 200, -40};

    void SetUp() override {
        Power::SetUp();
        TypeSpec water = modelType("waterfx_", 0x30FFFFFF);
        // The one model that modelType gave is replaced by three, in the order splash, debris,
        // droplet.
        water.contents.models = {effectCardSpec(10, 0x30FFFFFF), effectCardSpec(10, 0x30C0C0FF),
                                 effectCardSpec(10, 0x30A0A0FF)};
        startWith({modelType("flame___", 0x300040FF), plainType("fpower__"), water});
        ASSERT_NE(spawnFirePower(hero, gs), nullptr);
    }
    // One surface-effect step with the word set at `at` (or clear).
    void step(bool atSurface) {
        // Any nonzero word counts as being at a surface here. Nothing looks up a polygon from it.
        hero->nearPoly = atSurface ? 0x1000 : 0;
        hero->nearPoint = atSurface ? at : SVector{0, 0, 0};
        playerUpdateSurfaceEffect(hero);
    }
    // Live particles of an update operation at a point.
    int32_t count(FxParticleUpdateFn update, const SVector& p) const {
        // Particles are told apart by update function and exact position. That works because the
        // tests never step the particles, so they stay where they were made.
        int32_t n = 0;
        for (const FxParticle* q = fxFirst(gFxSystem); q != nullptr; q = fxNext(q))
            n += q->update == update && q->position.x == p.x && q->position.y == p.y && q->position.z == p.z;
        return n;
    }
    int32_t droplets(const SVector& p) const { return count(fxUpdateDrop, p); }
    int32_t debris(const SVector& p) const { return count(fxUpdateShrinking, p); }
};

TEST_F(HeroSurface, EnteringPutsTheFireOutAndSplashes) {
    // A walking hero also sheds debris and a droplet on each step, so the counts below are the
    // entering splash plus those.
    playerStateWord(hero) = PS_WALK;
    step(true);
    EXPECT_EQ(held(), nullptr) << "the fire power goes out";
    // The entering splash of sixteen and the walking hero's one droplet, all falling back onto the point.
    EXPECT_EQ(droplets(at), 16 + 1);
    for (const FxParticle* q = fxFirst(gFxSystem); q != nullptr; q = fxNext(q)) {
        // Debris is skipped: the checks on speed and life apply to droplets only.
        if (q->update != fxUpdateDrop || q->position.x != at.x || q->position.y != at.y) continue;
        EXPECT_GT(q->velocity.z, 0);
        EXPECT_LT(q->acceleration.z, 0);
        // For a droplet this field holds a height, here -40, and not a number of frames.
        EXPECT_EQ(q->life, at.z) << "a droplet ends at the surface's height";
    }
    EXPECT_EQ(debris(at), 1);
    // The hero is already at the surface, so the second step adds only the walking droplet and
    // debris, one of each.
    step(true);
    EXPECT_EQ(droplets(at), 16 + 2) << "no second entering splash";
    EXPECT_EQ(debris(at), 2);
}

TEST_F(HeroSurface, LeavingSplashesWhereTheHeroLeft) {
    playerStateWord(hero) = PS_DUCK; // ducking: neither debris nor droplets while at the surface
    step(true);
    EXPECT_EQ(droplets(at), 16);
    EXPECT_EQ(debris(at), 0);
    // The hero is moved far from the surface point first. A splash made at the hero instead of at
    // the point it left would not be counted.
    hero->pos = SVector{900, 900, 0};
    step(false);
    EXPECT_EQ(droplets(at), 32) << "sixteen more at last frame's point";
    // The word is now clear for a second frame in a row, so there is nothing left to leave and no
    // further splash.
    step(false);
    EXPECT_EQ(droplets(at), 32) << "once";
}

TEST_F(HeroSurface, StandingStillDropsDebrisEveryFifthFrame) {
    playerStateWord(hero) = PS_IDLE;
    // Ten frames at one piece in five give two pieces of debris. An idle hero sheds no droplets,
    // which leaves the sixteen of the entering splash.
    for (int f = 0; f < 10; ++f)
        step(true);
    EXPECT_EQ(debris(at), 2);
    EXPECT_EQ(droplets(at), 16) << "only the entering splash";
}

// A power bug on a stand at (200, 300, 0): its model's default key track starts 1000 along x and then
// runs, over five frames, 1000 along y, where it stays; its one animation has four frames.
class PowerBugTrack : public Power {
  protected:
    Object* bug = nullptr;
    const SVector stand{200, 300, 0};

    void SetUp() override {
        Power::SetUp();
        TypeSpec type = modelType("powerbug", 0x3030C030);
        type.type.script = "powerbug";
        type.contents.models[0].keys = {{5, 1000, 0, 0}, {0, 1000, 1000, 0}};
        AnimationSpec anim;
        anim.frames = 4;
        // One mask and one rest pose, matching the model's single segment.
        anim.masks = {0};
        anim.rest = {{0, 0, 0, 0, 0, 0}};
        type.contents.animations = {anim};
        objectScriptsInstall(PlayerPowerScripts);
        startWith({placedType("stand___", {{stand.x, stand.y}}, 0, 0), type});
        // The bug's type has no placements, so the stand is the only object spawned here. The bug
        // is then made as its child, and the track's points are offsets from the stand.
        Object* parent = spawnPlacements()[0];
        bug = objectSpawnChild(parent, objectDefFind("powerbug"));
    }
    int32_t mode() const { return int32_t(bug->script[kPowerBugModeWord]); }
};

TEST_F(PowerBugTrack, FollowsItsKeyTrackFromItsStandUntilItCatchesUp) {
    // SetUp does not check the spawn, so each test does so before using the bug.
    ASSERT_NE(bug, nullptr);
    ASSERT_EQ(mode(), BUG_TRACK) << "a model with a default key track puts the bug on it";
    powerbugProcess(bug, gs);
    EXPECT_GT(bug->pos.x, stand.x) << "it sets off toward the track's first point beside its stand";
    // The track's first point is 1000 units away, at x = 1200, so the bug cannot reach it in one
    // step and must not jump there.
    EXPECT_LE(bug->pos.x, stand.x + 100) << "at most 100 units a frame";
    EXPECT_EQ(bug->pos.y, stand.y);
    // The track's end is about 1414 units from the stand, some fifteen frames at 100 a frame, so
    // sixty is ample. The limit only keeps a bug that never arrives from looping forever.
    for (int f = 0; f < 60 && mode() == BUG_TRACK; ++f)
        powerbugProcess(bug, gs);
    EXPECT_EQ(mode(), BUG_SIT);
    // The track ran on while the bug flew: it catches up at the track's last point.
    const SVector end{int16_t(stand.x + 1000), int16_t(stand.y + 1000), stand.z};
    EXPECT_EQ(bug->pos.x, end.x);
    EXPECT_EQ(bug->pos.y, end.y);
    EXPECT_EQ(bug->pos.z, end.z);
    powerbugProcess(bug, gs);
    EXPECT_EQ(bug->pos.x, end.x) << "sitting, it stays on its track point";
    EXPECT_EQ(bug->pos.y, end.y);
}

TEST_F(PowerBugTrack, ItsAnimationRunsOneFrameBackwardsEachFrame) {
    ASSERT_NE(bug, nullptr);
    ASSERT_EQ(bug->frame, 0);
    // Stepping back from frame 0 wraps to 3, the last of the four frames. Five steps go through
    // the wrap twice.
    const int16_t want[] = {3, 2, 1, 0, 3};
    for (int16_t frame : want) {
        powerbugProcess(bug, gs);
        EXPECT_EQ(bug->frame, frame);
    }
}

// The helmet: three stages of one, two and three seconds.
class Air : public Power {
  protected:
    void SetUp() override {
        Power::SetUp();
        AirMeterSpec meter;
        meter.stages[0].seconds = 1;
        meter.stages[1].seconds = 2;
        meter.stages[2].seconds = 3;
        meter.stages[0].step = 2;
        // Nine different words, three stages of three frames, so the word on the helmet tells
        // which stage and frame is showing.
        for (uint32_t i = 0; i < 9; ++i)
            meter.textures[i] = 0x30000000u | (i + 1); // stage s, frame f: s x 3 + f + 1
        TypeSpec helmet = modelType("helmet__", 0x30808080);
        // The lambda takes a copy of the meter, so it does not depend on the local variable when
        // the level image is written.
        helmet.contents.typeData = [meter](ImageWriter& w) { return placeAirMeter(w, meter); };
        startWith({helmet});
        // The helmet functions are called with no object. What they change is found through the
        // game state.
        helmetInit(nullptr, gs);
    }
};

TEST_F(Air, PuttingTheHelmetOnFillsTheMeterAndTheSlot) {
    EXPECT_EQ(Hero::slotName(ps, 0), "helmet__");
    EXPECT_EQ(rdI32(ps->slot(0)), 20);
    // Thirty frames of air to the second, so the full meter holds 180.
    EXPECT_EQ(airFramesLeft(), 30 * (1 + 2 + 3));
}

TEST_F(Air, TheMeterKillsAtZero) {
    const int32_t total = airFramesLeft();
    for (int f = 0; f < total - 1; ++f)
        helmetProcess(nullptr, gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL) << "one frame of air left";
    // The first of these two calls uses up the last frame of air. The hero's mode is checked after
    // the second.
    helmetProcess(nullptr, gs);
    helmetProcess(nullptr, gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    EXPECT_EQ(hero->anim, 49);
}

// The no-air-loss option is the hidden-option word's bit 0x1; the save file's option word has no say.
TEST_F(Air, WithTheNoAirLossOptionTheMeterStandsStill) {
    const struct {
        const char* name;
        uint32_t cheat, option;
        bool still;
    } cases[] = {
        {"hidden option 0x1", 0x1, 0, true},
        {"save option 0x1 only", 0, 0x1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one helmet, so the meter is filled again first. Being capped at full,
        // it starts each case at 180.
        airAddPercent(100);
        gs->cheatFlags = c.cheat;
        gs->optionFlags = c.option;
        const int32_t before = airFramesLeft();
        for (int f = 0; f < 10; ++f)
            helmetProcess(nullptr, gs);
        // With the option off, ten calls use exactly ten frames, one each.
        EXPECT_EQ(airFramesLeft(), c.still ? before : before - 10);
        EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    }
}

struct AirCase {
    const char* name;
    int32_t add; // frames
    // Frames expected to remain. Taking 40 uses the 30 of stage 0 and 10 of stage 1, leaving 50 +
    // 90 = 140. Taking 100 uses 30 and 60 and 10 of stage 2, leaving 80. The result stays within 0
    // to 180.
    int32_t left;
};

// From a full meter of 180 frames: stage 0 holds the first 30, stage 1 the next 60, stage 2 the last 90.
const AirCase kAirCases[] = {
    {"MoreThanFullStaysFull", 50, 180},
    {"IntoTheSecondStage", -40, 140},
    {"IntoTheLastStage", -100, 80},
    {"PastEmptyLeavesNone", -500, 0},
};

class AirAdd : public Air, public ::testing::WithParamInterface<AirCase> {};

TEST_P(AirAdd, AddsFramesAcrossStages) {
    airAddFrames(GetParam().add);
    EXPECT_EQ(airFramesLeft(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Air, AirAdd, ::testing::ValuesIn(kAirCases), CaseName());

struct Band {
    uint8_t r, g, b;
    int16_t top, bottom;
};

// The meter's bands as drawn: flat quads from x 480 to 488 at the HUD's place in the ordering table.
std::vector<Band> drawMeter(GameState* gs) {
    // The meter is drawn more than once in a test, so the scratch memory is reset before each
    // table is taken from it.
    space32::resetScratch();
    OrderingTable* table = allocScratchOrderingTable();
    clearOrderingTable(table, kOrderingTableEntries);
    constexpr uint32_t kBytes = 4096;
    PrimBuffer* buffer = ptr32<PrimBuffer>(memPackAlloc(kBytes));
    // The buffer's end is an address, 4096 bytes past its start.
    buffer->end = addr32(buffer) + kBytes;
    primBufferReset(buffer);
    gs->primBuffer = buffer;
    gs->orderingTable = table;
    airMeterDraw(gs);
    std::vector<Band> out;
    for (const modelfix::Placed& p : modelfix::packetsOf(table)) {
        const uint8_t* b = ptr32<uint8_t>(p.packet, p.size);
        // Each corner is two 16-bit words, x then y, from byte 12 on. The first corner's x and y
        // are at 12 and 14, the second's x at 16, and the third's y at 22, which gives the band's
        // bottom. The colour is in bytes 8 to 10.
        EXPECT_EQ(rdI16(b + 12), 480);
        EXPECT_EQ(rdI16(b + 16), 488);
        out.push_back({b[8], b[9], b[10], rdI16(b + 14), rdI16(b + 22)});
    }
    // Sorted from top to bottom, so the tests do not depend on the order in which the packets are
    // linked.
    std::sort(out.begin(), out.end(), [](const Band& a, const Band& b) { return a.top < b.top; });
    // The table and buffer are only for this drawing, so the game state is not left pointing at
    // them.
    gs->primBuffer = nullptr;
    gs->orderingTable = nullptr;
    return out;
}

// One, two and three seconds of 192 pixels: green 96..128, yellow 128..192, red 192..288.
TEST_F(Air, TheMeterDrawsTheCurrentBandAndThoseBelowIt) {
    std::vector<Band> bands = drawMeter(gs);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].g, 255);
    EXPECT_EQ(bands[0].r, 0);
    EXPECT_EQ(bands[0].top, 96);
    EXPECT_EQ(bands[0].bottom, 128);
    EXPECT_EQ(bands[1].top, 128);
    EXPECT_EQ(bands[1].bottom, 192);
    EXPECT_EQ(bands[2].r, 255);
    EXPECT_EQ(bands[2].g, 0);
    EXPECT_EQ(bands[2].bottom, 288);

    // Six seconds over 192 pixels is 32 pixels a second. Half of the first second is 16 pixels,
    // which moves the top from 96 to 112.
    airAddFrames(-15); // half of the green band gone
    bands = drawMeter(gs);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].top, 112);

    // Fifteen frames are left in the green band, so taking 30 empties it and takes 15 from the
    // yellow one. The green band must then not be drawn at all.
    airAddFrames(-30); // into the yellow band
    bands = drawMeter(gs);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].r, 255);
    EXPECT_EQ(bands[0].g, 255);
}

// The helmet model's polygons with flag 0x8 show the texture word of the stage and frame.
uint32_t helmetWord() {
    // The type's model table is a list of 32-bit addresses, and the first entry is the helmet's
    // model. The word is read from the model itself, where the stage's texture is written.
    const Model* m = ptr32<const Model>(rd32(ptr32<uint8_t>(objectDefFind("helmet__")->modelTable(), 4)));
    return modelPolygon(m, 0)->word();
}

TEST_F(Air, TheHelmetStepsThroughItsStagesTextures) {
    EXPECT_EQ(helmetWord(), 0x30000001u);
    helmetProcess(nullptr, gs);
    helmetProcess(nullptr, gs);
    EXPECT_EQ(helmetWord(), 0x30000002u) << "every second frame the next texture of stage 0";
    // After two calls 178 frames are left, and 58 after this, which is inside the last stage's 90.
    // Stage 2, frame 0 gives 2 x 3 + 0 + 1 = 7, and the word changes at once, without another
    // helmetProcess.
    airAddFrames(-120); // into the last stage
    EXPECT_EQ(helmetWord(), 0x30000007u);
}

TEST_F(Air, APercentOfTheWholeMeter) {
    // Half of 180 is 90 frames, exactly the first two stages, so the last stage is left full. The
    // percentage is of the whole meter and not of the current stage.
    airAddPercent(-50);
    EXPECT_EQ(airFramesLeft(), 90);
}

} // namespace
