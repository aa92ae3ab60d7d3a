/*
 * Checks a constant sum, so it passes wherever the test program builds and runs.
 */
#include <gtest/gtest.h>

TEST(Skeleton, Builds) { EXPECT_EQ(2, 1 + 1); }
