// Stomp buttons and their platform: the stomp's conditions and sound, the 90-frame window in which every
// button must be down, the trip that carries the buttons and their rise at its end.
#include "game/scripts/city/stomp.h"

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// The hero's part that counts for a stomp; the same contact made with part 8 is refused.
constexpr uint8_t kStompPart = 9;

// The buttons and the platform share one group, buttons first and platform last. Tests stomp
// buttons directly and follow the states of both sides frame by frame.
class Stomp : public ScriptTest {
  protected:
    uint32_t platPlace = 0;
    std::vector<uint32_t> buttonPlaces;
    Object* plat = nullptr;
    std::vector<Object*> buttons;
    // n buttons on a platform whose track runs 20 frames along +x by 400.
    void make(int n) {
        level().theme("qorop___");
        const uint32_t bt = type("tbbttn", "tbbttn__");
        for (int k = 0; k < n; ++k)
            buttonPlaces.push_back(level().place(bt, int16_t(100 * k), 0, 100));
        platPlace = level().place(type("tbplat", "tbplat__"), 0, 0, 0);
        // The track covers 400 in 20 frames, about 20 a frame, which the position checks of the
        // trip rely on.
        level().keys(platPlace, {{20, 0, 0, 0}, {1, 400, 0, 0}});
        std::vector<uint32_t> members = buttonPlaces;
        members.push_back(platPlace);
        level().group(members);
        loadOrFail();
        for (uint32_t p : buttonPlaces)
            buttons.push_back(spawn(p));
        plat = spawn(platPlace);
        // A stomp counts only in certain player states. The hero starts in one of them so that
        // stomp() works without further setup.
        playerStateWord(hero) = PS_BOUNCE;
    }
    // Meets every contact condition; whether it presses then depends on the hero's state and the
    // button's own.
    void stomp(Object* b) { touch(b, Touch{.otherKind = kContactHit, .otherClass = 8, .otherPart = kStompPart}); }
    // Volume and range must match as well, so a sound played with other values does not count.
    int sounds(int32_t id) const {
        int n = 0;
        for (const Sound& s : captured().sounds())
            n += s.id == id && s.volume == 90 && s.range == 2500;
        return n;
    }
};

TEST_F(Stomp, AStompPressesTheButtonWithItsSoundAndSetsThePlatformChecking) {
    make(2);
    stomp(buttons[0]);
    EXPECT_EQ(buttons[0]->state(), STOMP_PRESSED);
    EXPECT_EQ(buttons[0]->scale.z, kStompPressedScale);
    EXPECT_EQ(sounds(kStompSound), 1);
    // The stomp itself moves the platform to its check, and the next frame makes the decision.
    // With one button still up it falls back to waiting.
    EXPECT_EQ(plat->state(), STOMP_CHECK);
    frames();
    EXPECT_EQ(plat->state(), STOMP_WAITING) << "the other button is still up";
}

// Each refused case changes one thing from the accepted BounceDive row, so a failure points at the
// condition concerned.
struct StompCase {
    const char* name;
    uint32_t heroState;
    int16_t kind;
    uint8_t part;
    bool byHero, presses;
};
class StompConditions : public Stomp, public ::testing::WithParamInterface<StompCase> {};

TEST_P(StompConditions, OnlyABounceOrReboundWithTheStompingPartPresses) {
    const StompCase& c = GetParam();
    make(2);
    playerStateWord(hero) = c.heroState;
    // A null source leaves the hero as the one making contact; otherwise the second button stands
    // in as another object.
    touch(buttons[0], Touch{.otherKind = c.kind, .otherClass = 8, .otherPart = c.part,
                            .other = c.byHero ? nullptr : buttons[1]});
    EXPECT_EQ(buttons[0]->state(), c.presses ? STOMP_PRESSED : STOMP_UP);
}

INSTANTIATE_TEST_SUITE_P(Table, StompConditions,
                         ::testing::Values(StompCase{"BounceDive", PS_BOUNCE, kContactHit, 9, true, true},
                                           StompCase{"Rebound", PS_REBOUND, kContactHit, 9, true, true},
                                           StompCase{"TailWhip", PS_TAIL_WHIP, kContactHit, 9, true, false},
                                           StompCase{"Jump", PS_JUMP, kContactHit, 9, true, false},
                                           StompCase{"OtherPart", PS_BOUNCE, kContactHit, 8, true, false},
                                           StompCase{"StoodOn", PS_BOUNCE, kContactStoodOn, 9, true, false},
                                           StompCase{"AnotherObject", PS_BOUNCE, kContactHit, 9, false, false}),
                         CaseName());

TEST_F(Stomp, APressedButtonRisesAfter90FramesBy256AFrame) {
    make(2);
    stomp(buttons[0]);
    // Checks the 89th and 90th frame separately, so a hold that is one frame too short or too long
    // fails.
    frames(kStompHoldFrames - 1);
    EXPECT_EQ(buttons[0]->state(), STOMP_PRESSED);
    frames();
    EXPECT_EQ(buttons[0]->state(), STOMP_RISING);
    // Twelve frames at 256 make 3072, which brings the scale back to 4096. The button counts as up
    // one frame later, so both states are checked.
    frames(12);
    EXPECT_EQ(buttons[0]->scale.z, 4096);
    EXPECT_EQ(buttons[0]->state(), STOMP_RISING);
    frames();
    EXPECT_EQ(buttons[0]->state(), STOMP_UP);
}

TEST_F(Stomp, ButtonsStompedWithin90FramesOfEachOtherStartThePlatform) {
    make(3);
    stomp(buttons[0]);
    frames(40);
    stomp(buttons[1]);
    frames(40);
    stomp(buttons[2]);
    // The last check comes 81 frames after the first stomp, so the first button is still within
    // its 90 frames.
    frames();
    EXPECT_EQ(plat->state(), STOMP_TRAVEL);
    EXPECT_EQ(sounds(kStompAllSound), 1);
    for (Object* b : buttons)
        EXPECT_EQ(b->state(), STOMP_LOCKED);
}

TEST_F(Stomp, AButtonThatRoseBeforeTheLastStompLeavesThePlatformWaiting) {
    make(2);
    stomp(buttons[0]);
    // After 90 frames the first button is already rising, and a rising button does not count as
    // down.
    frames(kStompHoldFrames);
    stomp(buttons[1]);
    frames();
    EXPECT_EQ(plat->state(), STOMP_WAITING);
    EXPECT_EQ(sounds(kStompAllSound), 0);
}

TEST_F(Stomp, StompingAPressedButtonAgainRestartsNothingAndPlaysNoSound) {
    make(2);
    stomp(buttons[0]);
    frames(50);
    captured().clear();
    stomp(buttons[0]);
    EXPECT_EQ(sounds(kStompSound), 0);
    // The repeated stomp still makes the platform check again, even though the button keeps its
    // state and its count.
    EXPECT_EQ(plat->state(), STOMP_CHECK);
    // 50 frames have passed, so 39 more reach the 89th and the next one is the 90th.
    frames(kStompHoldFrames - 51);
    EXPECT_EQ(buttons[0]->state(), STOMP_PRESSED);
    frames();
    EXPECT_EQ(buttons[0]->state(), STOMP_RISING) << "its 90 frames ran on from the first stomp";
}

TEST_F(Stomp, ASingleButtonStartsThePlatformAtOnce) {
    make(1);
    stomp(buttons[0]);
    frames();
    EXPECT_EQ(plat->state(), STOMP_TRAVEL);
}

TEST_F(Stomp, ThePlatformCarriesItsLockedButtonsAndTheyRiseWhenItArrives) {
    make(2);
    stomp(buttons[0]);
    stomp(buttons[1]);
    frames();
    ASSERT_EQ(plat->state(), STOMP_TRAVEL);
    captured().clear();
    stomp(buttons[0]);
    EXPECT_EQ(sounds(kStompSound), 0) << "locked buttons ignore stomps";
    frames(10);
    EXPECT_GT(plat->pos.x, 100);
    // The starting offsets of 0 and 100 are subtracted, so what remains is the distance carried,
    // which must equal the platform's own.
    EXPECT_EQ(buttons[0]->pos.x - 0, plat->pos.x) << "carried by the platform's movement";
    EXPECT_EQ(buttons[1]->pos.x - 100, plat->pos.x);
    int frame = 0;
    // The bound keeps a platform that never arrives from hanging the test; the 20-frame trip ends
    // well before it.
    while (plat->state() == STOMP_TRAVEL && frame < 100) {
        frames();
        ++frame;
    }
    EXPECT_EQ(plat->state(), STOMP_WAITING);
    EXPECT_EQ(plat->pos.x, 400);
    // The second button started at 100 and was carried the full 400.
    EXPECT_EQ(buttons[1]->pos.x, 500);
    for (Object* b : buttons)
        EXPECT_EQ(b->state(), STOMP_RISING);
}

TEST_F(Stomp, TheNextTripStartsFromTheFirstKey) {
    make(1);
    stomp(buttons[0]);
    frames();
    for (int i = 0; i < 100 && plat->state() == STOMP_TRAVEL; ++i)
        frames();
    ASSERT_EQ(plat->state(), STOMP_WAITING);
    // The rise takes 13 frames, so 20 are enough for the button to accept a new stomp.
    frames(20); // the button is up again
    ASSERT_EQ(buttons[0]->state(), STOMP_UP);
    stomp(buttons[0]);
    // One frame for the check and one for movement. The last trip ended at 400, so a value below
    // 100 means the track was restarted.
    frames(2);
    EXPECT_LT(plat->pos.x, 100) << "back at the track's start";
}

} // namespace
