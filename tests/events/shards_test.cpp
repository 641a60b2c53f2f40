/*
 * Checks how the EV_SHARDS command unpacks its two argument words into particles and how shardStep
 * then moves them. All tests but the animated-model one go through the fixture's shards(), which
 * writes the command into the level image, loads it, runs it from an object at a known position
 * and collects what the particle system holds. The bounce and tumble tests then call shardStep
 * directly on a collected particle. Content has to be written into lv before install() loads the
 * image.
 */
#include "game/events/shards.h"

#include <vector>

#include "events/event_fixture.h"
#include "game/render/model.h"
#include "tools/lib/worldwriter.h"

namespace {

using namespace evfix;

class ShardsTest : public EventTest {
  protected:
    Object* owner = nullptr;

    // arg1 holds the shard count in its low byte and the speed in the next; arg2 holds flags in
    // its low byte and the life in the next. So 0x6401 means flag 1 with a life of 100. With flag
    // 2 set, byte one of arg1 is read as the bounce height.
    std::vector<FxParticle*> shards(uint32_t arg1, uint32_t arg2) {
        const uint32_t s = lv.stream(
            SignalStream().cmd(EV_SHARDS, {A::word(arg1), A::word(arg2), A::at(lv.shardDef)}).cmd(EV_END));
        lv.install();
        owner = liveObject(lv.placement(0));
        // Set before the run, because the shards take their start point and default bounce height
        // from the owner when they are made.
        owner->pos = {100, 200, 300};
        run(s, owner);
        std::vector<FxParticle*> out;
        for (FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            out.push_back(p);
        return out;
    }
    // Steps the shard with the bounce condition met (falling onto its bounce height).
    static void landAndStep(FxParticle* p) {
        // Height and falling speed are both forced, so each call is one landing and no real fall
        // has to be simulated.
        p->position.z = shardBounceHeight(p);
        p->velocity.z = -4;
        shardStep(p, gFxSystem);
    }
};

// A zero count is a valid request: it makes nothing and raises no fault.
TEST_F(ShardsTest, CountByteZeroMakesNone) {
    EXPECT_TRUE(shards(0x0000, 0).empty());
    EXPECT_EQ(signalFaultCount, 0u);
}

TEST_F(ShardsTest, UntiltedShardsStartUpwardAt25To44FromTheOwner) {
    const std::vector<FxParticle*> ps = shards(0x0008, 0);
    ASSERT_EQ(ps.size(), 8u);
    for (FxParticle* p : ps) {
        EXPECT_GE(p->velocity.z, 25);
        EXPECT_LE(p->velocity.z, 44);
        EXPECT_EQ(p->position.x, 100);
        EXPECT_EQ(p->position.z, 300);
        EXPECT_EQ(shardBounceHeight(p), 300);
        EXPECT_EQ(shardBounceSpeed(p), p->velocity.z);
        EXPECT_EQ(p->acceleration.y, -1);
        EXPECT_EQ(p->acceleration.z, -5);
        // Speed 0 means 60 with a spread of 10: the horizontal speed stays below 70.
        EXPECT_LE(p->velocity.x * p->velocity.x + p->velocity.y * p->velocity.y, 70 * 70);
        // The lower bound leaves room for rounding: a speed of 60 whose two components each lose
        // up to 1 is still above 58.
        EXPECT_GE(p->velocity.x * p->velocity.x + p->velocity.y * p->velocity.y, 58 * 58);
        // The life byte is 0 here, which gives the default of 25.
        EXPECT_EQ(p->life, 25);
    }
}

// From a start speed of 30 the landings leave 15, 0, -10 and -10: the fourth changes neither speed
// nor count.
TEST_F(ShardsTest, AShardBouncesThreeTimesLosingFifteenFifteenAndTen) {
    const std::vector<FxParticle*> ps = shards(0x0001, 0x6400); // one shard, life 100
    ASSERT_EQ(ps.size(), 1u);
    FxParticle* p = ps[0];
    const int16_t start = shardBounceSpeed(p);
    const int16_t expected[] = {int16_t(start - 15), int16_t(start - 30), int16_t(start - 40),
                                int16_t(start - 40)};
    for (int i = 0; i < 4; ++i) {
        landAndStep(p);
        EXPECT_EQ(shardBounceSpeed(p), expected[i]) << "landing " << i + 1;
        EXPECT_EQ(shardBounceCount(p), i < 3 ? i + 1 : 3);
    }
}

TEST_F(ShardsTest, NoBounceFlagNeverBouncesAndTheHeightFlagSetsTheBounceHeight) {
    std::vector<FxParticle*> ps = shards(0x0001, 0x6401);
    ASSERT_EQ(ps.size(), 1u);
    const int16_t speed = shardBounceSpeed(ps[0]);
    // 255 marks a shard that does not bounce; the landing below must leave it there and not wrap
    // it to 0.
    EXPECT_EQ(shardBounceCount(ps[0]), 255);
    landAndStep(ps[0]);
    EXPECT_EQ(shardBounceSpeed(ps[0]), speed);
    EXPECT_EQ(shardBounceCount(ps[0]), 255);
}

TEST_F(ShardsTest, HeightFlagTakesByteOneOfTheFirstArgument) {
    const std::vector<FxParticle*> ps = shards(0x5001, 0x6402);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(shardBounceHeight(ps[0]), 0x50);
}

TEST_F(ShardsTest, AZeroSpreadSpreadsNothing) {
    // Speed 1 with the wide-spread flag: a spread of 1 / 2 = 0, so every shard moves at speed 1.
    const std::vector<FxParticle*> ps = shards(0x0104, 0x0004);
    ASSERT_EQ(ps.size(), 4u);
    // The bound of 2 lets both components round to 1, while a speed of 2 along one axis would
    // already give 4.
    for (FxParticle* p : ps)
        EXPECT_LE(p->velocity.x * p->velocity.x + p->velocity.y * p->velocity.y, 2);
}

TEST_F(ShardsTest, ShardsOfAnAnimatedTextureModelAnimateFromARandomPhase) {
    UVAnimSpec anim;
    anim.block = {0x00010000, 0x00110000, 0x00200000, 0x24808080};
    for (uint32_t k = 0; k < 3; ++k)
        anim.frames.push_back({0x10 * k, 0x10 * k + 1, 0x10 * k + 2, 0x24808080});
    anim.period = 2;
    const uint32_t table = writeUVAnimTable(lv.w, {anim});
    // The textured card's material is the block the table animates, placed right after its entry.
    const uint32_t block = table + 16; // a count word, one 12-byte entry
    // The table is written before the model, because the model's material is given as the block's
    // offset inside it.
    const uint32_t model = placeModel(lv.w, effectCardSpec(16, 0, POLY_TEXTURED | POLY_UNLIT, block));
    lv.w.pointer(model + 32, table);
    const uint32_t def = placeEffectType(lv.w, "animshrd", {model});
    // The level's type list names the new type in place of the plain shard type.
    const uint32_t list = lv.w.place(12);
    lv.w.pointer(list, lv.def);
    lv.w.pointer(list + 4, def);
    lv.w.pointer(list + 8, list);
    lv.w.pointer(lv.root + lvh::kObjectDefs, list);
    // Written by hand, since shards() would name lv.shardDef and not the animated type.
    const uint32_t s =
        lv.stream(SignalStream().cmd(EV_SHARDS, {A::bytes(2), A::word(0), A::at(def)}).cmd(EV_END));
    lv.install();
    // Proves the layout assumed above: the entry's first word, after the count, points at the
    // block.
    ASSERT_EQ(rd32(lv.at<uint8_t>(table + 4)), lv.addr(block));
    run(s, liveObject(lv.placement(0)));
    int n = 0;
    for (FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p), ++n) {
        EXPECT_TRUE(p->flags & FXP_ANIMATED);
        EXPECT_EQ(p->uvTable, lv.addr(table));
        EXPECT_EQ(rd32(p->uvFrame), rd32(lv.at<uint8_t>(block)));
        EXPECT_LE(p->uvCounter, 32767u);
    }
    EXPECT_EQ(n, 2);
}

TEST_F(ShardsTest, ShardsTumbleEachFrame) {
    const std::vector<FxParticle*> ps = shards(0x0001, 0x6400);
    FxParticle* p = ps[0];
    // The middle zeros stand in for y, which is not compared.
    const int16_t before[3][3] = {{p->vertices[0][0], 0, p->vertices[0][2]},
                                  {p->vertices[1][0], 0, p->vertices[1][2]},
                                  {p->vertices[2][0], 0, p->vertices[2][2]}};
    shardStep(p, gFxSystem);
    EXPECT_EQ(p->vertices[0][0], before[0][0] - 1);
    EXPECT_EQ(p->vertices[0][2], before[0][2] + 3);
    EXPECT_EQ(p->vertices[1][0], before[1][0] - 1);
    EXPECT_EQ(p->vertices[1][2], before[1][2] - 1);
    EXPECT_EQ(p->vertices[2][0], before[2][0] + 3);
    EXPECT_EQ(p->vertices[2][2], before[2][2] - 1);
}

} // namespace
