/*
 * Checks the two halves of the progress rule: counting what was found from the saved bit words,
 * and turning such counts into unlock bits. The tables pass counts straight to progressRankBits,
 * so a failure there does not depend on the counting. The last test fills the game state and runs
 * progressCounts alone.
 */
#include <gtest/gtest.h>

#include "game/core/gamestate.h"
#include "game/shell/progress.h"
#include "support/casenames.h"

namespace {

struct RankCase {
    const char* what;
    ProgressCounts counts;
    uint32_t goldBits;
    uint32_t bits;
};

class ProgressRankBits : public ::testing::TestWithParam<RankCase> {};

TEST_P(ProgressRankBits, GivesTheUnlockBitsOfTheCounts) {
    const RankCase& c = GetParam();
    EXPECT_EQ(progressRankBits(c.counts, c.goldBits), c.bits) << c.what;
}

// Silver opens one entry for every three: 5 gives entry 1, 6 entries 1 and 2, and 27 all nine, but
// 30 falls outside and gives none. Gold past 12 keeps the row of 12. In the last row the red,
// silver and gold counts and gold bit 27 each add their own bits.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgressRankBits,
    ::testing::Values(RankCase{"nothing found", {0, 0, 0}, 0, 0},
                      RankCase{"2 red: below the first threshold", {2, 0, 0}, 0, 0},
                      RankCase{"3 red", {3, 0, 0}, 0, 0x1000}, RankCase{"9 red", {9, 0, 0}, 0, 0x3000},
                      RankCase{"10 red: still the 9 row", {10, 0, 0}, 0, 0x3000},
                      RankCase{"33 red", {33, 0, 0}, 0, 0x14F000},
                      RankCase{"27 silver: entries 1 to 9", {0, 27, 0}, 0, 0x1FF},
                      RankCase{"30 silver: none at all", {0, 30, 0}, 0, 0},
                      RankCase{"5 silver: entry 1", {0, 5, 0}, 0, 0x1},
                      RankCase{"gold bits 26 and 28", {0, 0, 2}, (1u << 26) | (1u << 28), 0x10000 | 0x80000},
                      RankCase{"gold bit 29 alone adds nothing", {0, 0, 1}, 1u << 29, 0},
                      RankCase{"12 gold", {0, 0, 12}, 0xFFF, 0x200 | 0x400 | 0x800},
                      RankCase{"32 gold: past the table, as 12", {0, 0, 32}, 0, 0x200 | 0x400 | 0x800},
                      RankCase{"all together", {14, 6, 4}, 1u << 27, 0x43000 | 0x20000 | 0x200 | 0x1 | 0x2}),
                         [](const ::testing::TestParamInfo<RankCase>& i) { return identifierName(i.param.what); });

TEST(ProgressCounts, CountsSavedRedLevelsSilverAndGold) {
    // Clears the words this test does not set, which would otherwise add to the counts.
    gameStateReset();
    GameState* gs = gGameState;
    gs->redRemoteBits[0] = 0x7;   // 3
    gs->redRemoteBits[13] = 0x1;  // 1
    gs->redRemoteBits[18] = 0xFF; // a bonus level: not counted
    gs->redRemoteBits[25] = 0x3;  // 2
    // The top bit is set, so the count has to cover all 32 bits.
    gs->silverMask = 0x80000001;
    // Bits 0 to 8 and 26 to 29, so 9 + 4 = 13.
    gs->goldMask = 0x3C0001FF;
    ProgressCounts counts{};
    progressCounts(gs, &counts);
    EXPECT_EQ(counts.red, 6);
    EXPECT_EQ(counts.silver, 2);
    EXPECT_EQ(counts.gold, 13);
}

} // namespace
