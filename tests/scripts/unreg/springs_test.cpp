// The springboard's dip, spring-back and throw, and the trampoline's bounce.
#include "game/scripts/unreg/springs.h"

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Springboard : public ScriptTest {
  protected:
    Object* board = nullptr;
    Object* target = nullptr;
    Object* linked = nullptr;
    // A board at (0, 0, 100), its target (member 1) at (3000, 0, 0) and its linked object (member 3).
    void build() {
        const uint32_t b = level().place(type("board", "springbd"), 0, 0, 100);
        const uint32_t t = level().place(type("target", ""), 3000, 0, 0);
        const uint32_t filler = level().place(type("filler", ""), 0, 0, 0);
        const uint32_t l = level().place(type("linked", ""), 0, 0, 0);
        level().group({b, t, filler, l});
        loadWithReason();
        board = spawn(b);
        target = spawn(t);
        linked = spawn(l);
    }
    SpringboardData& d() { return scriptData<SpringboardData>(board); }
    int32_t word(Object* o, int i) { return int32_t(o->script[i]); }
    void land() {
        Touch t;
        t.otherKind = kContactStoodOn;
        touch(board, t);
    }
    // Lands the hero once and runs frames until the dip is over: the frames the dip took.
    int dipUntilThrow() {
        land();
        int n = 0;
        while (d().engine.state != SPRING_BACK && n < 100) {
            frames();
            ++n;
        }
        return n;
    }
};

struct BandCase {
    const char* name;
    int16_t heroX; // landing point (the board is at the origin)
    int32_t band, speed, timer, linkedWord;
};
class SpringboardBands : public Springboard, public ::testing::WithParamInterface<BandCase> {};

// The landing's distance from the centre picks the band: its dip, the target's band, the linked object's
// timer and word, and the hero's throw speed (256 - 20 x band).
TEST_P(SpringboardBands, LandingDistancePicksTheBand) {
    const BandCase& c = GetParam();
    build();
    heroAt(c.heroX, 0, 100);
    land();
    frames();
    EXPECT_EQ(d().bandSpeed, c.speed);
    EXPECT_EQ(word(target, kBandWord), c.band);
    EXPECT_EQ(word(linked, kLinkedTimerWord), c.timer);
    EXPECT_EQ(word(linked, kLinkedWord), c.linkedWord);
    while (d().engine.state == SPRING_DIP)
        frames();
    EXPECT_EQ(playerVelocity(hero)[2], 256 - 20 * c.band);
    EXPECT_TRUE(springboardThrowing(d()));
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
}
INSTANTIATE_TEST_SUITE_P(
    Bands, SpringboardBands,
    ::testing::Values(BandCase{"Centre", 0, 0, -96, 450, 500}, BandCase{"Inside102", 102, 0, -96, 450, 500},
                      BandCase{"Just103", 103, 1, -80, 350, -1500}, BandCase{"Middle", 250, 2, -64, 300, -2000},
                      BandCase{"Outer", 400, 3, -48, 250, -2500}, BandCase{"Rim", 1600, 4, -32, 200, -3000}),
    CaseName());

// The dip: down and back up at 16 per frame until the speed is the band's again; the rider sinks with the
// board 20 more each frame; then the throw carries him toward the target each frame by the throw speed.
TEST_F(Springboard, DipThenThrowTowardTheTarget) {
    build();
    heroAt(0, 0, 100);
    EXPECT_EQ(dipUntilThrow(), 12) << "from -96 to 96 by 16";
    // Throw speed: the distance to the target / 38.
    EXPECT_EQ(d().throwSpeed, 3000 / 38);
    EXPECT_EQ(d().throwHeading, 0);
    EXPECT_EQ(hero->rot.z, 1024);
    const int16_t x = hero->pos.x;
    frames();
    EXPECT_EQ(hero->pos.x - x, 78);
    EXPECT_EQ(hero->flags & kObjRiderOn, 0u) << "cleared every frame";
    // Ending the throw from outside: the target's band goes back to 4 and the hero gets his pad back.
    d().throwFlag = THROW_END;
    frames();
    EXPECT_EQ(d().throwFlag, THROW_NONE);
    EXPECT_EQ(d().throwSpeed, 0);
    EXPECT_EQ(word(target, kBandWord), kSpringboardNoBand);
    EXPECT_FALSE(hero->flags & kPlayerHoldFlag);
}

// Nothing else ends a throw in the game: it ends when the hero, once in the air, stands again, and he
// has his pad back. Standing on the board as the throw starts does not end it.
TEST_F(Springboard, ThrowEndsWhenTheThrownHeroLandsAgain) {
    build();
    heroAt(0, 0, 100);
    auto grounded = [this](bool on) {
        hero->script[kPlayerModeWord] = on ? 1 : 0;
        if (PlayerState* ps = playerStateOf(hero)) ps->setI16(pst::kContactFlags, int16_t(on ? CONTACT_GROUNDED : 0));
    };
    grounded(true);
    dipUntilThrow();
    ASSERT_EQ(d().throwFlag, THROW_RUNNING);
    frames();
    EXPECT_EQ(d().throwFlag, THROW_RUNNING) << "still standing where he was thrown from";
    grounded(false);
    frames(3);
    EXPECT_EQ(d().throwFlag, THROW_FLYING) << "in the air";
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
    grounded(true);
    frames();
    EXPECT_EQ(d().throwFlag, THROW_NONE);
    EXPECT_EQ(word(target, kBandWord), kSpringboardNoBand);
    EXPECT_FALSE(hero->flags & kPlayerHoldFlag);
}

// The rider sinks with the board and 20 more each frame he stands on it.
TEST_F(Springboard, RiderSinksWithTheBoard) {
    build();
    heroAt(0, 0, 100);
    land();
    frames();
    EXPECT_EQ(board->pos.z, 4);
    EXPECT_EQ(hero->pos.z, 100 - 96 - 20);
}

// The spring-back ends only exactly at rest height with a whole-unit speed of 0.
TEST_F(Springboard, SpringBackSettlesExactlyAtRest) {
    build();
    heroAt(0, 0, 100);
    dipUntilThrow();
    int n = 0;
    while (d().engine.state == SPRING_BACK && n < 2000) {
        frames();
        ++n;
        if (d().engine.state == SPRING_IDLE) {
            EXPECT_EQ(board->pos.z, 100);
            EXPECT_EQ(d().speed >> 12, 0);
        }
    }
    EXPECT_EQ(d().engine.state, SPRING_IDLE);
    EXPECT_GT(n, 1);
}

// A landing beyond the last band repeats the last band's dip and leaves the band words alone; before any
// landing in a band there is no dip to repeat.
TEST_F(Springboard, LandingBeyondTheBandsRepeatsTheLastDip) {
    build();
    heroAt(2000, 0, 100);
    land();
    frames();
    EXPECT_EQ(d().engine.state, SPRING_IDLE) << "no band yet";
    EXPECT_EQ(board->pos.z, 100);
    heroAt(250, 0, 100);
    dipUntilThrow();
    while (d().engine.state != SPRING_IDLE)
        frames();
    heroAt(2000, 0, 100);
    playerVelocity(hero)[2] = 0;
    land();
    frames();
    EXPECT_EQ(d().engine.state, SPRING_DIP);
    EXPECT_EQ(d().bandSpeed, -64);
    EXPECT_EQ(word(target, kBandWord), 2);
}

// Only a stand-on by the hero counts; a falling hero (vertical speed 10 or more) is not caught.
TEST_F(Springboard, OnlyTheHeroStandingOnItLands) {
    build();
    heroAt(0, 0, 100);
    Touch other;
    other.otherKind = kContactStoodOn;
    other.other = target;
    touch(board, other);
    frames();
    EXPECT_EQ(d().engine.state, SPRING_IDLE);
    playerVelocity(hero)[2] = 10;
    land();
    frames();
    EXPECT_EQ(d().engine.state, SPRING_IDLE);
    playerVelocity(hero)[2] = 9;
    land();
    frames();
    EXPECT_EQ(d().engine.state, SPRING_DIP);
}

class Trampoline : public ScriptTest {
  protected:
    Object* build(int32_t mode, bool block = true) {
        const uint32_t p = level().place(type("tramp", "trampln_", {5}), 0, 0, 0);
        if (block) level().params(p, ParamBlock().i32(mode));
        loadWithReason();
        startHero();
        return spawn(p);
    }
    void bounce(Object* t) {
        Touch c;
        c.otherKind = kContactStoodOn;
        touch(t, c);
    }
};

struct TrampolineCase {
    const char* name;
    uint32_t heroState;
    int32_t speed;
};
class TrampolineBounce : public Trampoline, public ::testing::WithParamInterface<TrampolineCase> {};
// A hero in the bounce dive leaves at 250, any other at 200, raised by as much, launched, his impulses
// cleared.
TEST_P(TrampolineBounce, ThrowsTheHeroUp) {
    Object* t = build(0);
    playerStateWord(hero) = GetParam().heroState;
    PlayerState* ps = playerState(gs);
    ASSERT_NE(ps, nullptr);
    ps->setI16(pst::kImpulse, 30);
    ps->setI16(pst::kImpulseDamping + 4, -3);
    const int16_t z = hero->pos.z;
    bounce(t);
    EXPECT_EQ(playerVelocity(hero)[2], GetParam().speed);
    EXPECT_EQ(hero->pos.z - z, GetParam().speed);
    EXPECT_EQ(ps->i16(pst::kImpulse), 0);
    EXPECT_EQ(ps->i16(pst::kImpulseDamping + 4), 0);
}
INSTANTIATE_TEST_SUITE_P(States, TrampolineBounce,
                         ::testing::Values(TrampolineCase{"BounceDive", PS_BOUNCE, 250},
                                           TrampolineCase{"Idle", PS_IDLE, 200},
                                           TrampolineCase{"Fall", PS_FALL, 200}),
                         CaseName());

// Each bounce plays the animation once: state 1 until its last frame, then 0 with frame 0.
TEST_F(Trampoline, PlaysItsAnimationOncePerBounce) {
    Object* t = build(0, false);
    bounce(t);
    frames();
    EXPECT_EQ(t->state(), 1);
    int n = 1;
    while (t->state() == 1 && n < 20) {
        frames();
        ++n;
    }
    EXPECT_EQ(n, 4) << "frames 1 to 4 of a five-frame animation";
    EXPECT_EQ(t->frame, 0);
    frames(3);
    EXPECT_EQ(t->state(), 0) << "no bounce, no animation";
}

// Mode 1 clears the hero's fall height; mode 0 leaves it.
struct ModeCase {
    const char* name;
    int32_t mode;
    int16_t fallHeight;
};
class TrampolineMode : public Trampoline, public ::testing::WithParamInterface<ModeCase> {};
TEST_P(TrampolineMode, ModeOneClearsTheFallHeight) {
    Object* t = build(GetParam().mode);
    playerState(gs)->setI16(pst::kFallHeight, 700);
    bounce(t);
    EXPECT_EQ(playerState(gs)->i16(pst::kFallHeight), GetParam().fallHeight);
}
INSTANTIATE_TEST_SUITE_P(Modes, TrampolineMode,
                         ::testing::Values(ModeCase{"Plain", 0, 700}, ModeCase{"ClearsFall", 1, 0}), CaseName());

} // namespace
