/*
 * Checks that a one-byte range at address 0 is refused.
 */
#include <gtest/gtest.h>

#include "game/core/addr32.h"

TEST(Space32, GuardIsNeverNull) { EXPECT_FALSE(space32::contains(0, 1)); }
