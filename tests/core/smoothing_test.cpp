/*
 * Checks two ways of smoothing an animal's track and the path length used to judge them. Step
 * smoothing moves the position after a given length of path, while distance smoothing moves it
 * only when the animal leaves a radius, and treats long stays as rests. Both hold a position by
 * repeating an earlier record under new frame numbers, so the tests compare positions and frame
 * numbers separately. Most tracks run along x, which makes distances easy to add up.
 */
#include "core/editing/smoothing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/tracks.hpp"

using velt::testing::frames_of;

namespace {

using velt::Coordinate;
using velt::Track;

Coordinate at(int64_t x, int64_t y, int64_t frame) {
    Coordinate c;
    c.X = x;
    c.Y = y;
    c.Frame_N = frame;
    // Time and Delta differ from frame to frame, so a repeated record shows which one it was
    // copied from. Multiples of 1.25 are exact in a double and can be compared with ==.
    c.Frame_Time = "t" + std::to_string(frame);
    c.Is_Valid = true;
    c.Dx = x;
    c.Dy = y;
    c.Delta = 1.25 * static_cast<double>(frame);
    return c;
}

// One record per frame at the given x positions, y 7, frames from 1.
Track walk(const std::vector<int64_t>& xs) {
    Track track;
    for (size_t i = 0; i < xs.size(); ++i)
        track.push_back(at(xs[i], 7, static_cast<int64_t>(i) + 1));
    return track;
}

std::vector<int64_t> xs_of(const Track& track) {
    std::vector<int64_t> xs;
    for (const auto& c : track) xs.push_back(c.X);
    return xs;
}

std::vector<int64_t> one_to(int64_t n) {
    std::vector<int64_t> frames;
    for (int64_t f = 1; f <= n; ++f) frames.push_back(f);
    return frames;
}

const std::vector<int64_t> four_pixel_walk{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44};

}  // namespace

TEST(StepSmoothing, FourPixelWalkWithStepTen) {
    Track track = walk(four_pixel_walk);
    track[0].Frame_N = 9;  // the first record keeps its own number
    const Track out = velt::smoothen2(track, 10.0);
    // The position moves at the first record where the path so far is strictly longer than the
    // next multiple of the step. For 10, 20, 30 and 40 those records are at 12, 24, 32 and 44. The
    // record at exactly 20 does not move it.
    EXPECT_EQ(xs_of(out), (std::vector<int64_t>{0, 0, 0, 12, 12, 12, 24, 24, 32, 32, 32, 44}));
    std::vector<int64_t> frames = one_to(12);
    // Later records are numbered by their place from 1, whatever the first one carries.
    frames[0] = 9;
    EXPECT_EQ(frames_of(out), frames);
    // A held position repeats the moved-to record's other fields.
    EXPECT_EQ(out[4].Frame_Time, track[3].Frame_Time);
    EXPECT_EQ(out[4].Delta, track[3].Delta);
}

TEST(StepSmoothing, StepLongerThanThePathKeepsTheFirstPosition) {
    // The whole path is 44 pixels, less than one step, so no move takes place.
    const Track out = velt::smoothen2(walk(four_pixel_walk), 100.0);
    EXPECT_EQ(xs_of(out), std::vector<int64_t>(12, 0));
    EXPECT_EQ(frames_of(out), one_to(12));
    EXPECT_TRUE(velt::smoothen2({}, 10.0).empty());
}

TEST(StepSmoothing, CoordLengthSumsEuclideanStepsAndAppliesTheCoefficient) {
    // The steps measure 5, 0 and 5, from two 3-4-5 triangles around a pause. One record or none
    // has no step and gives 0.
    const Track track{at(0, 0, 1), at(3, 4, 2), at(3, 4, 3), at(6, 8, 4)};
    EXPECT_DOUBLE_EQ(velt::get_coord_length(track), 10.0);
    EXPECT_DOUBLE_EQ(velt::get_coord_length(track, 0.5), 5.0);
    EXPECT_DOUBLE_EQ(velt::get_coord_length(track, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(velt::get_coord_length({at(3, 4, 1)}), 0.0);
    EXPECT_DOUBLE_EQ(velt::get_coord_length({}), 0.0);
}

TEST(StepSmoothing, SmoothingTestReportsFiveGrowingSteps) {
    // The walk smoothed with steps 10, 20, 30, 40 and 50 ends at x 44, 44, 32,
    // 44 and 0; lengths are halved by the coefficient.
    const auto test = velt::run_smoothing_test(walk(four_pixel_walk), 10.0, 0.5, "cm");
    // The first of the six values is the unsmoothed length, 44 x 0.5 = 22, and the other five
    // follow the growing steps. Halves are exact in a double, so direct comparison works.
    EXPECT_EQ(test.lengths, (std::vector<double>{22, 22, 22, 16, 22, 0}));
    EXPECT_EQ(test.text, "22.000; 22.000; 22.000; 16.000; 22.000; 0.000");
    EXPECT_EQ(test.title, "Smoothening start=10.000; step=10.000; units=cm");

    // Without a coefficient the lengths stay in pixels, as if it were 1.
    const auto fractional = velt::run_smoothing_test(walk(four_pixel_walk), 2.5, std::nullopt, "");
    EXPECT_EQ(fractional.lengths.size(), 6u);
    EXPECT_EQ(fractional.title, "Smoothening start=2.500; step=2.500; units=");
    EXPECT_EQ(fractional.text.substr(0, 8), "44.000; ");

    const auto empty = velt::run_smoothing_test({}, 1.0, std::nullopt, "mm");
    EXPECT_EQ(empty.text, "0.000; 0.000; 0.000; 0.000; 0.000; 0.000");
}

// One x position for the third and fourth record, and the positions expected after smoothing with
// radius 5. A step of exactly 5 is still inside the radius, while 6 is outside.
struct RadiusCase {
    int64_t second_x;
    std::vector<int64_t> xs;
};

class DistanceSmoothingRadius : public testing::TestWithParam<RadiusCase> {};

TEST_P(DistanceSmoothingRadius, OnlyAStepBeyondTheRadiusMovesTheAnchor) {
    // Time 0 makes every frame without a move a resting frame.
    const auto& c = GetParam();
    auto out = velt::smoothen(walk({0, 0, c.second_x, c.second_x}), 5, 0.0, 10.0);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(xs_of(*out), c.xs);
    EXPECT_EQ(frames_of(*out), one_to(4));
}

INSTANTIATE_TEST_SUITE_P(DistanceSmoothing, DistanceSmoothingRadius,
                         testing::Values(RadiusCase{5, {0, 0, 0, 0}}, RadiusCase{6, {0, 0, 6, 6}}));

TEST(DistanceSmoothing, TrackStayingWithinTheRadiusTakesTheFirstPositionEverywhere) {
    // 10 records over 10 s with a 2.5 s limit: rest after 2 records.
    Track track = walk({20, 22, 19, 21, 23, 20, 18, 22, 21, 20});
    for (size_t i = 0; i < track.size(); ++i) track[i].Y = 7 + static_cast<int64_t>(i % 3);
    auto out = velt::smoothen(track, 4, 2.5, 10.0);
    ASSERT_TRUE(out.ok()) << out.error();
    ASSERT_EQ(out->size(), track.size());
    for (size_t i = 0; i < out->size(); ++i) {
        Coordinate expected = track[0];
        // Everything but the frame number comes from the first record, including its time and
        // Delta.
        expected.Frame_N = static_cast<int64_t>(i) + 1;
        EXPECT_EQ((*out)[i], expected) << "index " << i;
    }
}

TEST(DistanceSmoothing, MovesAreKeptAndRestsHoldTheLastPosition) {
    // Moves of 10 pixels with R 5; then a rest longer than the limit of 2
    // records (5 s of 20 s over 10 records).
    const Track track = walk({0, 10, 20, 30, 31, 30, 29, 30, 31, 45});
    auto out = velt::smoothen(track, 5, 5.0, 20.0);
    ASSERT_TRUE(out.ok()) << out.error();
    // Frame 1 lies before the first move, so it takes the position reached at frame 2. The values
    // 29 to 31 stay within 5 of 30 and are held there, and 45 is far enough away to count as a
    // move again.
    EXPECT_EQ(xs_of(*out), (std::vector<int64_t>{10, 10, 20, 30, 30, 30, 30, 30, 30, 45}));
    EXPECT_EQ(frames_of(*out), one_to(10));
    EXPECT_EQ((*out)[2], track[2]);
    EXPECT_EQ((*out)[9], track[9]);
}

TEST(DistanceSmoothing, FramesAfterTheLastMoveStayAtItsPosition) {
    // The animal moves at frame 3 and then sits still for less than the limit.
    const Track track = walk({0, 0, 20, 20, 20, 21});
    auto out = velt::smoothen(track, 5, 3.0, 6.0);
    ASSERT_TRUE(out.ok()) << out.error();
    // The two frames before the move take its position as well, and the final 21 is within the
    // radius of 20.
    EXPECT_EQ(xs_of(*out), std::vector<int64_t>(6, 20));
    EXPECT_EQ(frames_of(*out), one_to(6));
}

TEST(DistanceSmoothing, TracksWithNothingRecordedComeBackUnchanged) {
    const Track still = walk({5, 6, 5, 4});
    // The limit of 100 s is ten times the duration, so no rest is reached, and no step leaves the
    // radius. With neither a move nor a rest to build from, the input is returned with its small
    // shifts intact.
    auto out = velt::smoothen(still, 3, 100.0, 10.0);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, still);

    const Track single{at(40, 41, 3)};
    auto one = velt::smoothen(single, 0, -1.0, 10.0);
    ASSERT_TRUE(one.ok()) << one.error();
    EXPECT_EQ(*one, single);

    auto empty = velt::smoothen({}, 3, 1.0, 10.0);
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty->empty());
}

TEST(DistanceSmoothing, WithoutDurationNothingIsSmoothed) {
    const Track track = walk({0, 10, 20});
    // The time limit is turned into a number of records by means of the duration, which works only
    // for a finite value above 0. The caller gets an error that names the duration, not an
    // unsmoothed track.
    for (double duration : {0.0, -4.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()}) {
        auto out = velt::smoothen(track, 5, 1.0, duration);
        ASSERT_FALSE(out.ok()) << "duration " << duration;
        EXPECT_NE(out.error().find("duration"), std::string::npos) << out.error();
    }
}

TEST(DistanceSmoothing, DamagedFrameNumbersAreReportedNotFilled) {
    Track track = walk({0, 50, 100});
    // Filling the gap up to this frame would take about a million million records, so an error
    // must come first. The 64-bit type is needed because shifting a 32-bit int by 40 is undefined.
    track[1].Frame_N = int64_t{1} << 40;
    auto out = velt::smoothen(track, 5, 0.0, 10.0);
    EXPECT_FALSE(out.ok());
}
