// The leaf bush: five leaves on a first touch, then one every 1 to 16 frames while the touch moves, none
// while it stays; which contacts count; where the leaf type's name comes from.
#include "game/scripts/cartoon/leaf.h"

#include <gtest/gtest.h>

#include "game/render/fx.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Builds a bush with a leaf type, feeds it contacts and judges it by the leaves alive in the
// particle list. A contact counts for one frame only, so a lasting touch is made by calling
// standAt before every frames(1), and a frame without it is a release. Whether the hero's position
// changed between two touched frames decides if more leaves fall after the first five.
class LeafBush : public ScriptTest {
  protected:
    uint32_t bush = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
    // A bush, and a leaf type of that name (default "leaffx__").
    Object* build(const std::string& leafName = "leaffx", bool inBlock = false) {
        // The placement, the types and the parameter block all have to be set up before the level
        // is loaded, and only then can the bush be spawned.
        bush = level().place(type("bush", "leafgen_", {}, 200), 0, 0, 0);
        type(leafName, "", {}, 20);
        // Without the block the bush has only its default name to look for, so build("nothere")
        // leaves it with no leaf type at all.
        if (inBlock) level().params(bush, ParamBlock().name(leafName));
        loadOrFail();
        return spawn(bush);
    }
    // Gives the total alive now, not the number shed this frame, so tests compare it with an
    // earlier total or with the sum expected.
    int leaves() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            n += p->update == leafParticleUpdate ? 1 : 0;
        return n;
    }
    // The hero standing on the bush at (x, 0, 200) this frame.
    void standAt(Object* b, int16_t x) {
        heroAt(x, 0, 200);
        hit(b, kContactStoodOn, 0);
    }
};

TEST_F(LeafBush, StandingStillShedsFiveLeavesOnceThenNothing) {
    Object* b = build();
    standAt(b, 0);
    frames(1);
    EXPECT_EQ(leaves(), kLeafFirstTouch);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kLeafSound);
    for (int i = 0; i < 30; ++i) {
        standAt(b, 0);
        frames(1);
    }
    // Both totals still include the first touch, so equal numbers mean that the 30 further frames
    // added neither a leaf nor a sound.
    EXPECT_EQ(leaves(), kLeafFirstTouch);
    EXPECT_EQ(captured().sounds().size(), 1u);
}

TEST_F(LeafBush, WalkingAcrossItShedsALeafEveryOneTo16Frames) {
    Object* b = build();
    standAt(b, -150);
    frames(1);
    int since = 0, gaps = 0;
    int before = leaves();
    for (int i = 0; i < 150; ++i) {
        // Moves 2 units every frame, from -148 at i = 0 to 150 at i = 149, so no two touches share
        // a position.
        standAt(b, int16_t(-150 + 2 * (i + 1)));
        frames(1);
        ++since;
        if (leaves() > before) {
            EXPECT_EQ(leaves() - before, 1);
            EXPECT_LE(since, 17);
            since = 0;
            ++gaps;
        }
        before = leaves();
        // Checked on frames without a leaf too, so a bush that stops shedding fails at the 18th
        // frame instead of passing unnoticed.
        EXPECT_LE(since, 17);
    }
    // With at most 17 frames to a gap, 150 frames hold at least 150 / 17 = 8 whole gaps (8 * 17 =
    // 136).
    EXPECT_GE(gaps, 150 / 17);
}

TEST_F(LeafBush, LettingGoAndTouchingAgainShedsFiveAgain) {
    Object* b = build();
    standAt(b, 0);
    frames(1);
    frames(1); // nobody on it
    standAt(b, 0);
    frames(1);
    // The leaves of the first touch are still alive here, so the total is 5 + 5 = 10.
    EXPECT_EQ(leaves(), 2 * kLeafFirstTouch);
}

struct ContactCase {
    const char* name;
    int16_t kind;
    uint8_t cls; // the hero's touching part
    bool sheds;
};
// In the table, kinds 1 and 5 depend on the part: 7, 8 and 9 shed by sphere, 6 and 10 do not.
// Kinds 2 and 4 shed even with part 0, while kind 3 does not even with part 8.
class LeafBushContact : public LeafBush, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(LeafBushContact, ShedsForTheHerosAttackingPartsAFaceTouchAndStanding) {
    const ContactCase& c = GetParam();
    Object* b = build();
    heroAt(0, 300, 0);
    hit(b, c.kind, c.cls);
    frames(1);
    EXPECT_EQ(leaves() > 0, c.sheds);
}

INSTANTIATE_TEST_SUITE_P(Table, LeafBushContact,
                         ::testing::Values(ContactCase{"SphereOfPart7", 1, 7, true},
                                           ContactCase{"SphereOfPart8", 1, 8, true},
                                           ContactCase{"SphereOfPart9", 1, 9, true},
                                           ContactCase{"SphereOfPart6", 1, 6, false},
                                           ContactCase{"SphereOfPart10", 1, 10, false},
                                           ContactCase{"BoxOfPart8", 5, 8, true},
                                           ContactCase{"BoxOfPart2", 5, 2, false},
                                           ContactCase{"Face", 2, 0, true},
                                           ContactCase{"Standing", 4, 0, true},
                                           ContactCase{"Terrain", 3, 8, false}),
                         CaseName());

TEST_F(LeafBush, AnotherObjectsTouchShedsNothing) {
    Object* b = build();
    // The bush itself is passed as the toucher. The same kind and part shed leaves when the hero
    // is the one touching, so only the toucher's identity can make the difference.
    hit(b, kContactStoodOn, 0, b);
    frames(1);
    EXPECT_EQ(leaves(), 0);
}

TEST_F(LeafBush, TheBlocksLeafTypeNameWins) {
    // The only leaf type in this level is "oakleaf", so leaves can appear only if the name is read
    // from the block.
    Object* b = build("oakleaf", true);
    standAt(b, 0);
    frames(1);
    EXPECT_EQ(leaves(), kLeafFirstTouch);
}

TEST_F(LeafBush, WithoutItsLeafTypeItShedsNothing) {
    Object* b = build("nothere");
    standAt(b, 0);
    frames(1);
    EXPECT_EQ(leaves(), 0);
}

TEST_F(LeafBush, ALeafFallsTumblingWithGravityOfTwoOrOneInTurn) {
    Object* b = build();
    standAt(b, 0);
    frames(1);
    std::vector<int> gravity;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        gravity.push_back(p->acceleration.z);
    // The particles are not filtered here, so this also shows that the list holds nothing besides
    // the five leaves.
    ASSERT_EQ(gravity.size(), 5u);
    // Neighbours in the list must differ and each value must be -1 or -2, which leaves only strict
    // alternation, such as -2, -1, -2, -1, -2.
    for (size_t i = 1; i < gravity.size(); ++i)
        EXPECT_NE(gravity[i], gravity[i - 1]);
    for (int g : gravity)
        EXPECT_TRUE(g == -1 || g == -2) << g;
}

} // namespace
