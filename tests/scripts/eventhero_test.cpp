// The event language's rows that act on the real hero: launch and the costume change.
#include <gtest/gtest.h>

#include "game/events/commands.h"
#include "game/events/signal.h"
#include "game/player/playercostume.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;
using A = SignalArg;

class EventHero : public ScriptTest {};

// launch takes lo and hi of its first word and lo of its second as the hero's velocity, whoever owns
// the stream, and puts the hero into its launch state.
TEST_F(EventHero, LaunchSetsTheHerosVelocityFromTheArgumentHalves) {
    const uint32_t s = level().signal(
        SignalStream().cmd(EV_LAUNCH, {A::pair(12, -34), A::pair(56, 99)}).cmd(EV_END));
    loadOrFail();
    startHero();
    Object* other = spawn(level().place(type("thing", ""), 0, 0, 0));
    signalRunStream(other, streamOf(s), nullptr);
    const int32_t* v = playerVelocity(hero);
    EXPECT_EQ(v[0], 12);
    EXPECT_EQ(v[1], -34);
    EXPECT_EQ(v[2], 56);
    EXPECT_EQ(playerStateWord(hero), uint32_t(PS_LAUNCH));
}

// costumeChange with a name the level has no costume type for leaves the hero's look; 0 is the own look.
TEST_F(EventHero, CostumeChangeWithAnUnknownNameKeepsTheLook) {
    const uint32_t name = level().text("nosuch__");
    const uint32_t s = level().signal(SignalStream().cmd(EV_COSTUME_CHANGE, {A::at(name)}).cmd(EV_END));
    const uint32_t own = level().signal(SignalStream().cmd(EV_COSTUME_CHANGE, {A::word(0)}).cmd(EV_END));
    loadOrFail();
    startHero();
    signalRunStream(hero, streamOf(s), nullptr);
    EXPECT_EQ(playerCurrentCostume(), nullptr);
    signalRunStream(hero, streamOf(own), nullptr);
    EXPECT_EQ(playerCurrentCostume(), nullptr);
    EXPECT_EQ(signalFaultCount, 0u);
}

} // namespace
