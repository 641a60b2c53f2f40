// The charger and its sparkle, the bridge's segments and the jacks that extend them.
#include <gtest/gtest.h>

#include "scripts/circuit/circuit_fixture.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

// Drives chargers and bridges through contacts and single frames, then reads back their script
// data, their states and the captured sounds. The charger tests share one placed charger. The
// bridge tests build a group of two jacks followed by segments, where a contact on one jack sets
// the whole group moving. In both, types, placements and parameter blocks are set up before the
// level is loaded, objects are spawned after that, and contacts come last.
class Charger : public CircuitTest {
  protected:
    uint32_t charger = 0;
    void SetUp() override {
        CircuitTest::SetUp();
        // No chrganm is ever placed, so one that is found alive later was made by a contact with
        // the charger.
        type("chrganm", "chrganm_", {}, 10);
        charger = level().place(type("charger", "charger_", {}, 60), 0, 0, 0);
    }
};

TEST_F(Charger, GivesAnUnchargedHeroTheChargeASparkleAndAGlow) {
    // The block's first 16-bit value is the charge in frames, which is why the power timer must
    // read 250 and not the default.
    level().params(charger, ParamBlock().i16(250));
    loadWithHero(0, 0, 0);
    Object* c = spawn(charger);
    captured().clear();
    hit(c, kContactHit, 0);
    EXPECT_EQ(objectGetPowerTimer(hero), 250);
    EXPECT_EQ(liveNamed("chrganm_"), 1);
    EXPECT_EQ(scriptData<ChargerData>(c).glow, kChargeGlowPeriod);
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"music 0,2"}));
    // The glow grows the charger: 4096 + countdown x 6144 / period after one step of 2.
    frames(1);
    // The countdown starts at 20 and one step of 2 leaves 18. 18 x 6144 = 110592, and dividing by
    // 20 truncates to 5529, so the scale is 9625.
    EXPECT_EQ(c->scale.x, 4096 + 18 * 6144 / 20);
}

TEST_F(Charger, RenewsAChargeWithoutASecondSparkleOrGlow) {
    loadWithHero(0, 0, 0);
    Object* c = spawn(charger);
    // 40 frames left still count as charged. The contact sets the timer to the full charge and
    // does not add to it, so the 40 are not kept on top.
    charge(40);
    hit(c, kContactHit, 0);
    EXPECT_EQ(objectGetPowerTimer(hero), kChargeFrames);
    EXPECT_EQ(liveNamed("chrganm_"), 0);
    EXPECT_EQ(scriptData<ChargerData>(c).glow, 0);
}

TEST_F(Charger, TakesStepPeriodAndChargeFromItsTypeWithoutABlock) {
    // The three words are the glow step, the glow period and the charge, in that order. This
    // placement gets no parameter block, so the type's own values must come through.
    const uint32_t d = type("charger2", "charger_", {}, 60, words16({5, 40, 90}));
    const uint32_t p = level().place(d, 0, 0, 0);
    loadWithHero();
    Object* c = spawn(p);
    const ChargerData& data = scriptData<ChargerData>(c);
    EXPECT_EQ(data.glowStep, 5);
    EXPECT_EQ(data.glowPeriod, 40);
    EXPECT_EQ(data.charge, 90);
}

TEST_F(Charger, KeepsItsHumRunningAndStopsItAtRemoval) {
    loadWithHero();
    Object* c = spawn(charger);
    ASSERT_TRUE(c->flags & OBJ_CLEANUP_INIT);
    captured().clear();
    frames(1);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kChargerLoopSound);
    EXPECT_EQ(captured().sounds()[0].volume, kChargerVolume);
    EXPECT_EQ(captured().sounds()[0].range, kChargerRange);
    const uint32_t handle = scriptData<ChargerData>(c).sound;
    // With its handle marked busy the hum counts as playing, so the next frame must leave it
    // alone.
    busySound = handle;
    captured().clear();
    frames(1);
    EXPECT_TRUE(captured().sounds().empty()); // still playing: not started again
    // Removal goes through the init function again, this time with OBJ_IN_CLEANUP set. That call
    // must stop the very handle kept in the script data, and nothing else.
    c->flags |= OBJ_IN_CLEANUP;
    chargerInit(c, gs);
    EXPECT_EQ(captured().stoppedSounds(), std::vector<uint32_t>{handle});
}

TEST_F(Charger, SparkleBlinksFasterAsTheChargeRunsOut) {
    loadWithHero();
    Object* c = spawn(charger);
    hit(c, kContactHit, 0);
    std::vector<Object*> s = allNamed("chrganm_");
    ASSERT_EQ(s.size(), 1u);
    struct Case {
        int16_t left;
        uint32_t frame;
        bool hidden;
    };
    // The same frame number can give opposite results as the charge falls: frame 2 hides the
    // sparkle at 100 left but shows it at 60, and frame 1 does the reverse.
    for (const Case& k : {Case{200, 3, false}, Case{100, 2, true}, Case{100, 1, false}, Case{60, 1, true},
                          Case{60, 2, false}}) {
        charge(k.left);
        gs->frameCount = k.frame;
        // Called directly, so that the sparkle sees exactly the charge and frame number set above.
        chrganmProcess(s[0], gs);
        EXPECT_EQ((s[0]->flags & OBJ_HIDDEN) != 0, k.hidden) << k.left << " left, frame " << k.frame;
    }
}

class Bridge : public CircuitTest {
  protected:
    uint32_t jack = 0, jack2 = 0;
    std::vector<uint32_t> segments;
    // Groups the jacks first and then the segments, which stand 200 apart from x = 0. The second
    // jack is far off at 5000. A block, if given, goes to the first jack alone. Call it before the
    // level is loaded.
    void build(int32_t segmentCount, int16_t jackX = 0, const ParamBlock* jackBlock = nullptr) {
        // The single word is the duration, 100 frames, on which the retraction times in the tests
        // below rest.
        const uint32_t seg = type("ebridge", "ebridge_", {}, 40, words16({100}));
        const uint32_t j = type("ebrijac", "ebrijac_", {}, 40);
        jack = level().place(j, jackX, 0, 0);
        jack2 = level().place(j, 5000, 0, 0);
        std::vector<uint32_t> members{jack, jack2};
        for (int32_t i = 0; i < segmentCount; ++i)
            segments.push_back(level().place(seg, int16_t(200 * i), 0, 0));
        members.insert(members.end(), segments.begin(), segments.end());
        level().group(members);
        if (jackBlock != nullptr) level().params(jack, *jackBlock);
    }
    // The result keeps the group's order: entries 0 and 1 are the jacks, and the segments begin at
    // entry 2.
    std::vector<Object*> spawnAll() {
        std::vector<Object*> out{spawn(jack), spawn(jack2)};
        for (uint32_t s : segments)
            out.push_back(spawn(s));
        return out;
    }
};

TEST_F(Bridge, AJackTouchedByAnUnchargedHeroStaysUnplugged) {
    build(2);
    loadWithHero();
    std::vector<Object*> o = spawnAll();
    standOn(o[0]);
    EXPECT_EQ(scriptData<EbrijacData>(o[0]).plugged, 0);
    EXPECT_EQ(o[2]->state(), BRIDGE_RETRACTED);
    EXPECT_TRUE(captured().sounds().empty());
}

TEST_F(Bridge, SegmentsExtendEightFramesApartAndRetractTogether) {
    build(3);
    loadWithHero();
    std::vector<Object*> o = spawnAll();
    charge(1000);
    captured().clear();
    standOn(o[0]);
    // Every jack of the group is plugged; the plug sounds once.
    EXPECT_EQ(scriptData<EbrijacData>(o[0]).plugged, 1);
    EXPECT_EQ(scriptData<EbrijacData>(o[1]).plugged, 1);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kJackSound);
    EXPECT_EQ(o[2]->state(), BRIDGE_EXTENDING);
    EXPECT_FALSE(o[2]->flags & OBJ_HIDDEN);
    EXPECT_EQ(o[3]->state(), BRIDGE_WAITING);
    EXPECT_EQ(o[4]->state(), BRIDGE_WAITING);
    // 513 + 7 x 511 falls short of 4096: the eighth step reaches it. The second segment starts 8 frames
    // later; each stays out for the duration (100) less its delay.
    int firstExtended = -1, secondExtended = -1, retracting[3] = {-1, -1, -1};
    // The -1 marks keep only the first frame at which each state is seen. 140 frames reach well
    // past the retraction at frame 108.
    for (int f = 1; f <= 140; ++f) {
        frames(1);
        if (firstExtended < 0 && o[2]->state() == BRIDGE_EXTENDED) firstExtended = f;
        if (secondExtended < 0 && o[3]->state() == BRIDGE_EXTENDED) secondExtended = f;
        for (int k = 0; k < 3; ++k)
            if (retracting[k] < 0 && o[2 + k]->state() == BRIDGE_RETRACTING) retracting[k] = f;
    }
    EXPECT_EQ(firstExtended, 8);
    EXPECT_EQ(secondExtended, firstExtended + 8);
    // All three come out at 108: the first is out at 8 and stays 100, the second is out at 16 and
    // stays 92, the third is out at 24 and stays 84.
    EXPECT_EQ(retracting[0], 8 + 100);
    EXPECT_EQ(retracting[1], retracting[0]);
    EXPECT_EQ(retracting[2], retracting[0]);
    // The retraction unplugs the jacks.
    EXPECT_EQ(scriptData<EbrijacData>(o[0]).plugged, 0);
    frames(20);
    EXPECT_EQ(o[2]->state(), BRIDGE_RETRACTED);
    EXPECT_TRUE(o[2]->flags & OBJ_HIDDEN);
    EXPECT_EQ(o[2]->scale.y, kBridgeShort);
}

TEST_F(Bridge, APluggedJackIsSquashedToHalfHeight) {
    build(1);
    loadWithHero();
    std::vector<Object*> o = spawnAll();
    charge(1000);
    standOn(o[0]);
    // The squash shows after the jacks' next update. Both are checked although the hero touched
    // only the first.
    frames(1);
    EXPECT_EQ(o[0]->scale.z, 2048);
    EXPECT_EQ(o[1]->scale.z, 2048);
}

TEST_F(Bridge, ChoosingByDistanceDecidesAtTheFirstPlugAndKeepsIt) {
    // The jack stands 2000 from the first segment's start: the segments extend from their far ends.
    build(1, 2000);
    loadWithHero();
    std::vector<Object*> o = spawnAll();
    charge(1000);
    standOn(o[0]);
    // The mode now holds the direction that was chosen, so a later plug has no distance to
    // measure. A rot.z of 2048 is half a turn, with 4096 to the full circle.
    EXPECT_EQ(scriptData<EbrijacData>(o[0]).mode, 1);
    EXPECT_EQ(o[2]->rot.z, 2048);
    // Moved beside the segment, the jack keeps the direction it chose.
    o[0]->pos.x = 0;
    // The retraction starts at frame 108, and the remaining frames let it finish. The jack can
    // then be plugged a second time.
    frames(130);
    ASSERT_EQ(o[2]->state(), BRIDGE_RETRACTED);
    standOn(o[0]);
    EXPECT_EQ(scriptData<EbrijacData>(o[0]).mode, 1);
    EXPECT_EQ(o[2]->rot.z, 2048);
}

TEST_F(Bridge, AListGivesEachSegmentItsDirection) {
    // Mode 3: the 16-bit values from byte 2 on (the first is the mode word's high half).
    const ParamBlock block = ParamBlock().i16(3).i16(0).i16(1).i16(0);
    build(3, 0, &block);
    loadWithHero();
    std::vector<Object*> o = spawnAll();
    charge(1000);
    standOn(o[0]);
    // The list reads 0, 1, 0, and a 1 turns its segment by half a circle. The first entry shares
    // its bytes with the mode word, so it has to be 0 here for the mode to read as 3.
    EXPECT_EQ(o[2]->rot.z, 0);
    EXPECT_EQ(o[3]->rot.z, 2048);
    EXPECT_EQ(o[4]->rot.z, 0);
}

TEST_F(Bridge, TakesTheCameraAndGivesItBackWhenItRetracts) {
    build(1);
    loadWithHero();
    std::vector<Object*> o = spawnAll();
    charge(1000);
    standOn(o[0]);
    EXPECT_NE(gs->camera->target, 0u);
    EXPECT_EQ(gs->camera->smooth, uint32_t(kBridgeCameraSmooth));
    EXPECT_EQ(gs->camera->lock & 7u, 7u);
    // 110 frames pass the start of the retraction at 108, which is when the target and the lock
    // are cleared.
    frames(110);
    EXPECT_EQ(gs->camera->target, 0u);
    EXPECT_EQ(gs->camera->lock, 0u);
}

} // namespace
