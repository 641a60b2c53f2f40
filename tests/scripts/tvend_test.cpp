/*
 * Follows one television from spawning to removal: it makes a button, a remote and a screen, a
 * press on the button takes the remote, and its own frames then open the screen, grow a gated
 * remote and replace lost children. The children are reached through object references in the
 * television's data, and these read null once a child is gone. Taken remotes are remembered per
 * level in gs->redRemoteBits, which outlives the objects. A test calls build(), then sets bits or
 * variables that matter at spawning, then spawnTv(), and only then press() or step().
 */
#include "game/scripts/shell/tvend.h"

#include <vector>

#include "game/core/list.h"
#include "game/core/maths.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Must not be 0, since a gate word of 0 in the placement means that the television has no gate.
constexpr uint16_t kGateVar = 5;

using Xyz = std::array<int32_t, 3>;
Xyz xyz(const Object* o) {
    return {o->pos.x, o->pos.y, o->pos.z};
}

// An end television with its button, red remote and screen types, on a level numbered 3. The
// television stands at (1000, 2000, 100).
class TvEnd : public ScriptTest {
  protected:
    uint32_t tvPlace = 0, tvType = 0;
    Object* tv = nullptr;

    // Types and placement have to be registered before loadOrFail(). The parameter block is four
    // 16-bit words: the remote's bit number, a zero, the gate variable's index and the gate-open
    // word.
    void build(uint16_t remoteBit = 1, uint16_t gate = 0, uint16_t gateOpen = 0, uint32_t placeFlags = 0,
               int16_t yaw = 0, bool withRemote = true) {
        tvType = type("tvend___", "tvend___", {}, 100);
        type("etvbutn_", "etvbutn_", {}, 60);
        if (withRemote) type("remred__", "remred__", {}, 20);
        type("tvscrho_", "tvscrho_", {}, 80);
        tvPlace = level().place(tvType, 1000, 2000, 100, placeFlags);
        level().params(tvPlace,
                       ParamBlock().i16(int16_t(remoteBit)).i16(0).i16(int16_t(gate)).i16(int16_t(gateOpen)));
        loadOrFail();
        // The yaw is written straight into the loaded placement, so it must be there before
        // spawnTv() reads it.
        wr16(placement(tvPlace)->raw + 12, uint16_t(yaw));
        // Selects the entry of redRemoteBits that the tests look at, index 3.
        gs->currentLevel = 3;
        startHero();
    }
    void spawnTv() { tv = spawn(tvPlace); }
    TvEndData& d() { return tvEndData(tv); }
    // Looked up anew on each call, so a test sees null after a child has gone and the new object
    // after it is made again. Keep no returned pointer across a sweep.
    Object* button() { return objectRefGet(d().button); }
    Object* remote() { return objectRefGet(d().remote); }
    Object* screen() { return objectRefGet(d().screen); }
    // The gate-open word is the fourth 16-bit parameter, hence byte 6. It is read from the loaded
    // level data, which the television itself rewrites.
    uint16_t gateOpenWord() const { return rd16(ptr32<uint8_t>(placement(tvPlace)->params()) + 6); }

    // The hero stands on the button's box: contact of kind 4, the button's own primitive a box (5) whose
    // third byte is `tag`.
    int32_t press(int16_t otherKind = 4, int16_t ownKind = 5, uint8_t tag = kTvButtonTag) {
        const Addr32 prim = memPackAlloc(28);
        std::memset(ptr32<uint8_t>(prim, 28), 0, 28);
        ptr32<uint8_t>(prim, 28)[2] = tag;
        CollisionRecord r{};
        r.thisKind = ownKind;
        r.otherKind = otherKind;
        r.thisPrim = prim;
        r.self = button();
        r.other = hero;
        button()->collision = &r;
        const int32_t taken = tvButtonCheck(button(), gs);
        // The record lives on this function's stack, so the button must not keep its address after
        // the return.
        button()->collision = nullptr;
        return taken;
    }
    // Runs only the television's own process function. Killed objects are not swept here; tests
    // that wait for a child to disappear use frames() or sweep by hand.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            tvendProcess(tv, gs);
    }
};

struct PlaceCase {
    const char* name;
    int16_t yaw;
    int16_t dx, dy; // where the remote stands from the television
};

class TvEndPlacing : public TvEnd, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(TvEndPlacing, PutsTheRemoteInFrontAndTheScreenAboveClosed) {
    build(1, 0, 0, 0, GetParam().yaw);
    spawnTv();
    ASSERT_NE(button(), nullptr);
    ASSERT_NE(remote(), nullptr);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(xyz(button()), (Xyz{1000, 2000, 100}));
    // The remote stands 512 ahead along the yaw and 256 up, so z is 100 + 256 = 356. Yaw 0 faces
    // -y, and each 1024 is a quarter turn: 1024 faces +x and 2048 faces +y.
    EXPECT_EQ(xyz(remote()), (Xyz{1000 + GetParam().dx, 2000 + GetParam().dy, 356}));
    EXPECT_EQ(xyz(tv), (Xyz{1000, 2000, 100})) << "the television's own position is put back";
    EXPECT_EQ(remote()->model, 0);
    EXPECT_EQ(screen()->pos.z, 100 + kTvScreenRise);
    EXPECT_EQ(screen()->texFrame, 0);
    EXPECT_EQ(screen()->scale.x, kTvScreenClosed);
    EXPECT_EQ(screen()->scale.z, kTvScreenClosed);
    // The flag stays on the children until the television's removal clears it and kills them.
    for (Object* child : {button(), remote(), screen()})
        EXPECT_TRUE(child->flags & OBJ_KEEP_ALIVE);
    EXPECT_EQ(d().state, TVEND_IDLE);
}

INSTANTIATE_TEST_SUITE_P(Facings, TvEndPlacing,
                         ::testing::Values(PlaceCase{"FacingMinusY", 0, 0, -512},
                                           PlaceCase{"FacingPlusX", 1024, 512, 0},
                                           PlaceCase{"FacingPlusY", 2048, 0, 512}),
                         CaseName());

TEST_F(TvEnd, ARemoteTakenOnAnEarlierVisitShowsTakenAndTheScreenStartsOpen) {
    build(2);
    // Remote 2 is bit 1 << 2 = 0x4. It has to be set before spawning, when the remote's model and
    // the screen's starting size are chosen.
    gs->redRemoteBits[3] = 0x4;
    spawnTv();
    ASSERT_NE(remote(), nullptr);
    EXPECT_EQ(remote()->model, kRemoteTakenModel);
    EXPECT_EQ(screen()->texFrame, 1);
    EXPECT_EQ(screen()->scale.x, 4096);
}

TEST_F(TvEnd, SteppingOnTheButtonTakesTheRemoteAndSetsTheHerosExit) {
    build(2);
    spawnTv();
    ASSERT_NE(remote(), nullptr);
    captured().clear();
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(gs->redRemoteBits[3], 0x4);
    EXPECT_EQ(gs->lastRedRemote, 2);
    EXPECT_EQ(d().state, TVEND_PRESSED);
    EXPECT_EQ(button()->model, 1);
    EXPECT_TRUE(playerFlagsWord(hero) & PF_EXIT_TOUCHED);
    // The hero's state holds the exit as a 32-bit address, so the television is compared through
    // addr32.
    EXPECT_EQ(playerStateOf(hero)->u32(pst::kExitTarget), addr32(tv));
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kTvPressSound);
    EXPECT_EQ(captured().sounds()[0].obj, button());
    EXPECT_EQ(captured().sounds()[0].pitch, -100);
    frames(2);
    EXPECT_EQ(remote(), nullptr) << "the taken remote is gone";
}

struct PressCase {
    const char* name;
    int16_t otherKind, ownKind;
    uint8_t tag;
};

class TvEndPressRules : public TvEnd, public ::testing::WithParamInterface<PressCase> {};

// Each row spoils one part of a valid press (contact 4, box 5, the tag) and keeps the other two,
// so every condition is shown to be needed by itself.
TEST_P(TvEndPressRules, OnlyTheHeroStandingOnTheTaggedBoxPresses) {
    build(1);
    spawnTv();
    EXPECT_EQ(press(GetParam().otherKind, GetParam().ownKind, GetParam().tag), 0);
    EXPECT_EQ(gs->redRemoteBits[3], 0);
    EXPECT_EQ(d().state, TVEND_IDLE);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_EXIT_TOUCHED);
}

INSTANTIATE_TEST_SUITE_P(Contacts, TvEndPressRules,
                         ::testing::Values(PressCase{"StruckNotStoodOn", 1, 5, kTvButtonTag},
                                           PressCase{"ASphereOfTheButton", 4, 1, kTvButtonTag},
                                           PressCase{"AnUntaggedBox", 4, 5, 0}),
                         CaseName());

TEST_F(TvEnd, ASecondPressOnlyRecordsTheBitAgain) {
    build(1);
    spawnTv();
    ASSERT_EQ(press(), 1);
    // The television is pressed (its state is not idle); a remote that stands again is not taken.
    d().remote = ObjectRef{};
    tvendPlaceChildren(tv, objectDefFind("remred__"));
    objectRefSet(&d().remote, tvendPlaceChildren(tv, objectDefFind("remred__")));
    // The bit and the hero's flag are cleared so that setting them again would show. The bit
    // returns as 1 << 1 = 0x2, but the flag, the sound and the kill do not, because the state is
    // no longer idle.
    gs->redRemoteBits[3] = 0;
    playerFlagsWord(hero) &= ~PF_EXIT_TOUCHED;
    captured().clear();
    EXPECT_EQ(press(), 0);
    EXPECT_EQ(gs->redRemoteBits[3], 0x2);
    EXPECT_FALSE(remote()->flags & OBJ_KILLED);
    EXPECT_TRUE(captured().sounds().empty());
    EXPECT_FALSE(playerFlagsWord(hero) & PF_EXIT_TOUCHED);
}

TEST_F(TvEnd, AFrozenTelevisionHasNeitherRemoteNorScreenAndItsButtonDoesNothing) {
    build(1, 0, 0, PLACE_FROZEN);
    spawnTv();
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(remote(), nullptr);
    EXPECT_EQ(screen(), nullptr);
    // The process function normally replaces missing children, so a few frames are run to show
    // that it leaves a frozen television without them.
    step(3);
    EXPECT_EQ(remote(), nullptr) << "nor are they made again";
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(press(), 0);
    EXPECT_EQ(gs->redRemoteBits[3], 0);
}

TEST_F(TvEnd, AGatedTelevisionShowsItsRemoteOnlyOnceItsVariableIsSet) {
    build(1, kGateVar, 1);
    // Set before spawnTv(), because spawning already decides from it whether a remote is made and
    // clears the gate-open word.
    logicVariables[kGateVar] = 0;
    spawnTv();
    EXPECT_EQ(remote(), nullptr);
    EXPECT_EQ(gateOpenWord(), 0) << "the gate-open word is cleared while the variable is 0";
    step(5);
    EXPECT_EQ(remote(), nullptr);
    EXPECT_EQ(press(), 0) << "no remote, no press";

    logicVariables[kGateVar] = 1;
    captured().clear();
    step();
    ASSERT_NE(remote(), nullptr);
    EXPECT_EQ(d().state, TVEND_GROWING);
    EXPECT_EQ(gateOpenWord(), 1);
    // It grows through the table over 15 frames, then rests.
    std::vector<int16_t> scales{remote()->scale.x};
    for (int i = 0; i < 15; ++i) {
        step();
        scales.push_back(remote()->scale.x);
    }
    // The scale rises by 426 a frame to 12 * 426 = 5112, overshooting full size, and then falls by
    // 426 twice. Another full step would give 3834, so it ends on exactly 4096.
    const std::vector<int16_t> expected{426,  852,  1278, 1704, 2130, 2556, 2982, 3408,
                                        3834, 4260, 4686, 5112, 4686, 4260, 4096, 4096};
    EXPECT_EQ(scales, expected);
    EXPECT_EQ(d().state, TVEND_IDLE);
    ASSERT_EQ(captured().sounds().size(), 1u) << "the sound plays once";
    EXPECT_EQ(captured().sounds()[0].id, kTvGrowSound);
    EXPECT_EQ(captured().sounds()[0].obj, hero);
    EXPECT_EQ(captured().sounds()[0].pitch, -400);
    EXPECT_EQ(press(), 1);
}

TEST_F(TvEnd, AGateAlreadyOpenShowsTheRemoteAtOnce) {
    build(1, kGateVar, 1);
    logicVariables[kGateVar] = 1;
    spawnTv();
    ASSERT_NE(remote(), nullptr);
    // With the variable set before spawning there is no growth: the remote has its full 4096 at
    // once, not the 426 of a first growing frame.
    EXPECT_EQ(remote()->scale.x, 4096);
}

TEST_F(TvEnd, ThePressedScreenWidensThenBulgesUpAndSettles) {
    build(1);
    spawnTv();
    ASSERT_EQ(press(), 1);
    std::vector<std::pair<int16_t, int16_t>> xz;
    for (int i = 0; i < 8; ++i) {
        step();
        xz.emplace_back(screen()->scale.x, screen()->scale.z);
    }
    // Both axes move by 1024 a frame, one after the other. The width goes from 512 to 3584 and is
    // then cut at 4096 instead of reaching 4608; only after that does the height start from 512.
    const std::vector<std::pair<int16_t, int16_t>> expected{{1536, 512},  {2560, 512},  {3584, 512},
                                                            {4096, 512},  {4096, 1536}, {4096, 2560},
                                                            {4096, 3584}, {4096, 4608}};
    EXPECT_EQ(xz, expected);
    step();
    // The height may pass full size: 512 + 5 * 1024 = 5632 is its peak. It comes back through 4608
    // and stops at 4096, since a further whole step would leave 3584.
    EXPECT_EQ(screen()->scale.z, 5632);
    step();
    EXPECT_EQ(screen()->scale.z, 4608);
    step(5);
    EXPECT_EQ(screen()->scale.z, 4096);
    EXPECT_EQ(screen()->texFrame, 1);
    // Whole frames are needed here because step() sweeps nothing. A press must also keep the
    // television from replacing the remote as it would a lost child.
    frames(2);
    EXPECT_EQ(remote(), nullptr) << "the taken remote is not made again";
}

TEST_F(TvEnd, LostChildrenAreMadeAgain) {
    build(1);
    spawnTv();
    for (Object* child : {button(), remote(), screen()}) {
        child->flags &= ~OBJ_KEEP_ALIVE;
        objectKill(child);
    }
    // Swept by hand so that the references read null before the television's next frame; that
    // single frame must then replace all three.
    objectSweepDead(list, kSweepMaskProcess);
    step();
    EXPECT_NE(button(), nullptr);
    EXPECT_NE(remote(), nullptr);
    EXPECT_NE(screen(), nullptr);
}

TEST_F(TvEnd, ALevelWithoutRedRemotesShowsNone) {
    // Leaves the remred__ type out of the level; the screen does not depend on it.
    build(1, 0, 0, 0, 0, false);
    spawnTv();
    EXPECT_EQ(remote(), nullptr);
    EXPECT_NE(screen(), nullptr);
}

TEST_F(TvEnd, RemovalTakesTheChildrenAlong) {
    build(1);
    spawnTv();
    std::vector<Object*> children{button(), remote(), screen()};
    // tvendInit also does the removal: with this flag set it takes the children down instead of
    // making them. The pointers were collected beforehand, and no sweep runs before they are read.
    tv->flags |= OBJ_IN_CLEANUP;
    tvendInit(tv, gs);
    for (Object* child : children) {
        EXPECT_TRUE(child->flags & OBJ_KILLED);
        EXPECT_FALSE(child->flags & OBJ_KEEP_ALIVE);
    }
}

TEST_F(TvEnd, ARemoteNotYetTakenSparklesWhenTheLevelHasTheSparkleType) {
    type("remrfx__", "", {}, 10);
    build(1);
    spawnTv();
    ASSERT_NE(remote(), nullptr);
    const int32_t before = listCount(&gFxSystem->particleActive);
    remredProcess(remote(), gs);
    EXPECT_GT(listCount(&gFxSystem->particleActive), before);
    remote()->model = kRemoteTakenModel;
    // A fresh baseline, since the first call has already added particles that would hide whether
    // the second adds more.
    const int32_t after = listCount(&gFxSystem->particleActive);
    remredProcess(remote(), gs);
    EXPECT_EQ(listCount(&gFxSystem->particleActive), after) << "a taken remote does not sparkle";
}

} // namespace

namespace {

// The screen takes the television's own pictures: the words of the television model's first unlit
// polygon and the seven after it become the words of the screen model's first eight polygons.
TEST_F(TvEnd, TheScreenShowsTheTelevisionsScreenFaces) {
    build(1);
    const Model* tvModel = defModel(def(tvType), 0);
    // The copy starts at polygon 2 and takes eight, so polygons 2 to 9 have to exist.
    ASSERT_GE(tvModel->polygonCount(), 10u);
    for (uint32_t i = 0; i < tvModel->polygonCount(); ++i) {
        uint8_t* poly = ptr32<uint8_t>(tvModel->polygons() + 12 * i, 12);
        // Bit 0x8 of byte 7 marks a polygon as unlit. It is set on polygon 2 and cleared on the
        // others, so the search has exactly one polygon to find.
        poly[7] = uint8_t(i == 2 ? poly[7] | 0x8 : poly[7] & ~0x8);
        // Each word carries its polygon's index, so a copied word shows where it came from. This
        // must be done before spawnTv(), which makes the copy.
        wr32(poly + 8, 0x1000 + i);
    }
    spawnTv();
    const Model* screenModel = defModel(screen()->def, 0);
    std::vector<uint32_t> words;
    for (uint32_t k = 0; k < 9; ++k)
        words.push_back(modelPolygon(screenModel, k)->word());
    const std::vector<uint32_t> expected{
        0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, modelPolygon(screenModel, 8)->word()};
    EXPECT_EQ(words, expected);
    // If nine words were copied, the last would come from polygon 2 + 8 = 10 and read 0x100A.
    EXPECT_NE(words[8], 0x100Au) << "the ninth is its own";
}

} // namespace
