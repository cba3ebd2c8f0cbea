#include "core/tracking/assignment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <opencv2/core.hpp>
#include <vector>

namespace {

constexpr double forbidden = std::numeric_limits<double>::infinity();

cv::Mat costs(int rows, int cols, std::vector<double> values) {
    cv::Mat m(rows, cols, CV_64FC1);
    std::copy(values.begin(), values.end(), m.begin<double>());
    return m;
}

struct PairingCase {
    const char* name;
    int rows;
    int cols;
    std::vector<double> values;
    std::vector<int> expected;
};

class Pairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(Pairing, FindsTheCheapestAllowedPairing) {
    const PairingCase& c = GetParam();
    EXPECT_EQ(velt::cheapest_pairing(costs(c.rows, c.cols, c.values)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pairing,
    ::testing::Values(
        // The greedy choice (row 0 takes its cheapest, 1) costs 1 + 10; the
        // best pairing crosses over for 2 + 2.
        PairingCase{"greedy_loses", 2, 2, {2, 1, 10, 2}, {0, 1}},
        PairingCase{"three_by_three", 3, 3, {4, 1, 3, 2, 0, 5, 3, 2, 2}, {1, 0, 2}},
        PairingCase{"more_columns", 2, 3, {5, 1, 9, 1, 7, 9}, {1, 0}},
        PairingCase{"more_rows", 3, 1, {5, 2, 9}, {-1, 0, -1}},
        // A forbidden pair is never made, even when it is the only one.
        PairingCase{"forbidden_alone", 1, 1, {forbidden}, {-1}},
        // Row 1 may only take column 0: row 0 gives it up although it is
        // its cheaper one, since two pairs beat one.
        PairingCase{"more_pairs_first", 2, 2, {1, 50, 2, forbidden}, {1, 0}},
        PairingCase{"no_columns", 2, 0, {}, {-1, -1}},
        PairingCase{"negative_costs", 2, 2, {-5, -1, -1, -2}, {0, 1}}),
    [](const ::testing::TestParamInfo<PairingCase>& info) { return info.param.name; });

// Against every permutation on small random matrices.
TEST(PairingBrute, MatchesExhaustiveSearch) {
    cv::RNG rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + trial % 5;
        cv::Mat cost(n, n, CV_64FC1);
        rng.fill(cost, cv::RNG::UNIFORM, 0.0, 100.0);
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        double best = std::numeric_limits<double>::infinity();
        do {
            double total = 0.0;
            for (int r = 0; r < n; ++r) total += cost.at<double>(r, order[r]);
            best = std::min(best, total);
        } while (std::next_permutation(order.begin(), order.end()));
        const std::vector<int> paired = velt::cheapest_pairing(cost);
        double total = 0.0;
        for (int r = 0; r < n; ++r) {
            ASSERT_GE(paired[r], 0) << "trial " << trial;
            total += cost.at<double>(r, paired[r]);
        }
        EXPECT_NEAR(total, best, 1e-9) << "trial " << trial;
    }
}

}  // namespace
