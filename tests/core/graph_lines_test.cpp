#include "core/analysis/graph_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "fixtures/tracks.hpp"

using velt::testing::track_of;

namespace {

using velt::Coordinate;
using velt::PathSpan;
using velt::Track;

cv::Vec3b bgr(int b, int g, int r) {
    return {static_cast<uchar>(b), static_cast<uchar>(g), static_cast<uchar>(r)};
}

const cv::Point a_centre{20, 20};
const cv::Point b_centre{80, 20};

// Into A, over to B below the centres' row, and back to A further down.
const Track there_and_back = track_of({{20, 20},
                                       {20, 20},  // 1: A
                                       {22, 20},  // 2: A
                                       {22, 60},
                                       {78, 60},
                                       {78, 20},  // 5: B
                                       {80, 20},  // 6: B
                                       {78, 100},
                                       {22, 100},
                                       {22, 20}});  // 9: A

}  // namespace

struct FindCase {
    std::string name;
    Track track;
    cv::Point a;
    cv::Point b;
    double radius;
    double coefficient;
    std::vector<PathSpan> paths;
};

class FindPaths : public testing::TestWithParam<FindCase> {};

TEST_P(FindPaths, RecordsTheStretchesBetweenTheRegions) {
    const auto& c = GetParam();
    const auto paths = velt::find_paths(c.track, c.a, c.b, c.radius, c.coefficient);
    ASSERT_EQ(paths.size(), c.paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i].first, c.paths[i].first) << "path " << i;
        EXPECT_EQ(paths[i].end, c.paths[i].end) << "path " << i;
    }
}

// The return leg measures 2 + 80.02 + 56 + 80 from the sample that entered
// B; the outward leg 2 + 40 + 56 + 40 from the sample that entered A; the
// centres are 60 apart.
INSTANTIATE_TEST_SUITE_P(
    GraphLines, FindPaths,
    testing::Values(
        FindCase{"both_directions", there_and_back, a_centre, b_centre, 10, 5.0, {{2, 5}, {6, 9}}},
        FindCase{"long_detour_left_out", there_and_back, a_centre, b_centre, 10, 3.0, {{2, 5}}},
        FindCase{"every_detour_too_long", there_and_back, a_centre, b_centre, 10, 2.0, {}},
        FindCase{"zero_radius", there_and_back, a_centre, b_centre, 0, 5.0, {}},
        FindCase{"zero_coefficient", there_and_back, a_centre, b_centre, 10, 0.0, {}},
        FindCase{"sample_zero_is_never_tested",
                 track_of({{20, 20}, {50, 50}, {80, 20}}),
                 a_centre,
                 b_centre,
                 10,
                 5.0,
                 {}},
        // 45,50 lies in both circles and counts for A; 68,50 only in B.
        FindCase{"overlap_counts_for_a",
                 track_of({{0, 0}, {45, 50}, {68, 50}}),
                 {40, 50},
                 {50, 50},
                 20,
                 5.0,
                 {{1, 2}}},
        FindCase{"overlap_then_a_is_no_change",
                 track_of({{0, 0}, {45, 50}, {30, 50}}),
                 {40, 50},
                 {50, 50},
                 20,
                 5.0,
                 {}},
        // The stay in B of one sample (3) cannot start the way back; the next
        // path starts at the first sample of the following stay in A.
        FindCase{"one_sample_stay_starts_nothing",
                 track_of({{0, 0}, {20, 20}, {22, 20}, {80, 20}, {50, 60}, {20, 20}, {80, 20}}),
                 a_centre,
                 b_centre,
                 10,
                 5.0,
                 {{2, 3}, {5, 6}}}),
    [](const auto& info) { return info.param.name; });

TEST(GraphLines, DrawsNumberedRampedPathsCirclesAndTheMeanLine) {
    cv::Mat picture(120, 120, CV_8UC3, cv::Scalar(60, 60, 60));
    auto result = velt::GraphLines(picture, there_and_back, 20, 20, 10.0, 5.0, 80, 20);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->matrix.data, picture.data);
    ASSERT_EQ(result->paths.size(), 2u);
    ASSERT_EQ(result->lengths.size(), 2u);
    EXPECT_DOUBLE_EQ(result->lengths[0], 96.0);
    EXPECT_NEAR(result->lengths[1], std::hypot(2.0, 80.0) + 56.0, 1e-9);

    // Path 1 leaves A going down in red; its second segment and the way back
    // along the bottom are a third of the way to blue.
    EXPECT_EQ(picture.at<cv::Vec3b>(35, 22), bgr(0, 0, 255));
    EXPECT_EQ(picture.at<cv::Vec3b>(60, 50), bgr(85, 0, 170));
    EXPECT_EQ(picture.at<cv::Vec3b>(100, 50), bgr(85, 0, 170));
    // The mean line runs halfway between them.
    EXPECT_EQ(picture.at<cv::Vec3b>(80, 50), bgr(255, 0, 0));
    EXPECT_EQ(picture.at<cv::Vec3b>(79, 50), bgr(60, 60, 60));
    // The circles pass through the points at the radius right of the centres.
    EXPECT_EQ(picture.at<cv::Vec3b>(20, 30), bgr(128, 0, 255));
    EXPECT_EQ(picture.at<cv::Vec3b>(20, 90), bgr(255, 0, 128));

    // Each label is white on black just above its path's first sample.
    for (cv::Point origin : {cv::Point(22, 20), cv::Point(80, 20)}) {
        const cv::Mat label = picture(cv::Rect(origin.x, origin.y - 16, 14, 16));
        cv::Mat white;
        cv::inRange(label, cv::Scalar::all(255), cv::Scalar::all(255), white);
        EXPECT_GT(cv::countNonZero(white), 0) << origin;
        cv::Mat black;
        cv::inRange(label, cv::Scalar::all(0), cv::Scalar::all(0), black);
        EXPECT_GT(cv::countNonZero(black), 0) << origin;
    }
}

TEST(GraphLines, WithoutPathsOnlyTheCirclesAreDrawn) {
    const cv::Mat plain(120, 120, CV_8UC3, cv::Scalar(60, 60, 60));
    cv::Mat picture = plain.clone();
    auto result = velt::GraphLines(picture, there_and_back, 20, 20, 10.0, 0.0, 80, 20);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result->paths.empty());
    EXPECT_TRUE(result->lengths.empty());

    cv::Mat changed;
    cv::compare(picture.reshape(1), plain.reshape(1), changed, cv::CMP_NE);
    // Only pixels on the two circles (distance 10 from a centre) changed.
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols * 3; ++x) {
            if (changed.at<uchar>(y, x) == 0) continue;
            const int px = x / 3;
            const double da = std::hypot(px - 20.0, y - 20.0);
            const double db = std::hypot(px - 80.0, y - 20.0);
            EXPECT_TRUE(std::abs(da - 10.0) < 1.5 || std::abs(db - 10.0) < 1.5) << px << "," << y;
        }
    }
    EXPECT_GT(cv::countNonZero(changed), 0);
}

TEST(GraphLines, RejectsPicturesItCannotDrawOn) {
    cv::Mat empty;
    EXPECT_FALSE(velt::GraphLines(empty, there_and_back, 20, 20, 10, 5, 80, 20).ok());
    cv::Mat grey(40, 40, CV_8UC1);
    EXPECT_FALSE(velt::GraphLines(grey, there_and_back, 20, 20, 10, 5, 80, 20).ok());
}

TEST(GraphLines, HugeOrNegativeRadiiDrawNoCircle) {
    const cv::Mat plain(60, 60, CV_8UC3, cv::Scalar(60, 60, 60));
    for (double radius : {-5.0, 1e12}) {
        cv::Mat picture = plain.clone();
        auto result = velt::GraphLines(picture, Track{}, 20, 20, radius, 5.0, 40, 20);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(cv::norm(picture, plain, cv::NORM_INF), 0) << radius;
    }
}

TEST(GraphLines, MeanPointsFollowTheAxisOnWhichTheCentresLieFurtherApart) {
    const Track horizontal = track_of({{10, 30}, {50, 30}});
    auto points = velt::mean_path_points({64, 64}, horizontal, {{0, 2}}, {10, 30}, {40, 30});
    ASSERT_EQ(points.size(), 30u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i], cv::Point(10 + static_cast<int>(i), 30)) << i;
    }

    // Two vertical paths at x 20 and x 31: rows 10 to 39 give the mean 25;
    // rows outside the paths' extent are skipped.
    const Track vertical = track_of({{20, 5}, {20, 30}, {31, 15}, {31, 50}});
    points = velt::mean_path_points({64, 64}, vertical, {{0, 2}, {2, 4}}, {30, 10}, {32, 40});
    std::vector<cv::Point> expected;
    for (int y = 10; y <= 14; ++y) expected.push_back({20, y});
    for (int y = 15; y <= 30; ++y) expected.push_back({25, y});
    for (int y = 31; y < 40; ++y) expected.push_back({31, y});
    EXPECT_EQ(points, expected);
}

TEST(GraphLines, PathDataListsMeanEachPathAndMedian) {
    EXPECT_EQ(velt::path_data_text({10.0, 30.0}, velt::Calibration{}),
              "Mean (pix): 20.000\nPath #1: 10.000pix\nPath #2: 30.000pix\nMedian (pix): 30.000");
    EXPECT_EQ(velt::path_data_text({30.0, 10.0, 20.0}, {0.5, "cm"}),
              "Mean (cm): 10.000\nPath #1: 15.000cm\nPath #2: 5.000cm\nPath #3: 10.000cm\n"
              "Median (cm): 10.000");
    EXPECT_EQ(velt::path_data_text({}, {0.5, "cm"}), "");
    EXPECT_STREQ(velt::path_data_title, "Path data");
}

TEST(GraphLines, CentreCrossesAreDrawnOnACopy) {
    const cv::Mat mat(60, 80, CV_8UC3, cv::Scalar(60, 60, 60));
    const cv::Mat marked = velt::mark_centres(mat, {30, 25}, {0, 0});
    EXPECT_EQ(cv::norm(mat, cv::Mat(60, 80, CV_8UC3, cv::Scalar(60, 60, 60)), cv::NORM_INF), 0);
    for (cv::Point p :
         {cv::Point(20, 25), cv::Point(40, 25), cv::Point(30, 15), cv::Point(30, 35)}) {
        EXPECT_EQ(marked.at<cv::Vec3b>(p), bgr(0, 0, 255)) << p;
    }
    // A centre not yet set sits at the corner.
    EXPECT_EQ(marked.at<cv::Vec3b>(0, 5), bgr(255, 0, 0));
    EXPECT_EQ(marked.at<cv::Vec3b>(5, 0), bgr(255, 0, 0));
    EXPECT_EQ(marked.at<cv::Vec3b>(25, 45), bgr(60, 60, 60));
}
