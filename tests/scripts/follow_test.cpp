#include "game/scripts/routines/follow.h"

#include <cstring>

#include "game/events/commands.h"
#include "game/events/signal.h"
#include "game/player/player.h"
#include "game/player/playerride.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "tools/lib/signalwriter.h"

namespace {

using scriptfix::RoutineTest;
using A = SignalArg;

// A trigger placement, its parameter block of signal words, and the hero.
class Follow : public RoutineTest {
  protected:
    uint32_t def = 0, placement = 0, params = 0;
    Object* trigger = nullptr;
    Object* hero = nullptr;

    void SetUp() override {
        RoutineTest::SetUp();
        hero = playerObject();
        std::memset(static_cast<void*>(hero), 0, sizeof(Object));
        gGameState->player = hero;
        signalResetAll();
        logicVariables[8] = logicVariables[9] = 0;
    }
    void TearDown() override {
        signalSetImage(0, 0);
        RoutineTest::TearDown();
    }
    // A signal that sets logic variable `v` to 1.
    uint32_t signalSetting(uint32_t v) {
        return placeSignal(img.w, SignalStream().cmd(EV_LOGIC_VALUE, {A::word(v), A::word(1)}).cmd(EV_END));
    }
    // Parameter words: a number, or (with `pointer`) the image offset of a record.
    struct Word {
        uint32_t value;
        bool pointer = false;
    };
    void level(const std::vector<Word>& words, bool withPath = true) {
        def = img.objectDef(0, "follow__", "follow__");
        placement = img.placement(def);
        if (withPath) {
            const uint32_t track = img.vectorTrack({{20, 0, 0, 0}, {25, 100, 0, 0}, {1, 200, 0, 0}});
            img.placementKeySet(placement, img.keySet(track));
        }
        if (!words.empty()) {
            params = img.w.place(uint32_t(4 * words.size()));
            for (size_t i = 0; i < words.size(); ++i) {
                if (words[i].pointer) {
                    img.w.pointer(params + uint32_t(4 * i), words[i].value);
                } else {
                    img.w.put32(params + uint32_t(4 * i), words[i].value);
                }
            }
            img.w.pointer(placement + 32, params);
        }
        load({def}, "circuit_", kFollowRows);
        signalSetImage(img.base, uint32_t(img.w.size()));
        trigger = spawn(img.at<ObjectDef>(def), img.at<Placement>(placement));
        trigger->params = img.at<Placement>(placement)->params();
        objectCallInit(trigger);
    }
    FollowData& data() { return scriptData<FollowData>(trigger); }
    void touch() { followCollide(trigger, gGameState); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            followProcess(trigger, gGameState);
    }
};

TEST_F(Follow, ATouchHandsTheHeroToThePathAndLocksOutFor30Frames) {
    level({});
    EXPECT_TRUE(trigger->flags & OBJ_HIDDEN);
    touch();
    // Flag 0x2 (follow a path), and 0x1 that the ride holds while it runs.
    EXPECT_EQ(playerFlagsWord(hero), PF_FOLLOW_PATH | PF_RIDING);
    EXPECT_EQ(objectRefGet(gPlayerFollow.trigger), trigger);
    EXPECT_EQ(gPlayerFollow.pathLength, 45) << "the last key starts after 20 + 25 frames";
    EXPECT_EQ(data().pathLength, 45);
    // Another touch within the lock-out does nothing, even with the hero off the path.
    playerFlagsWord(hero) = 0;
    frames(29);
    touch();
    EXPECT_EQ(playerFlagsWord(hero), 0u);
    frames(1);
    touch();
    EXPECT_EQ(playerFlagsWord(hero), PF_FOLLOW_PATH | PF_RIDING);
}

TEST_F(Follow, WithoutAPathOrWithTheHeroBusyATouchOnlyLocksOut) {
    level({}, false);
    touch();
    EXPECT_EQ(data().lockOut, kFollowLockOut);
    EXPECT_EQ(playerFlagsWord(hero), 0u);
    EXPECT_EQ(objectRefGet(gPlayerFollow.trigger), nullptr);
    EXPECT_FALSE(playerFollowing(hero));
}

TEST_F(Follow, ABusyHeroIsNotCaptured) {
    level({});
    playerFlagsWord(hero) = PF_RIDING;
    touch();
    EXPECT_EQ(playerFlagsWord(hero), PF_RIDING);
    EXPECT_FALSE(playerFollowing(hero));
}

// Word 0 below 11 counts and word 1 is the signal; 11 or more is the signal itself; 0 runs nothing.
TEST_F(Follow, TheParameterEventListTakesItsSignalByWordZero) {
    const uint32_t viaCount = signalSetting(8);
    level({{2}, {viaCount, true}});
    data().engine.state = FOLLOW_RUN_SIGNAL;
    frames(1);
    EXPECT_EQ(logicVariables[8], 1);
    EXPECT_EQ(data().engine.state, 2) << "counts frames since the signal";
    frames(3);
    EXPECT_EQ(data().engine.state, 5);
}

TEST_F(Follow, AWordZeroOfElevenOrMoreIsTheSignalAndZeroIsNone) {
    const uint32_t direct = signalSetting(9);
    level({{direct, true}, {0}});
    objectRunParamEventList(trigger, gGameState);
    EXPECT_EQ(logicVariables[9], 1);
    logicVariables[9] = 0;
    wr32(img.at<uint8_t>(params), 0);
    objectRunParamEventList(trigger, gGameState);
    EXPECT_EQ(logicVariables[9], 0);
}

// On the path the airborne hero reads the scripted pad every frame; landing runs the landing signal of
// the three-word form and ends the ride.
TEST_F(Follow, OnThePathTheAirborneHeroIsHeldAndLandingRunsTheLandingSignal) {
    const uint32_t landing = signalSetting(9);
    level({{3}, {0}, {0}, {landing, true}});
    data().engine.state = FOLLOW_ON_PATH;
    for (int f = 0; f < 3; ++f) {
        hero->flags = 0;
        frames(1);
        EXPECT_EQ(hero->flags & kPlayerHoldFlag, kPlayerHoldFlag);
    }
    EXPECT_EQ(logicVariables[9], 0);
    playerMovementMode(hero) = PLAYER_MODE_WALL; // clinging counts as grounded
    frames(1);
    EXPECT_EQ(logicVariables[9], 1);
    EXPECT_EQ(data().engine.state, FOLLOW_IDLE);
}

TEST_F(Follow, AHiddenPlacementDropsTheKeepAlive) {
    level({});
    EXPECT_TRUE(trigger->flags & OBJ_KEEP_ALIVE);
    img.at<Placement>(placement)->setFlags(PLACE_REMOVE_AT_ONCE);
    frames(1);
    EXPECT_FALSE(trigger->flags & OBJ_KEEP_ALIVE);
}

} // namespace
