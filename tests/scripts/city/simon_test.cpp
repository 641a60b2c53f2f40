/*
 * Plays the pad sequence puzzle through contacts and frames, and checks the looks, sounds and
 * signals that result. build() lays out one group of controller, pads, screens and barrier, writes
 * the orders, loads the level and spawns the objects. A press only records a contact; the
 * controller judges it in the following frame, and the pads and screens change their model one
 * frame after that, which is why many tests run an extra frame before looking. Sounds and signal
 * runs are counted from what the fixture captured, and the solved puzzle also changes the hero,
 * the camera and the barrier.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/camera/camerastate.h"
#include "game/objects/objref.h"
#include "game/render/fx.h"
#include "game/scripts/city/simon.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr int16_t kDark = 0, kLit = 1, kWrong = 2, kTarget = 3; // the shown model of a pad or screen
// Sound ids: a press refused in hard mode, a correct step, a wrong step and the finished puzzle.
constexpr int32_t kRefused = 2324, kRight = 2325, kWrongStep = 2326, kSolved = 2314;

// A puzzle of n pads and screens and a barrier, the controller's block with the given orders. The
// controller's placement comes first, so that it is made first and its process runs after the pads'
// each frame (the object list runs the newest object first), as in the game's levels.
class Sequence : public ScriptTest {
  protected:
    uint32_t ctrlPlace = 0, barrierPlace = 0, success = 0, finishing = 0;
    std::vector<uint32_t> padPlaces, screenPlaces;
    Object* ctrl = nullptr;
    Object* barrier = nullptr;
    // Entry k of both vectors belongs together: pad k is pressed and screen k shows its state.
    std::vector<Object*> pad, screen;

    // The tests fill this by position, as in {3, {{1, 0, 2}}, true} for hard mode, so reordering
    // the fields would silently change what they set up.
    struct Setup {
        int n = 3;
        std::vector<std::vector<int16_t>> orders = {{0, 1, 2}};
        bool hard = false;
        bool nullTable = false;
        bool withBarrier = true;
        uint32_t seed = 0; // set: the generator's seed just before the controller is made
    };

    void build(const Setup& s) {
        level().theme("qorop___");
        const uint32_t ctrlType = type("simon", "simon___");
        const uint32_t padType = type("simontv", "simontv_");
        const uint32_t barrierType = type("barrier", "", {}, 60);
        // Hard mode spawns this type after a wrong step, so it must be in the level even though
        // nothing is placed with it.
        type("flatt", "");
        ctrlPlace = level().place(ctrlType, 0, 0, 700);
        for (int k = 0; k < s.n; ++k)
            padPlaces.push_back(level().place(padType, int16_t(200 * k), 0, 0));
        for (int k = 0; k < s.n; ++k)
            screenPlaces.push_back(level().place(padType, int16_t(200 * k), 400, 300));
        barrierPlace = level().place(barrierType, 0, -800, 0);
        // The group's order carries meaning: controller, n pads, n screens, barrier, which is 2n +
        // 2 entries. For three pads the pads are entries 2 to 4, the screens 5 to 7 and the
        // barrier 8.
        std::vector<uint32_t> members{ctrlPlace};
        members.insert(members.end(), padPlaces.begin(), padPlaces.end());
        members.insert(members.end(), screenPlaces.begin(), screenPlaces.end());
        members.push_back(barrierPlace);
        level().group(members);
        ParamBlock table;
        // Without orders the table still gets one null word, so its pointer leads to a real block
        // and the order count of 0 is what is tested.
        if (s.orders.empty()) table.u32(0);
        // The table is a list of pointers, each to an array of 16-bit pad numbers counted from 0.
        for (const std::vector<int16_t>& order : s.orders) {
            ParamBlock o;
            for (int16_t v : order)
                o.i16(v);
            table.ptr(level().block(o));
        }
        success = countingSignal(kOne);
        finishing = countingSignal(kOne);
        level().params(ctrlPlace, ParamBlock()
                                      .ptr(success)
                                      .ptr(finishing)
                                      .i16(s.hard ? 1 : 0)
                                      .i16(int16_t(s.orders.size()))
                                      .ptr(s.nullTable ? 0 : level().block(table)));
        ASSERT_TRUE(load());
        // The finish writes camera fields that a test reads, so the camera is given a known
        // starting state and attached first.
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        // The controller draws its order from this random sequence when it is made; seeding any
        // earlier would let other calls use up values first.
        if (s.seed != 0) crt::srand(s.seed);
        ctrl = spawn(ctrlPlace);
        for (uint32_t p : padPlaces)
            pad.push_back(spawn(p));
        for (uint32_t p : screenPlaces)
            screen.push_back(spawn(p));
        // Without this spawn the barrier's group entry stays but has no object, the case in which
        // the puzzle must remain idle.
        if (s.withBarrier) barrier = spawn(barrierPlace);
        heroAt(0, 0, 50);
        captured().clear();
    }

    // A press is the player standing on the object; the contact class plays no part in it, hence
    // 0.
    void press(Object* obj) { hit(obj, kContactStoodOn, 0); }
    // Presses the pad, then runs the frame that judges it.
    void step(int k) {
        press(pad[size_t(k)]);
        frames();
    }
    std::vector<int16_t> models(const std::vector<Object*>& objs) const {
        std::vector<int16_t> m;
        for (const Object* o : objs)
            m.push_back(o->model);
        return m;
    }
    // Counts since the last captured().clear(), so a test that clears in between sees only later
    // sounds.
    int sounds(int32_t id) const {
        int n = 0;
        for (const Sound& s : captured().sounds())
            n += s.id == id;
        return n;
    }
    // Compares stream addresses, which keeps the success and finishing signals apart even though
    // both are built alike.
    int runs(uint32_t signal) const {
        int n = 0;
        for (Addr32 a : signalStreams())
            n += a == streamOf(signal);
        return n;
    }
};

TEST_F(Sequence, ACorrectFirstStepLightsItsPadAndScreenAndShowsTheNextTargetFor60Frames) {
    build({});
    step(0);
    EXPECT_EQ(sounds(kRight), 1);
    frames(); // the pads take their new looks in the next frame
    EXPECT_EQ(models(pad), (std::vector<int16_t>{kLit, kDark, kDark}));
    EXPECT_EQ(models(screen), (std::vector<int16_t>{kLit, kTarget, kDark}));
    frames(58); // the target's counter has run 59 frames
    EXPECT_EQ(screen[1]->model, kTarget);
    frames();
    EXPECT_EQ(screen[1]->model, kDark) << "the target is shown for 60 frames";
    EXPECT_EQ(runs(success), 0);
}

TEST_F(Sequence, AWrongStepShowsTheFirstTargetAndTheNextPressClearsTheWrongLook) {
    // The order begins with pad 1, so a first press on pad 0 is a wrong step.
    build({3, {{1, 0, 2}}});
    step(0);
    EXPECT_EQ(sounds(kWrongStep), 1);
    EXPECT_EQ(sounds(kRight), 0);
    frames();
    EXPECT_EQ(models(pad), (std::vector<int16_t>{kWrong, kDark, kDark}));
    EXPECT_EQ(models(screen), (std::vector<int16_t>{kWrong, kTarget, kDark})) << "the first target is shown";
    // The wrong pad refuses presses until it is reset; a press on the shown target resets it and counts.
    step(0);
    EXPECT_EQ(sounds(kRight), 0);
    step(1);
    frames();
    EXPECT_EQ(models(pad), (std::vector<int16_t>{kDark, kLit, kDark}));
    // Pad 0 is second in the order 1, 0, 2, so its screen goes from the wrong look straight to
    // being the next target.
    EXPECT_EQ(models(screen), (std::vector<int16_t>{kTarget, kLit, kDark}));
    EXPECT_EQ(sounds(kRight), 1);
}

TEST_F(Sequence, AWrongStepAfterCorrectOnesStartsTheOrderOver) {
    build({});
    step(0);
    frames();
    step(2); // wrong: the order wants pad 1 now
    frames(2);
    EXPECT_EQ(models(pad), (std::vector<int16_t>{kDark, kDark, kWrong}));
    // After the mistake the target is screen 0 again, and the lit look of the earlier correct step
    // is gone.
    EXPECT_EQ(models(screen), (std::vector<int16_t>{kTarget, kDark, kWrong}));
    step(0); // the order starts over at its first pad
    frames();
    step(1);
    step(2);
    EXPECT_EQ(runs(success), 1);
}

TEST_F(Sequence, PressesOnPadsThatAreNotDarkOrNotFromThePlayerAreIgnored) {
    build({});
    step(0);
    frames();
    captured().clear();
    step(0); // lit
    // Screens are of the same type as pads and take contacts too, but one showing the target is
    // not dark.
    press(screen[1]); // shown as the target
    frames();
    hit(pad[1], kContactStoodOn, 0, ctrl); // another object stands on the target pad
    hit(pad[1], kContactHit, 8);           // the player strikes it
    frames();
    // Outside hard mode an ignored press is silent; even the refusal sound must not be heard.
    EXPECT_TRUE(captured().sounds().empty());
    EXPECT_EQ(models(pad), (std::vector<int16_t>{kLit, kDark, kDark}));
}

TEST_F(Sequence, TheWholeOrderRunsTheSuccessSignalAndFinishes45FramesLater) {
    build({});
    step(0);
    step(1);
    EXPECT_EQ(runs(success), 0);
    // Set by hand so that the check further down can show that the finish clears it.
    hero->flags |= OBJ_ALWAYS_IN_VIEW;
    step(2);
    EXPECT_EQ(runs(success), 1);
    // Runs 44 frames; the single frame after the checks is the 45th, in which the whole finish
    // happens at once.
    frames(kSimonSolvedFrames - 1);
    EXPECT_EQ(hero->pos.y, 0) << "not moved before the 45th frame";
    EXPECT_EQ(runs(finishing), 0);
    EXPECT_EQ(sounds(kSolved), 0);
    frames();
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{0, -kSimonDrop, 50}));
    EXPECT_EQ(xyz(hero->refPos), xyz(hero->pos));
    // 700 is the z of the controller's placement, not of the hero, who stands at 50.
    EXPECT_EQ(gCamera.heightWords[0], 700);
    EXPECT_EQ(gCamera.heightWords[1], 700);
    EXPECT_EQ(gCamera.snapCount2, 3);
    EXPECT_EQ(sounds(kSolved), 1);
    EXPECT_EQ(runs(finishing), 1);
    // The barrier is the group's last entry, and entries count from 1, so the group's count is its
    // index.
    EXPECT_EQ(groupEntryObject(placement(ctrlPlace), groupCount(placement(ctrlPlace))), nullptr)
        << "the barrier is gone";
    EXPECT_FALSE(hero->flags & OBJ_ALWAYS_IN_VIEW);
    frames(100);
    EXPECT_EQ(runs(success), 1);
    EXPECT_EQ(runs(finishing), 1) << "the finished puzzle does nothing more";
}

TEST_F(Sequence, TheBarrierBreaksIntoPiecesThatRiseFallAndLast90Frames) {
    build({1, {{0}}});
    MatrixRecord xform{}; // the barrier's one segment, as the draw pass leaves it
    // 4096 stands for 1.0, so this is an identity matrix. No draw pass runs here, so the test
    // supplies the transform the pieces are built from; it must outlive the frames that follow.
    for (int i = 0; i < 3; ++i)
        xform.m[i][i] = 4096;
    barrier->segmentXforms = &xform;
    step(0);
    frames(kSimonSolvedFrames);
    int pieces = 0;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p)) {
        ++pieces;
        EXPECT_EQ(p->life, 90);
        EXPECT_EQ(xyz(p->velocity), (std::array<int, 3>{0, 0, 16}));
        EXPECT_EQ(xyz(p->acceleration), (std::array<int, 3>{0, 0, -16}));
    }
    EXPECT_GT(pieces, 0);
}

TEST_F(Sequence, WithOnePadTheFirstCorrectStepSolves) {
    build({1, {{0}}});
    step(0);
    EXPECT_EQ(runs(success), 1);
    frames(kSimonSolvedFrames);
    EXPECT_EQ(runs(finishing), 1);
}

class SequenceDraw : public Sequence, public ::testing::WithParamInterface<int> {};

TEST_P(SequenceDraw, TheOrderIsTheTablesEntryAtRandModuloTheOrderCount) {
    const int pick = GetParam();
    uint32_t seed = 1;
    // Searches for a seed whose first random number has the wanted remainder, so the test does not
    // depend on which seed gives which order.
    for (;; ++seed) {
        crt::srand(seed);
        if (crt::rand() % 2 == pick) break;
    }
    build({2, {{0, 1}, {1, 0}}, false, false, true, seed});
    // Order 0 starts with pad 0 and order 1 with pad 1, so the drawn index is also the right first
    // pad.
    step(pick); // the first pad of the drawn order
    EXPECT_EQ(sounds(kRight), 1);
    EXPECT_EQ(sounds(kWrongStep), 0);
}

INSTANTIATE_TEST_SUITE_P(Picks, SequenceDraw, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Pick" + std::to_string(info.param); });

TEST_F(Sequence, HardModeLocksAfterAWrongStepAndSpawnsTheFlatt) {
    build({3, {{1, 0, 2}}, true});
    step(0);
    frames(2);
    // State 2 is the locked puzzle, which refuses further presses.
    EXPECT_EQ(scriptData<ScriptWords>(ctrl).state, 2);
    Object* flatt = nullptr;
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        if (objectParent(o) == ctrl) flatt = o;
    ASSERT_NE(flatt, nullptr);
    // The flatt appears at a fixed offset of (-1280, 0, 640) from the controller at (0, 0, 700).
    EXPECT_EQ(xyz(flatt->pos), (std::array<int, 3>{-1280, 0, 700 + 640}));
    EXPECT_TRUE(flatt->flags & OBJ_ALWAYS_IN_VIEW);
    captured().clear();
    // Pad 1 would be the correct step, so the refusals come from the lock and not from the choice
    // of pad.
    for (int i = 0; i < 3; ++i)
        step(1); // the shown target: every frame of the contact is refused
    EXPECT_EQ(sounds(kRefused), 3);
    EXPECT_EQ(sounds(kRight), 0);
    EXPECT_EQ(pad[1]->model, kDark);
    int flatts = 0;
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        flatts += objectParent(o) == ctrl;
    EXPECT_EQ(flatts, 1) << "one flatt for the wrong step";
}

TEST_F(Sequence, HardModeRefusesASecondPadWhileAPressWaits) {
    build({3, {{0, 1, 2}}, true});
    // press() is used instead of step() so that no frame runs in between and the first press is
    // still waiting when the others arrive.
    press(pad[0]);
    press(pad[1]); // the controller is busy judging
    press(pad[1]);
    EXPECT_EQ(sounds(kRefused), 2);
    frames();
    EXPECT_EQ(sounds(kRight), 1);
    EXPECT_EQ(sounds(kWrongStep), 0) << "the refused pad is not judged";
}

// Data that leaves the puzzle idle, and an order entry outside the row, which is a wrong step.
struct BadCase {
    const char* name;
    int n;
    std::vector<std::vector<int16_t>> orders;
    // The last two numbers are the sounds expected: 0 and 0 mean that the press was never judged,
    // which differs from being judged wrong.
    bool nullTable, withBarrier;
    int rightSounds, wrongSounds;
};

class SequenceData : public Sequence, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SequenceData, PressesAreJudgedOnlyWithAnOrderAndEveryMember) {
    const BadCase& c = GetParam();
    build({c.n, c.orders, false, c.nullTable, c.withBarrier});
    step(0);
    frames(2);
    EXPECT_EQ(sounds(kRight), c.rightSounds);
    EXPECT_EQ(sounds(kWrongStep), c.wrongSounds);
    EXPECT_EQ(runs(success), 0);
}

// The first three cases each remove something the puzzle needs. In the last two the first entry, 7
// or -1, matches neither of the two pads, so pressing pad 0 is judged as wrong.
INSTANTIATE_TEST_SUITE_P(Cases, SequenceData,
                         ::testing::Values(BadCase{"NoOrders", 2, {}, false, true, 0, 0},
                                           BadCase{"NullTable", 2, {{0, 1}}, true, true, 0, 0},
                                           BadCase{"BarrierAbsent", 2, {{0, 1}}, false, false, 0, 0},
                                           BadCase{"EntryOutsideTheRow", 2, {{7, 1}}, false, true, 0, 1},
                                           BadCase{"NegativeEntry", 2, {{-1, 0}}, false, true, 0, 1}),
                         CaseName());

// The order is the image's last 4 bytes: room for two pads' numbers, not three.
class SequenceLoad : public Sequence, public ::testing::WithParamInterface<int> {};

TEST_P(SequenceLoad, AnOrderMustHoldANumberForEachPad) {
    const int pads = GetParam();
    level().theme("qorop___");
    const uint32_t ctrlType = type("simon", "simon___"), padType = type("simontv", "simontv_");
    const uint32_t c = level().place(ctrlType, 0, 0, 0);
    std::vector<uint32_t> members{c};
    // One pad and one screen for each number, plus a last member in the barrier's position, so the
    // group's size tells the loader how many pads an order must cover.
    for (int i = 0; i < 2 * pads + 1; ++i)
        members.push_back(level().place(padType, 0, 0, 0));
    level().group(members);
    // The null word is a placeholder; the pointer is written into it once the order has been
    // placed at the end of the image.
    const uint32_t table = level().block(ParamBlock().u32(0));
    level().params(c, ParamBlock().u32(0).u32(0).i16(0).i16(1).ptr(table));
    level().finish();
    const uint32_t order = level().w.place(4);
    ASSERT_EQ(order + 4, level().w.size());
    level().w.pointer(table, order);
    std::string reason;
    const bool loaded = load(&reason);
    // Each pad number takes 2 bytes, so 4 bytes serve one or two pads, while three would need 6
    // and reach past the image.
    if (pads <= 2) {
        EXPECT_TRUE(loaded) << reason;
    } else {
        EXPECT_FALSE(loaded);
        EXPECT_NE(reason.find("SimonParams"), std::string::npos) << reason;
        EXPECT_NE(reason.find("order"), std::string::npos) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Pads, SequenceLoad, ::testing::Values(1, 2, 3, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "Pads" + std::to_string(info.param); });

} // namespace
