// The pendulum: its swing, its start from the block, the swish and the dust at the bottom.
#include "game/scripts/kungfu/pendulum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/events/shards.h"
#include "game/render/fx.h"
#include "scripts/kungfu/kungfu_test.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Pendulum : public ScriptTest {
  protected:
    Object* pend = nullptr;
    uint32_t place(const std::vector<uint32_t>& typeData = {}) {
        level().theme("kungfu__");
        return level().place(type("pend", "pend____", {}, 40, typeData), 0, 0, 3000);
    }
    void build(const std::vector<int16_t>& block = {}, const std::vector<uint32_t>& typeData = {}) {
        const uint32_t p = place(typeData);
        if (!block.empty()) {
            ParamBlock b;
            for (int16_t w : block)
                b.i16(w);
            level().params(p, b);
        }
        loadOrFail();
        pend = spawn(p);
        ASSERT_NE(pend, nullptr);
    }
    PendData& d() { return scriptData<PendData>(pend); }
    int dust() const {
        int n = 0;
        for (Addr32 a = gFxSystem->particleActive.next; a != 0; a = ptr32<FxParticle>(a)->link.next)
            if (ptr32<FxParticle>(a)->update == shardStep) ++n;
        return n;
    }
};

// With the defaults the blade starts at rest at +1024, swings to -1024 and back, and moves 64 a frame
// as it passes the bottom, never faster.
TEST_F(Pendulum, DefaultsSwingBetweenPlusAndMinus1024At64AtTheBottom) {
    build();
    EXPECT_EQ(pend->rot.y, 1024);
    EXPECT_EQ(d().speed, 0);
    int32_t lo = 0, hi = 0, fastest = 0;
    for (int i = 0; i < 300; ++i) {
        const int32_t before = pend->rot.y;
        frames();
        lo = std::min<int32_t>(lo, pend->rot.y);
        hi = std::max<int32_t>(hi, pend->rot.y);
        fastest = std::max(fastest, std::abs(pend->rot.y - before));
        const bool crossed = (before < 0 && pend->rot.y >= 0) || (before > 0 && pend->rot.y <= 0);
        if (crossed) {
            EXPECT_EQ(std::abs(d().speed), 64) << "frame " << i;
        }
    }
    EXPECT_EQ(lo, -1024);
    EXPECT_EQ(hi, 1024);
    EXPECT_EQ(fastest, 64);
}

struct StartCase {
    const char* name;
    int16_t startSpeed;
    int16_t angle;
    int32_t speed;
};
class PendulumStart : public Pendulum, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PendulumStart, StartsWhereItsBlockSays) {
    const StartCase& c = GetParam();
    build({c.startSpeed, 0});
    EXPECT_EQ(pend->rot.y, c.angle);
    EXPECT_EQ(d().speed, c.speed);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PendulumStart,
                         ::testing::Values(StartCase{"AtRestAtTheTop", 0, 1024, 0},
                                           // 32 a frame is reached 256 below the top.
                                           StartCase{"PartWayDown", 32, 768, 32},
                                           StartCase{"AtTheBottomBackward", 128, 0, -64},
                                           StartCase{"AtTheBottomForward", 100, 0, 64}),
                         CaseName());

// The swish starts on the first frame within 256 of the bottom (frame 29 from the top: 212); a swish
// that has ended is forgotten and starts again while the blade is in the band. Two dust shards come
// each frame in the band.
TEST_F(Pendulum, SwishesAndThrowsDustOnlyNearTheBottom) {
    build();
    heroAt(0, 0, 0);
    frames(28);
    EXPECT_EQ(pend->rot.y, 268);
    EXPECT_TRUE(captured().sounds().empty());
    EXPECT_EQ(dust(), 0);
    frames();
    EXPECT_EQ(pend->rot.y, 212);
    ASSERT_EQ(captured().lines(), std::vector<std::string>{"sound 2330"});
    EXPECT_EQ(captured().sounds()[0].volume, 100);
    EXPECT_EQ(captured().sounds()[0].range, 7500);
    EXPECT_EQ(dust(), 2);
    frames();
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"sound 2330", "sound 2330"}));
    EXPECT_EQ(dust(), 4);
}

TEST_F(Pendulum, NoDustFlagKeepsTheSwishOnly) {
    build({0, 1});
    frames(29);
    EXPECT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(dust(), 0);
}

// A deceleration of 0 in the type data would divide by zero: the blade hangs still and silent.
TEST_F(Pendulum, ZeroDecelerationHangsStill) {
    build({}, {words(64, 0), words(2630, 0)});
    const int16_t angle = pend->rot.y;
    frames(60);
    EXPECT_EQ(pend->rot.y, angle);
    EXPECT_TRUE(captured().sounds().empty());
    EXPECT_EQ(dust(), 0);
}

} // namespace
