/*
 * Draws filled discs as animals on a black difference picture and checks how find_regions and
 * region_centres divide them among the number of animals asked for. Discs that touch form one
 * region, which may have to hold several animals. Centres are matched by distance, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/tracking/regions.hpp"

using velt::Region;

namespace {

// Discs share one grey value, so where they overlap nothing marks the border between them.
cv::Mat picture_with(const std::vector<cv::Point>& discs, int radius = 6, int value = 120) {
    cv::Mat difference(120, 160, CV_8UC1, cv::Scalar(0));
    for (const cv::Point& p : discs)
        cv::circle(difference, p, radius, cv::Scalar(value), cv::FILLED);
    return difference;
}

double nearest(const std::vector<cv::Point>& points, cv::Point to) {
    // With no points at all the huge start value is returned, which fails the distance checks.
    double best = 1e9;
    for (const cv::Point& p : points) best = std::min(best, std::hypot(p.x - to.x, p.y - to.y));
    return best;
}

TEST(Regions, SeparateAnimalsGiveOneCentreEach) {
    const cv::Mat difference = picture_with({{30, 30}, {100, 80}, {130, 20}});
    const std::vector<cv::Point> centres = velt::region_centres(difference, 3, 0.0);
    ASSERT_EQ(centres.size(), 3u);
    for (const cv::Point p : {cv::Point(30, 30), cv::Point(100, 80), cv::Point(130, 20)})
        EXPECT_LE(nearest(centres, p), 1.0) << p;
}

TEST(Regions, TouchingPairAmongOthersIsSplitByItsArea) {
    // The first two centres are 12 apart with radius 6, so the discs meet at column 36 and form
    // one region of about twice the area of the others. Four animals over three regions then gives
    // 2, 1 and 1.
    const cv::Mat difference = picture_with({{30, 30}, {42, 30}, {100, 80}, {130, 20}});
    const std::vector<Region> regions = velt::find_regions(difference, 4, 0.0);
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].holds, 2);
    EXPECT_EQ(regions[1].holds, 1);
    EXPECT_EQ(regions[2].holds, 1);
    const std::vector<cv::Point> centres = velt::region_centres(difference, 4, 0.0);
    ASSERT_EQ(centres.size(), 4u);
    EXPECT_LE(nearest(centres, {30, 30}), 2.0);
    EXPECT_LE(nearest(centres, {42, 30}), 2.0);
}

TEST(Regions, LonePairIsSplitByItsShape) {
    // The centres are about 10.8 apart, less than two radii, so the discs overlap. No other region
    // is there to compare areas with.
    const cv::Mat difference = picture_with({{60, 60}, {69, 66}});
    const std::vector<cv::Point> centres = velt::region_centres(difference, 2, 0.0);
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_LE(nearest(centres, {60, 60}), 2.0);
    EXPECT_LE(nearest(centres, {69, 66}), 2.0);
}

TEST(Regions, LoneRoundAnimalIsNotSplit) {
    // Two animals are asked for, but one round disc still gives a single centre.
    const std::vector<cv::Point> centres = velt::region_centres(picture_with({{60, 60}}), 2, 0.0);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_EQ(centres[0], cv::Point(60, 60));
}

TEST(Regions, NoRegionWithoutADifferenceAndNoSpecks) {
    EXPECT_TRUE(velt::region_centres(picture_with({}), 2, 0.0).empty());
    cv::Mat difference = picture_with({{60, 60}});
    difference.at<uchar>(5, 5) = 120;  // a single noisy pixel
    EXPECT_EQ(velt::region_centres(difference, 2, 0.0).size(), 1u);
}

TEST(Regions, NoMoreSplitsThanAnimals) {
    // Three touching discs form one region beside a separate one. It is as large as three animals,
    // yet holds 2, the number asked for.
    const cv::Mat difference = picture_with({{30, 30}, {42, 30}, {54, 30}, {100, 80}});
    const std::vector<Region> regions = velt::find_regions(difference, 2, 0.0);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].holds, 2);
}

}  // namespace
