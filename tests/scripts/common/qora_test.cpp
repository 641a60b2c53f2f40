// The agent: the two behaviours by theme string, the clock, the vulnerable frames, the fall, the chaser's
// second life, the turn at a track end and the contact table.
#include <gtest/gtest.h>

#include "game/core/fixed.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/enemies.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint8_t kAttack = 8, kBody = 3;
constexpr int16_t kWalkFrames = 8;

class Agent : public ScriptTest {
  protected:
    uint32_t agent = 0;
    // An agent at the origin with walk animations of 8 frames, a fall of 3, a step of 4 and a get-up of
    // 2; type data {period, phase, chase step}; a block {mode, speed} unless mode is -1.
    uint32_t build(int16_t mode, int16_t speed, int16_t period, int16_t phase, int16_t step) {
        const uint32_t words[2] = {uint32_t(uint16_t(period)) | uint32_t(uint16_t(phase)) << 16, uint16_t(step)};
        agent = level().place(type("agent", "qora____", {kWalkFrames, kWalkFrames, 3, 4, 1, 2}, 40,
                                   {words[0], words[1]}),
                              0, 0, 0);
        if (mode >= 0) level().params(agent, ParamBlock().i16(mode).i16(speed));
        return agent;
    }
    void walkTrack() { level().keys(agent, {{100, 0, 0, 0}, {0, 0, 1000, 0}}); }
    uint8_t flags(Object* obj) { return qoraView(obj).flags; }
    // Frames until `done` holds (at most `limit`); the count run.
    template <class F> int runUntil(F done, int limit = 200) {
        int n = 0;
        while (!done() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
};

// Its type data holds three i16: shorter type data at the end of the image is refused at load.
TEST_F(Agent, RefusesTypeDataShorterThanItsThreeValues) {
    const uint32_t d = type("agent", "qora____", {2});
    level().finish();
    const uint32_t data = level().w.place(4);
    level().w.pointer(d + 28, data);
    std::string reason;
    EXPECT_FALSE(load(&reason));
    EXPECT_NE(reason.find("AgentTypeData"), std::string::npos) << reason;
}

struct ThemeCase {
    const char* name;
    const char* theme;
    bool walker;
};
class AgentTheme : public Agent, public ::testing::WithParamInterface<ThemeCase> {};

// Only the whole theme string "horror_____" makes the spline walker.
TEST_P(AgentTheme, PicksItsBehaviourByTheWholeThemeString) {
    level().themeString(GetParam().theme);
    build(0, 128, 2, 0, 10);
    walkTrack();
    loadOrFail();
    Object* obj = spawn(agent);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(qoraView(obj).walker, GetParam().walker);
    EXPECT_EQ((obj->flags & OBJ_NOT_KEY_DRIVEN) == 0, GetParam().walker);
}

INSTANTIATE_TEST_SUITE_P(Themes, AgentTheme,
                         ::testing::Values(ThemeCase{"Walker", "horror_____", true},
                                           ThemeCase{"EightCharacters", "horror__", false},
                                           ThemeCase{"LongerString", "horror______", false},
                                           ThemeCase{"OtherTheme", "circuit_________", false}),
                         CaseName());

TEST_F(Agent, TheWalkerCannotBeKilledAndEveryTouchHurts) {
    level().themeString("horror_____");
    build(0, 128, 2, 0, 10);
    walkTrack();
    loadOrFail();
    startHero();
    Object* obj = spawn(agent);
    const int32_t hp = gs->hitPoints;
    obj->anim = AGENT_GET_UP; // its idle, which is no getting up
    hit(obj, kContactHit, kAttack);
    EXPECT_EQ(gs->hitPoints, hp - 1);
    EXPECT_EQ(flags(obj) & AGENT_FALLING, 0);
    EXPECT_EQ(obj->anim, AGENT_GET_UP);
    EXPECT_NE(obj->collide, nullptr);
}

// The walker steps its animation every frame; when the walk wraps it takes its step animation; its tilt
// is duration x 10 - key time x 20.
TEST_F(Agent, TheWalkerFollowsItsKeyTime) {
    level().themeString("horror_____");
    agent = level().place(type("agent", "qora____", {2, 2, 3, 4, 1, 2}), 0, 0, 0);
    level().keys(agent, {{50, 0, 0, 0}, {0, 0, 500, 0}});
    loadOrFail();
    Object* obj = spawn(agent);
    EXPECT_EQ(qoraView(obj).keyDuration, 50);
    frames(1);
    EXPECT_EQ(obj->anim, AGENT_WALK_A);
    EXPECT_EQ(obj->rot.x, 50 * 10 - 1 * 20);
    frames(1);
    EXPECT_GT(obj->pos.y, 0); // the object system walks its spline
    EXPECT_EQ(obj->anim, AGENT_STEP);
    EXPECT_EQ(obj->frame, 0);
    EXPECT_EQ(obj->rot.x, 50 * 10 - 2 * 20);
}

// A pacing walker (mode 1) turns round over the first 16 units of key time: heading = yaw + t x 128 +
// 2048 while t < 17, then its yaw.
TEST_F(Agent, ThePacingWalkerTurnsOverTheFirstSixteenUnitsOfItsTrack) {
    level().themeString("horror_____");
    agent = level().place(type("agent", "qora____", {4, 4, 3, 4, 1, 2}), 0, 0, 0);
    level().params(agent, ParamBlock().i16(kAgentModePacer).i16(0));
    level().keys(agent, {{100, 0, 0, 0}, {0, 0, 500, 0}});
    loadOrFail();
    Object* obj = spawn(agent);
    EXPECT_EQ(qoraView(obj).mode, kAgentModePacer);
    frames(1);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 1 * 128 + 2048);
    frames(9);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 10 * 128 + 2048);
    frames(6);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), (16 * 128 + 2048) & 4095);
    frames(1);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 0);
    // Back from the far end: yaw + 2048, and within 16 units of the end (100 - t) x 128 + 2048 more:
    // the heading comes round from the end by 128 a frame to the half turn and keeps it.
    ASSERT_LT(runUntil([&] { return obj->rot.z != 0; }), 200);
    int32_t previous = fx::angleWrap(obj->rot.z);
    EXPECT_EQ(previous % 128, 0);
    EXPECT_LT(previous, 2048);
    for (int n = 0; previous < 2048 && n < 16; ++n) {
        frames(1);
        EXPECT_EQ(fx::angleWrap(obj->rot.z), previous + 128);
        previous = fx::angleWrap(obj->rot.z);
    }
    frames(20);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 2048);
}

// A seed whose first draw & 7 is 0 (idle) or not.
uint32_t seedDrawing(bool idle) {
    for (uint32_t seed = 1;; ++seed) {
        crt::srand(seed);
        if (((crt::rand() & 7) == 0) == idle) return seed;
    }
}

// After its second walk the walker idles when a draw & 7 is 0; after the idle it walks five times
// without drawing.
TEST_F(Agent, TheWalkerIdlesAtADrawOfZeroAndThenWalksFiveTimes) {
    level().themeString("horror_____");
    agent = level().place(type("agent", "qora____", {2, 2, 3, 4, 1, 2}), 0, 0, 0);
    level().keys(agent, {{100, 0, 0, 0}, {0, 0, 500, 0}});
    loadOrFail();
    Object* obj = spawn(agent);
    const auto endOfWalkB = [&] {
        obj->anim = AGENT_WALK_B;
        obj->frame = 1;
    };
    endOfWalkB();
    crt::srand(seedDrawing(false));
    frames(1);
    EXPECT_EQ(obj->anim, AGENT_WALK_A);
    EXPECT_EQ(qoraView(obj).counter, 0);
    endOfWalkB();
    crt::srand(seedDrawing(true));
    frames(1);
    EXPECT_EQ(obj->anim, AGENT_GET_UP);
    frames(2);
    EXPECT_EQ(obj->anim, AGENT_STEP);
    EXPECT_EQ(qoraView(obj).counter, 5);
    endOfWalkB();
    const uint32_t state = crt::randState();
    frames(1);
    EXPECT_EQ(obj->anim, AGENT_WALK_A);
    EXPECT_EQ(qoraView(obj).counter, 4);
    EXPECT_EQ(crt::randState(), state);
}

TEST_F(Agent, AChaserWithoutKeysChasesFromItsFirstFrame) {
    build(2, 0, 0, 0, 20);
    loadOrFail();
    Object* obj = spawn(agent);
    EXPECT_NE(flags(obj) & AGENT_CHASING, 0);
    EXPECT_EQ(qoraView(obj).mode, 0);
    EXPECT_EQ(qoraView(obj).speed, 128); // a speed of 0 means 128
    obj->rot.z = 2048; // facing +y, where the hero stands
    heroAt(0, 1000, 100);
    frames(1);
    EXPECT_EQ(obj->pos.x, 0);
    EXPECT_EQ(obj->pos.y, 20);
    EXPECT_EQ(obj->pos.z, 10); // at most half the chase step toward the hero's height
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 2048);
}

TEST_F(Agent, AtSpeed64ItWalksAndAnimatesEverySecondFrame) {
    build(0, 64, 0, 0, 0);
    level().keys(agent, {{10, 0, 0, 0}, {0, 0, 1000, 0}});
    loadOrFail();
    Object* obj = spawn(agent);
    frames(1);
    EXPECT_EQ(obj->pos.y, 0);
    EXPECT_EQ(obj->frame, 0);
    frames(1);
    const int16_t y = obj->pos.y;
    EXPECT_GT(y, 0);
    EXPECT_EQ(obj->frame, 1);
    frames(1);
    EXPECT_EQ(obj->pos.y, y);
    EXPECT_EQ(obj->frame, 1);
    frames(1);
    EXPECT_GT(obj->pos.y, y);
    EXPECT_EQ(obj->frame, 2);
}

struct ToggleCase {
    const char* name;
    int16_t period, phase;
    bool vulnerable[3]; // after each of three steps (frames 1, 2, 3)
};
class AgentToggle : public Agent, public ::testing::WithParamInterface<ToggleCase> {};

// It starts vulnerable; each step onto a frame whose number mod the period is the phase toggles it. A
// period of 0 never toggles.
TEST_P(AgentToggle, TogglesVulnerableAtThePhaseOfItsPeriod) {
    const ToggleCase& c = GetParam();
    build(0, 128, c.period, c.phase, 0);
    walkTrack();
    loadOrFail();
    Object* obj = spawn(agent);
    EXPECT_NE(flags(obj) & AGENT_VULNERABLE, 0);
    for (int i = 0; i < 3; ++i) {
        frames(1);
        EXPECT_EQ((flags(obj) & AGENT_VULNERABLE) != 0, c.vulnerable[i]) << "frame " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AgentToggle,
                         ::testing::Values(ToggleCase{"PeriodTwoPhaseOne", 2, 1, {false, false, true}},
                                           ToggleCase{"PeriodThreePhaseZero", 3, 0, {true, true, false}},
                                           ToggleCase{"PeriodOneToggleseveryStep", 1, 0, {false, true, false}},
                                           ToggleCase{"PeriodZeroNeverToggles", 0, 0, {true, true, true}}),
                         CaseName());

// A chaser on a track falls at a vulnerable hit, gets up chasing (harmless meanwhile), and the next
// vulnerable hit's fall kills it, without drops.
TEST_F(Agent, AChaserNeedsTwoVulnerableHits) {
    build(2, 128, 4, 0, 10);
    walkTrack();
    loadOrFail();
    Object* obj = spawn(agent);
    heroAt(0, 2000, 0);
    ASSERT_NE(flags(obj) & AGENT_VULNERABLE, 0);
    EXPECT_EQ(qoraView(obj).mode, 2);
    hit(obj, kContactHit, kAttack);
    EXPECT_NE(flags(obj) & AGENT_FALLING, 0);
    EXPECT_EQ(obj->anim, AGENT_FALL);
    const int16_t z = obj->pos.z;
    frames(1);
    EXPECT_EQ(obj->pos.z, z - 10);
    runUntil([&] { return (flags(obj) & AGENT_FALLING) == 0; });
    EXPECT_EQ(obj->anim, AGENT_GET_UP);
    EXPECT_NE(flags(obj) & AGENT_CHASING, 0);
    EXPECT_EQ(flags(obj) & AGENT_VULNERABLE, 0);
    ASSERT_NE(obj->collide, nullptr);
    hit(obj, kContactHit, kAttack); // while getting up: nothing
    EXPECT_EQ(flags(obj) & AGENT_FALLING, 0);
    runUntil([&] { return obj->anim != AGENT_GET_UP; });
    EXPECT_EQ(obj->anim, AGENT_WALK_B);
    EXPECT_EQ(flags(obj) & AGENT_VULNERABLE, 0);
    ASSERT_LT(runUntil([&] { return (flags(obj) & AGENT_VULNERABLE) != 0; }), 200);
    hit(obj, kContactHit, kAttack);
    EXPECT_NE(flags(obj) & AGENT_FALLING, 0);
    ASSERT_LT(runUntil([&] { return obj->collide == nullptr; }), 200);
    EXPECT_EQ(int32_t(obj->script[kDeathMode]), 2);
    EXPECT_EQ(objectDropCount(obj, int32_t(obj->script[kDeathCount])), 0);
}

TEST_F(Agent, APlainAgentDiesAtItsFirstFall) {
    build(0, 128, 0, 0, 0);
    walkTrack();
    loadOrFail();
    Object* obj = spawn(agent);
    hit(obj, kContactHit, kBody);
    EXPECT_NE(flags(obj) & AGENT_FALLING, 0);
    EXPECT_EQ(runUntil([&] { return obj->collide == nullptr; }), 3); // the three frames of the fall
    EXPECT_EQ(int32_t(obj->script[kDeathMode]), 2);
    frames(2);
    EXPECT_EQ(placement(agent)->liveObject(), 0u);
}

// At a track end it turns for period x 2 frames by 2048 / (period x 2) a frame, then walks back.
TEST_F(Agent, TurnsRoundAtATrackEndAndWalksBack) {
    build(0, 128, 2, 7, 0);
    level().keys(agent, {{4, 0, 0, 0}, {0, 0, 100, 0}});
    loadOrFail();
    Object* obj = spawn(agent);
    frames(4);
    EXPECT_EQ(obj->pos.y, 100);
    EXPECT_EQ(flags(obj) & AGENT_AT_END, 0);
    frames(1);
    EXPECT_NE(flags(obj) & AGENT_AT_END, 0);
    frames(2);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 1024);
    frames(1);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 1536);
    EXPECT_EQ(obj->pos.y, 100);
    frames(1);
    EXPECT_EQ(flags(obj) & AGENT_AT_END, 0);
    EXPECT_NE(flags(obj) & AGENT_BACKWARD, 0);
    EXPECT_EQ(qoraView(obj).turnOffset, 0);
    frames(2);
    EXPECT_LT(obj->pos.y, 100);
}

TEST_F(Agent, WithoutAPeriodItGoesBackAtOnceAtATrackEnd) {
    build(0, 128, 0, 0, 0);
    level().keys(agent, {{4, 0, 0, 0}, {0, 0, 100, 0}});
    loadOrFail();
    Object* obj = spawn(agent);
    frames(5);
    frames(1);
    EXPECT_EQ(flags(obj) & AGENT_AT_END, 0);
    EXPECT_NE(flags(obj) & AGENT_BACKWARD, 0);
    frames(2);
    EXPECT_LT(obj->pos.y, 100);
}

struct AgentContact {
    const char* name;
    enum { Vulnerable, Guarded, Falling, GettingUp } state;
    int16_t kind;
    uint8_t cls;
    bool falls, hurts;
};
class AgentContacts : public Agent, public ::testing::WithParamInterface<AgentContact> {};

TEST_P(AgentContacts, FallsOrHurtsByItsState) {
    const AgentContact& c = GetParam();
    build(2, 128, 1, 0, 0); // a period of 1 toggles at every step
    walkTrack();
    loadOrFail();
    Object* obj = spawn(agent);
    switch (c.state) {
    case AgentContact::Vulnerable:
        break;
    case AgentContact::Guarded:
        frames(1);
        break;
    case AgentContact::Falling:
        hit(obj, kContactHit, kAttack);
        break;
    case AgentContact::GettingUp:
        obj->anim = AGENT_GET_UP;
        break;
    }
    ASSERT_EQ((flags(obj) & AGENT_VULNERABLE) != 0, c.state != AgentContact::Guarded);
    startHero();
    const int32_t hp = gs->hitPoints;
    const uint8_t before = flags(obj);
    hit(obj, c.kind, c.cls);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
    if (c.falls) {
        EXPECT_NE(flags(obj) & AGENT_FALLING, 0);
        EXPECT_EQ(obj->anim, AGENT_FALL);
    } else {
        EXPECT_EQ(flags(obj), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AgentContacts,
    ::testing::Values(AgentContact{"VulnerableAttacked", AgentContact::Vulnerable, kContactHit, kAttack, true, false},
                      AgentContact{"VulnerableTouched", AgentContact::Vulnerable, kContactHit, kBody, true, false},
                      AgentContact{"GuardedAttackedHurts", AgentContact::Guarded, kContactHit, kAttack, false, true},
                      AgentContact{"GuardedTouchedHurts", AgentContact::Guarded, kContactHit, kBody, false, true},
                      AgentContact{"FallingNothing", AgentContact::Falling, kContactHit, kAttack, false, false},
                      AgentContact{"GettingUpNothing", AgentContact::GettingUp, kContactHit, kAttack, false, false},
                      AgentContact{"StoodOnNothing", AgentContact::Vulnerable, kContactStoodOn, kAttack, false, false}),
    CaseName());

} // namespace
