/*
 * Checks the random generator against known first values and against a second copy of its rule,
 * run side by side from one seed.
 */
#include "platform/sys/crt.h"

#include <gtest/gtest.h>

namespace {

// The generator's rule, written out independently of the implementation.
int next(uint32_t& state) {
    state = uint32_t(uint64_t(state) * 214013u + 2531011u);
    // From seed 1 the state becomes 214013 + 2531011 = 2745024, and its upper half gives 41.
    return int(state >> 16) & 0x7FFF;
}

} // namespace

TEST(CrtRand, FirstValuesAfterSeedOne) {
    crt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(crt::rand(), e);
}

TEST(CrtRand, FirstValuesAfterSeedTwenty) {
    crt::srand(20);
    const int expected[] = {103, 26079, 18073, 24951, 18538};
    for (int e : expected) EXPECT_EQ(crt::rand(), e);
}

TEST(CrtRand, FollowsTheLinearCongruentialRuleAndStaysIn15Bits) {
    crt::srand(0xDEADBEEF);
    uint32_t state = 0xDEADBEEF;
    for (int i = 0; i < 10000; ++i) {
        const int v = crt::rand();
        EXPECT_EQ(v, next(state));
        ASSERT_GE(v, 0);
        ASSERT_LE(v, crt::kRandMax);
    }
    // Compares the state bits that no returned value shows.
    EXPECT_EQ(crt::randState(), state);
}
