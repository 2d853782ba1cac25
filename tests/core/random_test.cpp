/*
 * Checks Random::index: draws stay in 1..m with the two ends about half as frequent as inner
 * values, equal seeds repeat, and m of 1 or 0 gives 1.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <map>

using kv::core::Random;

TEST(Random, EndValuesComeUpHalfAsOften) {
    Random rng(12345);
    const int m = 5;
    const int draws = 200000;
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i) {
        const int k = rng.index(m);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, m);
        ++counts[k];
    }
    // Inner values get 1/(m-1) of the draws, the two ends 1/(2(m-1)) each.
    const double inner = draws / double(m - 1);
    // For m = 5, the values 2 to 4 each expect 50,000 draws and the two ends 25,000, all within
    // 1,500.
    for (int k = 2; k < m; ++k) {
        EXPECT_NEAR(counts[k], inner, inner * 0.03) << k;
    }
    EXPECT_NEAR(counts[1], inner / 2, inner * 0.03);
    EXPECT_NEAR(counts[m], inner / 2, inner * 0.03);
}

TEST(Random, SeededGeneratorsRepeatAndSmallRangesGiveOne) {
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.index(10), b.index(10));
    }
    EXPECT_EQ(a.index(1), 1);
    EXPECT_EQ(a.index(0), 1);
}
