/*
 * Checks the hub's level televisions, the box that shares their operations, and the gates. One
 * fixture builds a level with all three, but each test spawns just what it needs, after setting
 * the remotes, hero or logic variables that the init or the first frames will read. The television
 * makes its icons and label at the spawn and its button a frame later, and contact is simulated by
 * calling the hit helper. Results are read from the object's data, the player's flags, the return
 * point and the recorded level changes and voice lines.
 */
#include "game/scripts/shell/hub.h"

#include <algorithm>

#include "game/core/levelload.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/shell/hub_fixture.h"

namespace {

using namespace scriptfix;
using namespace hubfix;

// A hub with one television of `base` + `number` at (0, 0, 0) (yaw 0: its forward is -y), the types it
// spawns, a gate on logic variable 16 and a box bound to the television's operations.
class LevelTv : public HubTest {
  protected:
    uint32_t tvPlace = 0, gatePlace = 0, boxPlace = 0;
    Object* tv = nullptr;

    // The base and number name the level, so "horror" and 4 give horror4. The slot picks the
    // picture group: slot 2 starts at frame 2 * 9 = 18. The box gets the same parameter block as
    // the television and so leads to the same level.
    void build(const std::string& base, int16_t number, int16_t slot = 2, uint32_t placeFlags = 0) {
        const uint32_t tvType = type("lvltv___", "lvltv___", {}, 60);
        type("etvbutn_", "", {}, 30);
        type("remrlow_", "remrlow_", {}, 10);
        type("remglow_", "", {}, 10);
        type("lvllabl_", "lvllabl_", {}, 10);
        const uint32_t gateType = type("mapgate_", "mapgate_", {}, 60, {}, kDoorFlags);
        const uint32_t boxType = type("bobbox__", "lvltv___", {}, 20);
        tvPlace = level().place(tvType, 0, 0, 0, placeFlags);
        ParamBlock p;
        p.i16(slot).i16(number);
        for (char ch : base)
            p.u8(uint8_t(ch));
        // Zero bytes end the name, which is written character by character without a terminator.
        p.u8(0).u8(0).u8(0).u8(0);
        level().params(tvPlace, p);
        gatePlace = level().place(gateType, 2000, 0, 0);
        level().params(gatePlace, ParamBlock().u32(16));
        level().keys(gatePlace, {{{10, 0, 0, 0}}, {{10, 0, 0, 500}}});
        boxPlace = level().place(boxType, -2000, 0, 0);
        level().params(boxPlace, p);
        loadOrFail();
        gs->currentLevel = 30;
    }
    // Kept apart from the build, so that a test can prepare state in between.
    void spawnTv() { tv = spawn(tvPlace); }
    LvltvData& d() { return scriptData<LvltvData>(tv); }
    std::vector<Object*> icons() {
        std::vector<Object*> out;
        for (const ObjectRef& r : d().icons)
            if (Object* o = objectRefGet(r)) out.push_back(o);
        return out;
    }
};

struct IconCase {
    const char* name;
    int32_t count;
    std::vector<int16_t> xs;
};
class LevelTvIcons : public LevelTv, public ::testing::WithParamInterface<IconCase> {};

TEST_P(LevelTvIcons, StandInARowAboveTheTelevision) {
    const IconCase& c = GetParam();
    build("horror", 4);
    spawnTv();
    // The spawn has already made the icons of the level itself; they go first, or they would be
    // mixed with the row under test.
    lvltvRemoveChildren(tv);
    lvltvShowRemotes(tv, gs, c.count);
    std::vector<int16_t> xs;
    for (Object* o : icons()) {
        xs.push_back(o->pos.x);
        EXPECT_EQ(o->pos.z, kTvIconHeight);
        EXPECT_TRUE(o->flags & OBJ_KEEP_ALIVE);
    }
    // Icons stand 320 apart and centred on the television: with three the first is at -320, with
    // two at -160.
    EXPECT_EQ(xs, c.xs);
}

INSTANTIATE_TEST_SUITE_P(Count, LevelTvIcons,
                         ::testing::Values(IconCase{"One", 1, {0}}, IconCase{"Two", 2, {-160, 160}},
                                           IconCase{"Three", 3, {-320, 0, 320}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTv, ShowsTheLevelsPictureWithItsRemotesTakenOrNot) {
    // Set before the spawn, where the picture and the icons' models are chosen.
    gs->redRemoteBits[1] = 0x1; // horror4 (level 1) has 3 red remotes; the first is taken
    build("horror", 4);
    spawnTv();
    EXPECT_EQ(d().level, 1);
    EXPECT_EQ(tv->texFrame, 2 * 9 + 0 + 1) << "offset 0 for 3 remotes, plus one taken";
    const std::vector<Object*> shown = icons();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->model, 0) << "taken";
    EXPECT_EQ(shown[1]->model, 1);
    EXPECT_TRUE(shown[1]->flags & OBJ_NOT_KEY_DRIVEN);
    EXPECT_NE(objectRefGet(d().label), nullptr);
    frames(1);
    EXPECT_NE(objectRefGet(d().button), nullptr) << "an open television makes its button";
    EXPECT_EQ(tv->texFrame, 2 * 9 + 0 + 1) << "an open television holds its picture";
}

TEST_F(LevelTv, RemovalTakesItsChildren) {
    build("horror", 4);
    spawnTv();
    // The button is made in the first frame and not at the spawn, so without this step it would be
    // missing from the list.
    frames(1);
    std::vector<ObjectRef> children(d().icons, d().icons + 3);
    children.push_back(d().label);
    children.push_back(d().button);
    // With this flag set, the same init function takes the children away instead of building them.
    tv->flags |= OBJ_IN_CLEANUP;
    lvltvInit(tv, gs);
    tv->flags &= ~OBJ_IN_CLEANUP;
    frames(2);
    for (const ObjectRef& c : children)
        EXPECT_EQ(objectRefGet(c), nullptr);
}

TEST_F(LevelTv, StandingOnTheButtonLeavesThroughTheTelevisionAndMarksTheWayBack) {
    build("horror", 4);
    startHero();
    spawnTv();
    frames(1);
    Object* button = objectRefGet(d().button);
    ASSERT_NE(button, nullptr);
    hit(button, kContactStoodOn, 0);
    EXPECT_TRUE(playerFlagsWord(hero) & PF_EXIT_TOUCHED);
    EXPECT_EQ(playerStateOf(hero)->u32(pst::kExitTarget), addr32(tv));
    EXPECT_EQ(button->model, 1);
    EXPECT_EQ(gs->hubReturn.x, 0);
    // At yaw 0 forward is -y, so the return point in front of the television has a negative y.
    EXPECT_EQ(gs->hubReturn.y, -kTvReturnDistance) << "1000 units in front of the television";
    EXPECT_EQ(gs->hubReturn.z, -32);
    EXPECT_EQ(button->pos.y, 0) << "the button stays where it was";

    // Cleared, so that a second press would show by writing the point again.
    gs->hubReturn = HubReturn{};
    hit(button, kContactStoodOn, 0);
    EXPECT_EQ(gs->hubReturn.y, 0) << "a second press is not taken";
}

TEST_F(LevelTv, ATelevisionOfALevelOutsideTheTableDoesNothing) {
    build("nowhere", 9);
    startHero();
    spawnTv();
    frames(1);
    EXPECT_EQ(d().level, 0xFF);
    EXPECT_EQ(objectRefGet(d().button), nullptr);
    // There is no button to stand on, so the contact goes to the television itself.
    hit(tv, kContactStoodOn, 0);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_EXIT_TOUCHED);
    EXPECT_EQ(gs->hubReturn.y, 0);
}

TEST_F(LevelTv, ABossTelevisionFlickersIntoLifeWhenUnlocked) {
    build("gillig", 1); // level 26: logic variable 12
    spawnTv();
    EXPECT_EQ(d().open, 0);
    EXPECT_EQ(d().frameLo, kTvStaticFirst);
    frames(5);
    EXPECT_EQ(d().open, 0) << "locked: static";
    logicVariables[12] = 1;
    int staticEarly = 0, staticLate = 0;
    // Runs one frame less than the full countdown, so the set must still be closed afterwards.
    // Static is counted over the first 30 and the last 30 of these frames.
    for (int i = 0; i < kTvFlicker - 1; ++i) {
        frames(1);
        const bool noise = d().frameHi == kTvStaticLast;
        if (i < 30) staticEarly += noise;
        if (i >= kTvFlicker - 31) staticLate += noise;
    }
    EXPECT_EQ(d().open, 0);
    EXPECT_GT(staticEarly, staticLate) << "static grows rarer as the countdown falls";
    frames(1);
    EXPECT_EQ(d().open, 1);
    // The variable moves from 1, unlocked, to 2 once the set has opened.
    EXPECT_EQ(logicVariables[12], 2);
    EXPECT_EQ(icons().size(), 0u);
    frames(1);
    EXPECT_EQ(icons().size(), 1u) << "the gold icon appears";
    // Slot 2 with picture offset 7: 18 + 7 = 25.
    EXPECT_EQ(tv->texFrame, 2 * 9 + 7);
}

TEST_F(LevelTv, BobboxLoadsTheLevelAtOnce) {
    build("horror", 4);
    Object* box = spawn(boxPlace);
    hit(box, kContactStoodOn, 0);
    // The change is requested within the contact itself; no frame is stepped.
    EXPECT_EQ(gShellRecord.levels, std::vector<std::string>{"horror/horror4"});
    EXPECT_FALSE(hero->flags & OBJ_HIDDEN);
}

TEST_F(LevelTv, AClosedGateSpeaksOncePer150Frames) {
    build("horror", 4);
    Object* gate = spawn(gatePlace);
    hit(gate, kContactStoodOn, 0);
    EXPECT_TRUE(gHubRecord.voices.empty()) << "the guard starts full";
    frames(kGateVoiceGuard);
    hit(gate, kContactStoodOn, 0);
    // The second contact falls in the same frame as the first and must add no line.
    hit(gate, kContactStoodOn, 0);
    EXPECT_EQ(gHubRecord.voices, std::vector<std::string>{"quiet 73"});
    // After 149 frames the gate is still silent, and one more lets it speak, which pins the length
    // of the guard.
    frames(kGateVoiceGuard - 1);
    hit(gate, kContactStoodOn, 0);
    EXPECT_EQ(gHubRecord.voices.size(), 1u);
    frames(1);
    hit(gate, kContactStoodOn, 0);
    EXPECT_EQ(gHubRecord.voices.size(), 2u);
}

TEST_F(LevelTv, AGateOpensOnItsLogicAndStaysOpenOnTheNextVisit) {
    build("horror", 4);
    Object* gate = spawn(gatePlace);
    logicVariables[16] = 1;
    frames(1);
    // Variable 16 tracks the opening: 1 asks for it, 2 is set as the keys start to play, and 3
    // follows a frame later.
    EXPECT_EQ(logicVariables[16], 2);
    EXPECT_TRUE(gate->flags & keysPlaying);
    frames(1);
    EXPECT_EQ(logicVariables[16], 3);
    hit(gate, kContactStoodOn, 0);
    // Waits out the guard between the contacts, so the silence comes from the gate being open and
    // not from the guard.
    frames(kGateVoiceGuard);
    hit(gate, kContactStoodOn, 0);
    EXPECT_TRUE(gHubRecord.voices.empty()) << "an open gate says nothing";

    objectKillUnlessDead(gate);
    // Lets the removal finish before the placement is used again. Variable 16 is left alone, and
    // its value is what tells the new gate to start open.
    frames(2);
    placement(gatePlace)->setFlags(0); // a new visit: the level loaded again
    Object* again = spawn(gatePlace);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->flags & OBJ_NOT_KEY_DRIVEN);
    EXPECT_EQ(again->pos.z, 500) << "open from the start: at the end of its keys";
}

} // namespace
