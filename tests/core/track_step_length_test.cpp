/*
 * Checks the distance between two samples and the length of a whole path, which is the sum of
 * those distances. Comparisons are exact, without tolerance, so a change of formula that moves
 * only the last bit of a result fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/track/step_length.hpp"

namespace {

velt::Coordinate at(int64_t x, int64_t y) {
    velt::Coordinate c;
    c.X = x;
    c.Y = y;
    return c;
}

struct StepCase {
    velt::Coordinate from;
    velt::Coordinate to;
    double expected;
};

class StepLength : public testing::TestWithParam<StepCase> {};

TEST_P(StepLength, IsTheRoundedSquareRootOfTheSummedSquares) {
    const StepCase& c = GetParam();
    // Exact equality: every stored figure depends on the last bit.
    EXPECT_EQ(velt::step_length(c.from, c.to), c.expected)
        << "(" << c.from.X << ", " << c.from.Y << ") to (" << c.to.X << ", " << c.to.Y << ")";
    EXPECT_EQ(velt::step_length(c.to, c.from), c.expected) << "the other way round";
}

// The pair built from this value lies 2^41 apart, and the square, 2^82, does not fit in 64-bit
// integers. The squaring therefore has to happen in floating point, where both 2^82 and its root
// are exact.
constexpr int64_t far = int64_t{1} << 40;

INSTANTIATE_TEST_SUITE_P(
    Pairs, StepLength,
    testing::Values(StepCase{at(0, 0), at(3, 4), 5.0}, StepCase{at(10, 20), at(7, 16), 5.0},
                    StepCase{at(5, 5), at(5, 5), 0.0},
                    // std::hypot gives 31.906112267087636 here, one unit in the
                    // last place above the correctly rounded root of 1018.
                    StepCase{at(0, 0), at(27, 17), std::sqrt(1018.0)},
                    StepCase{at(-far, 0), at(far, 0), 2.0 * static_cast<double>(far)}));

TEST(PathLength, AddsTheStepsBetweenConsecutiveSamples) {
    EXPECT_EQ(velt::path_length({}), 0.0);
    const std::vector<velt::Coordinate> one{at(8, 9)};
    EXPECT_EQ(velt::path_length(one), 0.0);
    // The repeated sample adds a step of 0, and the way back counts again: 5 + 0 + 5, not the
    // distance between the ends.
    const std::vector<velt::Coordinate> there_and_back{at(0, 0), at(3, 4), at(3, 4), at(0, 0)};
    EXPECT_EQ(velt::path_length(there_and_back), 10.0);
    const std::vector<velt::Coordinate> crooked{at(0, 0), at(27, 17), at(30, 21)};
    EXPECT_EQ(velt::path_length(crooked), std::sqrt(1018.0) + 5.0);
}

}  // namespace
