// The final boss's targeting barrage, its bombs and their blasts: eight throws from alternate hands on
// frames 60 to 270, the hero held for the first 45 frames, the overlay from frame 41, the flight that
// lands on frame 30 whatever the distance, the blast that grows to 612 units on its 25th frame and hurts
// the hero inside it, and the target lines that close and report it.
#include "game/scripts/final/qorbomb.h"

#include <gtest/gtest.h>

#include "game/core/maths.h"
#include "scripts/final/final_fixture.h"
#include "support/casenames.h"

namespace {

using namespace finalfix;

class Barrage : public FinalTest {
  protected:
    Object* boss = nullptr;
    QorzullRecord& r() { return qorzullRecord(); }
    void start() {
        const uint32_t v = villainAt(int16_t(kArenaX - 2500), kArenaY, 600, {});
        effectTypes();
        loadOrFail();
        heroAt(int16_t(kArenaX + 1500), kArenaY, 0);
        boss = spawn(v);
        ASSERT_NE(boss, nullptr);
        r().state = QOR_BARRAGE;
        r().entry = 1;
    }
};

TEST_F(Barrage, EightBombsFromAlternateHandsOnFramesSixtyToTwoHundredAndSeventy) {
    start();
    std::vector<int> throwFrames;
    std::vector<int> sides;
    std::vector<int32_t> heroModes;
    for (int t = 0; t < kBarrageFrames; ++t) {
        const uint32_t hand = qorzullHandToggle();
        frames(1);
        heroModes.push_back(playerMovementMode(hero));
        if (qorzullHandToggle() != hand) {
            throwFrames.push_back(t);
            // The newest bomb: which side of the boss's facing line it starts on.
            Object* newest = nullptr;
            for (Object* o = list->activeHead; o != nullptr; o = o->next)
                if (objectIsNamed(o, "qorbomb_") && (newest == nullptr || qorbombData(o).elapsed < qorbombData(newest).elapsed))
                    newest = o;
            ASSERT_NE(newest, nullptr);
            const SVector start = qorbombData(newest).start;
            const int32_t c = rcos(boss->rot.z), s = rsin(boss->rot.z);
            const int32_t along = (start.x - boss->pos.x) * c + (start.y - boss->pos.y) * s;
            sides.push_back(along > 0 ? 1 : -1);
            EXPECT_EQ(start.z, boss->pos.z + 512);
        }
    }
    EXPECT_EQ(throwFrames, (std::vector<int>{60, 90, 120, 150, 180, 210, 240, 270}));
    for (size_t i = 1; i < sides.size(); ++i)
        EXPECT_EQ(sides[i], -sides[i - 1]) << i;
    EXPECT_EQ(heroModes[0], PLAYER_MODE_HELD);
    EXPECT_EQ(heroModes[44], PLAYER_MODE_HELD);
    EXPECT_EQ(heroModes[45], PLAYER_MODE_NORMAL);
    // After the 300th frame the camera is back to its default mode and the boss hovers before a swoop.
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_DEFAULT);
    EXPECT_EQ(r().state, QOR_HOVER);
    EXPECT_EQ(r().nextState, QOR_SWOOP);
}

TEST_F(Barrage, TheOverlayIsDrawnOnlyAfterFrameForty) {
    start();
    frames(41); // ticks 0..40
    EXPECT_TRUE(captured().texts.empty());
    EXPECT_TRUE(captured().quads.empty());
    frames(1); // ticks 41
    EXPECT_FALSE(captured().texts.empty());
    ASSERT_EQ(captured().quads.size(), 1u);
    EXPECT_EQ(captured().quads[0].rgb, (std::array<uint8_t, 3>{0, 0, 0}));
    bool subject = false;
    for (const TextLine& l : captured().texts)
        subject = subject || (l.x == 412 && l.y == 58 && l.text == "Subject");
    EXPECT_TRUE(subject);
}

TEST_F(Barrage, WithoutGroundUnderTheAimTheBombFliesToThePreviousTarget) {
    start();
    r().bombTarget = SVector{100, 200, 300};
    hero->pos = SVector{kArenaX, int16_t(kArenaY + 2000), 30000}; // far above the floor: no ground below
    r().lastPlayerPos = hero->pos;
    qorzullPickBombTarget(boss, gs);
    EXPECT_EQ(xyz(r().bombTarget), (std::array<int, 3>{100, 200, 300}));
    hero->pos.z = 0;
    r().lastPlayerPos = hero->pos;
    qorzullPickBombTarget(boss, gs);
    EXPECT_EQ(xyz(r().bombTarget), (std::array<int, 3>{kArenaX, kArenaY + 2000, 0}));
}

TEST(TargetLines, CloseByAQuarterAtLeastTwoUnitsThenTheirTrails) {
    qorzullTargetLines(0, 0, true);
    std::vector<int32_t> results;
    int linesAt = -1, trailsAt = -1;
    for (int i = 0; i < 60 && trailsAt < 0; ++i) {
        const int32_t r = qorzullTargetLines(256, 192, false);
        if (i == 0) {
            EXPECT_EQ(qorzullLines().offset[0], -384); // -512 closed by a quarter
            EXPECT_EQ(qorzullLines().trail[0][7], -512);
        }
        if (r == 1 && linesAt < 0) linesAt = i;
        if (r == -1) trailsAt = i;
    }
    ASSERT_GE(linesAt, 0);
    EXPECT_EQ(trailsAt, linesAt + 8); // the oldest trail entry is the offset of eight calls before
}

TEST(HexStrings, AreUpperCaseFixedWidth) {
    char h8[9], h4[5];
    hexString8(h8, 0xABCD0123u);
    hexString4(h4, uint16_t(-2));
    EXPECT_STREQ(h8, "ABCD0123");
    EXPECT_STREQ(h4, "FFFE");
}

class FinalBomb : public FinalTest {
  protected:
    // A bomb thrown from a holder; with `heroAt` the real hero stands there first.
    Object* thrown(SVector from, SVector to, const SVector* heroAt = nullptr) {
        effectTypes();
        const uint32_t holder = level().place(type("holder", ""), from.x, from.y, from.z);
        EXPECT_TRUE(load());
        if (heroAt != nullptr) realHeroAt(heroAt->x, heroAt->y, heroAt->z);
        Object* h = spawn(holder);
        Object* b = objectSpawnChild(h, objectDefFind("qorbomb_"));
        b->pos = from;
        b->refPos = from;
        qorbombLaunch(b, to);
        return b;
    }
};

struct FlightCase {
    std::string name;
    SVector from, to;
};
class BombFlight : public FinalBomb, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(BombFlight, LandsOnItsThirtiethFrameWhateverTheDistance) {
    const FlightCase& c = GetParam();
    Object* b = thrown(c.from, c.to);
    frames(29);
    EXPECT_EQ(countNamed("qorxpl__"), 0);
    EXPECT_NEAR(b->pos.z, c.to.z, 1); // at the end height on frame 29
    const SVector lastPos = b->pos;
    frames(1);
    EXPECT_TRUE(b->flags & OBJ_KILLED || b->serial == 0);
    Object* blast = liveNamed("qorxpl__");
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(xyz(blast->pos), xyz(lastPos)); // the bomb does not move on its last frame
}

INSTANTIATE_TEST_SUITE_P(Table, BombFlight,
                         ::testing::Values(FlightCase{"Short", {11000, 9000, 1100}, {11200, 9100, 0}},
                                           FlightCase{"Long", {9000, 7000, 1100}, {13000, 12000, 0}},
                                           FlightCase{"Upward", {11000, 9000, 100}, {11500, 9000, 900}}),
                         CaseName());

// The blast's frame number is its texture frame; its radius is (256 + 157 n) x 600 / 4096.
TEST_F(FinalBomb, ItsBlastGrowsToSixHundredAndTwelveUnitsOnItsTwentyFifthAndLastFrame) {
    thrown({11000, 9000, 1000}, {11000, 9000, 0});
    int lastFrame = 0, firstRadius = 0, lastRadius = 0;
    for (int f = 0; f < 80; ++f) {
        frames(1);
        Object* blast = liveNamed("qorxpl__");
        if (blast == nullptr) {
            if (lastFrame > 0) break;
            continue;
        }
        lastFrame = blast->texFrame;
        lastRadius = (blast->scale.x * kQorBlastRadius) >> 12;
        if (lastFrame == 1) firstRadius = lastRadius;
    }
    EXPECT_EQ(firstRadius, 60);
    EXPECT_EQ(lastFrame, 24); // its 25th frame reaches 612, hurts, then removes it
    EXPECT_EQ(lastRadius, (int(256 + 24 * 157) * 600) >> 12);
}

struct BlastCase {
    std::string name;
    int frame; // the blast's frame
    bool hurts;
};
class BlastHurt : public FinalBomb, public ::testing::WithParamInterface<BlastCase> {};

// A hero 100 units from the blast's centre (128 above its base) is inside from the third frame (radius
// 106) and not on the second (83).
TEST_P(BlastHurt, HurtsTheHeroInsideItsRadius) {
    const SVector at{11000, 9000, 0};
    thrown({11000, 9000, 1000}, {11000, 9000, 0}, &at);
    Object* blast = objectSpawnChild(hero, objectDefFind("qorxpl__"));
    ASSERT_NE(blast, nullptr);
    blast->pos = SVector{11000, 9000, 0};
    heroAt(11100, 9000, 128);
    blast->scale.x = int16_t(256 + 157 * (GetParam().frame - 1));
    qorxplProcess(blast, gs);
    EXPECT_EQ(gs->hitPoints < 4, GetParam().hurts);
}

INSTANTIATE_TEST_SUITE_P(Table, BlastHurt,
                         ::testing::Values(BlastCase{"SecondFrameOutside", 2, false},
                                           BlastCase{"ThirdFrameInside", 3, true}),
                         CaseName());

TEST_F(FinalBomb, AModelWithoutPolygonsLeavesNoDebrisButItsBlast) {
    effectTypes();
    const uint32_t bare = level().place(type("holder", "", {}, 0), 11000, 9000, 1000);
    loadOrFail();
    Object* h = spawn(bare);
    Object* b = objectSpawnChild(h, objectDefFind("qorbomb_"));
    b->def = h->def; // a bomb with no model
    b->pos = h->pos;
    b->refPos = h->pos;
    qorbombLaunch(b, SVector{11000, 9000, 0});
    const int emitters = captured().emitters;
    frames(30);
    EXPECT_EQ(captured().emitters, emitters);
    EXPECT_NE(liveNamed("qorxpl__"), nullptr);
}

} // namespace
