// The effect generator: its emission rates, the wobble of its shards, the death-signal gate of its
// higher modes and its looping sound.
#include "game/scripts/cartoon/fxgen.h"

#include <gtest/gtest.h>

#include "game/render/fx.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Fxgen : public ScriptTest {
  protected:
    uint32_t gen = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
    // A generator with the block's words, the effect type "windfx__" beside it.
    Object* generator(uint8_t mode, uint8_t flags, int16_t speed, int16_t wobbleRate, int16_t rate, int16_t life,
                      int16_t amplitude) {
        gen = level().place(type("gen", "fxgen___", {}, 80), 0, 0, 0);
        type("windfx", "", {}, 10);
        level().params(gen, ParamBlock()
                                .u8(mode)
                                .u8(flags)
                                .i16(speed)
                                .i16(wobbleRate)
                                .i16(rate)
                                .i16(life)
                                .i16(amplitude)
                                .name("windfx"));
        load();
        return spawn(gen);
    }
    std::vector<FxParticle*> shards() const {
        std::vector<FxParticle*> out;
        for (FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            out.push_back(p);
        return out;
    }
};

TEST_F(Fxgen, RateFortyFiveEmitsOneOrTwoShardsAFrameAndFortyFiveASecond) {
    // A life of 200 outlasts the 30 frames, so no shard disappears and the count is the number
    // emitted. At 30 frames a second, 45 a second is 1.5 a frame.
    generator(0, 0, 64, 512, 45, 200, 30);
    size_t before = 0;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        const size_t now = shards().size();
        EXPECT_GE(now - before, 1u) << f;
        // The sizes are unsigned: a shrinking count would wrap to a huge difference and fail here
        // too.
        EXPECT_LE(now - before, 2u) << f;
        before = now;
    }
    EXPECT_EQ(shards().size(), 45u);
}

TEST_F(Fxgen, RateFiveEmitsAtMostOneShardAFrameAboutOneInSixFrames) {
    // 5 a second is 1 in 6 frames, about 50 over 300 frames; the bounds of 30 and 70 leave room
    // for chance. The life of 400 again keeps every shard.
    generator(0, 0, 64, 512, 5, 400, 30);
    size_t before = 0;
    for (int f = 0; f < 300; ++f) {
        frames(1);
        EXPECT_LE(shards().size() - before, 1u) << f;
        before = shards().size();
    }
    EXPECT_GT(shards().size(), 30u);
    EXPECT_LT(shards().size(), 70u);
}

TEST_F(Fxgen, ShardsStartOnTheModelsSurfaceAndFlyOutAtTheLaunchSpeed) {
    Object* obj = generator(0, 0, 64, 512, 30, 100, 30);
    // Moved after the spawn, so the shard has to start from where the object is now, not from its
    // placement.
    obj->pos = SVector{1000, 2000, 300};
    frames(1);
    ASSERT_EQ(shards().size(), 1u);
    const FxParticle* p = shards()[0];
    // The box's half size is 80: a point of a face has one coordinate on the face's plane.
    const int dx = std::abs(p->position.x - 1000), dy = std::abs(p->position.y - 2000),
              dz = std::abs(p->position.z - 300);
    EXPECT_LE(std::max({dx, dy, dz}), 80);
    EXPECT_GE(std::max({dx, dy, dz}), 78);
    // The face's normal scaled to 64 by the length estimate, which reads a lone axis short (30/32):
    // along a single axis, a little over 64.
    const int vx = std::abs(p->velocity.x), vy = std::abs(p->velocity.y), vz = std::abs(p->velocity.z);
    EXPECT_GE(std::max({vx, vy, vz}), 64);
    EXPECT_LE(std::max({vx, vy, vz}), 80);
    // The sum equals the largest part only when the other two are 0, so the shard flies straight
    // out of one face.
    EXPECT_EQ(vx + vy + vz, std::max({vx, vy, vz}));
}

TEST_F(Fxgen, AWobblingShardsHeightFollowsTheCosineOfItsPhase) {
    generator(1, 0, 0, 1024, 30, 100, 100);
    frames(1);
    ASSERT_EQ(shards().size(), 1u);
    FxParticle* p = shards()[0];
    const int z0 = p->position.z;
    // Phases 1024, 2048, 3072, 0: cosines 0, -1, 0, 1 of the amplitude 100; no launch speed.
    std::vector<int> heights;
    for (int i = 0; i < 4; ++i) {
        // The shard is stepped directly, so no frame passes and no further shard is emitted.
        p->update(p, gFxSystem);
        heights.push_back(p->position.z - z0);
    }
    // Each step adds its cosine's share to the height reached so far: 0, then -100, then -100
    // again, then back up by 100 to 0.
    EXPECT_EQ(heights, (std::vector<int>{0, -100, -100, 0}));
}

struct GateCase {
    const char* name;
    uint8_t mode;
    bool withDeathSignal;
    bool emits;
};
class FxgenGate : public Fxgen, public ::testing::WithParamInterface<GateCase> {};

// Modes 2 and up run only while the placement carries a death signal.
TEST_P(FxgenGate, HigherModesNeedADeathSignal) {
    const GateCase& c = GetParam();
    gen = level().place(type("gen", "fxgen___", {}, 80), 0, 0, 0);
    type("windfx", "", {}, 10);
    // Only the mode and the death signal differ between cases. Rate 60 is two shards a frame, so
    // three frames are plenty to tell a running generator from a gated one.
    level().params(gen, ParamBlock().u8(c.mode).u8(0).i16(64).i16(512).i16(60).i16(100).i16(30).name("windfx"));
    if (c.withDeathSignal) level().deathSignal(gen, countingSignal(0));
    loadOrFail();
    spawn(gen);
    frames(3);
    EXPECT_EQ(!shards().empty(), c.emits);
}

INSTANTIATE_TEST_SUITE_P(Modes, FxgenGate,
                         ::testing::Values(GateCase{"PlainWithout", 0, false, true},
                                           GateCase{"WobblingWithout", 1, false, true},
                                           GateCase{"ModeTwoWithout", 2, false, false},
                                           GateCase{"ModeTwoWith", 2, true, true},
                                           GateCase{"ModeFiveWith", 5, true, true}),
                         CaseName());

TEST_F(Fxgen, WithoutItsEffectTypeItEmitsNothing) {
    gen = level().place(type("gen", "fxgen___", {}, 80), 0, 0, 0);
    // No type has this name, so the generator has nothing to emit, although rate 60 would give ten
    // shards in the five frames.
    level().params(gen, ParamBlock().u8(0).u8(0).i16(64).i16(512).i16(60).i16(100).i16(30).name("nothere"));
    loadOrFail();
    spawn(gen);
    frames(5);
    EXPECT_TRUE(shards().empty());
}

TEST_F(Fxgen, WithoutABlockItSpraysWindFiveTimesASecondWobbling) {
    gen = level().place(type("gen", "fxgen___", {}, 80), 0, 0, 0);
    type("windfx", "", {}, 10);
    loadOrFail();
    spawn(gen);
    frames(300);
    // Five a second over 300 frames is about 50 shards, but with a life of at most 30 frames only
    // the latest are still there.
    ASSERT_FALSE(shards().empty());
    EXPECT_EQ(shards()[0]->update, fxgenParticleUpdate);
    EXPECT_EQ(shards()[0]->life <= 30, true);
}

TEST_F(Fxgen, ALoopingSoundStartsAfterItsDelayAndRestartsWhenItEnds) {
    Object* obj = generator(0, kFxgenSoundLoop, 64, 512, 0, 30, 30);
    // The init marks the sound as set up in the flags byte of the parameter block itself.
    EXPECT_NE(ptr32<uint8_t>(obj->params, fxgenp::kBytes)[fxgenp::kFlags] & kFxgenSoundSet, 0);
    const FxgenData& s = scriptData<FxgenData>(obj);
    // Copied, not read through s later, because the counter runs down while the frames pass.
    const int32_t delay = s.delayCount;
    EXPECT_LE(delay, 7);
    // The sound starts on the frame after the count has reached 0, not on the one that brings it
    // there.
    frames(delay); // the delay counts down to 0
    EXPECT_TRUE(captured().sounds().empty());
    frames(1);
    ASSERT_EQ(captured().sounds().size(), 1u);
    const Sound first = captured().sounds()[0];
    EXPECT_EQ(first.id, kFxgenSound);
    EXPECT_EQ(first.volume, kFxgenVolume);
    EXPECT_EQ(first.range, kFxgenRange);
    EXPECT_GE(first.pitch, -350);
    // The pitch is -350 plus a varying part from 0 to 127.
    EXPECT_LT(first.pitch, -350 + 128);
    // The capture reports the sound as ended: the next frame plays it again.
    frames(1);
    EXPECT_EQ(captured().sounds().size(), 2u);
}

TEST_F(Fxgen, TheSoundFlagWithItsOffBitSetsUpNoSound) {
    Object* obj = generator(0, kFxgenSoundLoop | kFxgenSoundOff, 64, 512, 0, 30, 30);
    EXPECT_EQ(ptr32<uint8_t>(obj->params, fxgenp::kBytes)[fxgenp::kFlags] & kFxgenSoundSet, 0);
    frames(20);
    EXPECT_TRUE(captured().sounds().empty());
}

TEST_F(Fxgen, RemovalStopsAPlayingSound) {
    Object* obj = generator(0, kFxgenSoundLoop, 64, 512, 0, 30, 30);
    // Nine frames cover the longest delay of 7 and the starting frame after it.
    frames(9);
    ASSERT_FALSE(captured().sounds().empty());
    const uint32_t handle = scriptData<FxgenData>(obj).sound;
    ASSERT_NE(handle, 0u);
    // The fixture takes this handle for a sound still playing; by default it is reported as ended,
    // and the loop would simply play it again.
    busySound = handle;
    objectKill(obj);
    frames(1);
    EXPECT_EQ(captured().stoppedSounds(), (std::vector<uint32_t>{handle}));
}

} // namespace
