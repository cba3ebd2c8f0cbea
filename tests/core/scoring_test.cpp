/*
 * Checks the search for the strongest difference between a frame and a reference, and the variant
 * that returns several peaks. Small pictures with known bright pixels give results that can be
 * worked out by hand, and random pictures are compared with the same steps built from OpenCV
 * calls. Both functions also fill a difference picture owned by the caller, which the tests
 * inspect because the multi-peak search leaves its blanked squares in it.
 */
#include "core/tracking/scoring.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/geometry/polygon.hpp"

namespace {

// A grey picture of `size`, 0 except for the given bright pixels.
struct Spot {
    cv::Point at;
    int value;
};
// Paints the spots on a background of the given base level. A spot's value replaces the base and
// is not added to it, and it must lie in 0 to 255 to survive the cast to a byte.
cv::Mat spots(cv::Size size, const std::vector<Spot>& bright, int base = 0) {
    cv::Mat m(size, CV_8UC1, cv::Scalar(base));
    for (const Spot& s : bright) m.at<uchar>(s.at) = static_cast<uchar>(s.value);
    return m;
}

// An empty matrix means that no mask is applied, which differs from a mask full of zeros.
const cv::Mat no_mask;

}  // namespace

TEST(Algo5, IdenticalPicturesScoreZeroAtTheOrigin) {
    cv::Mat frame(48, 64, CV_8UC1);
    cv::randu(frame, 0, 256);
    cv::Mat difference;
    // The difference is 0 everywhere, so the whole picture ties for the maximum and the first
    // pixel is reported. A score of 0 is therefore what tells the caller that nothing was found,
    // not the position.
    const auto point = velt::algo5(frame, frame.clone(), no_mask, difference);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
    EXPECT_EQ(point.score, 0.0);
    EXPECT_EQ(cv::countNonZero(difference), 0);
}

TEST(Algo5, FirstMaximumInRowMajorOrderWins) {
    struct Case {
        std::vector<Spot> bright;
        cv::Point expected;
    };
    const Case cases[] = {
        {{{{5, 9}, 80}, {{3, 10}, 80}}, {5, 9}},    // smaller row first
        {{{{7, 4}, 80}, {{2, 4}, 80}}, {2, 4}},     // then smaller column
        {{{{30, 2}, 79}, {{1, 30}, 80}}, {1, 30}},  // a larger value beats an earlier one
    };
    // The reference is 20 everywhere; the frame is 20 plus the spots, so the
    // difference is the spots' height above it.
    const cv::Mat reference(40, 50, CV_8UC1, cv::Scalar(20));
    for (const Case& c : cases) {
        std::vector<Spot> raised = c.bright;
        // Spot values replace the background, so the reference level of 20 is added here to keep
        // the difference equal to the listed height: 80 becomes 100, and 100 - 20 is 80 again.
        for (Spot& s : raised) s.value += 20;
        cv::Mat difference;
        const auto point = velt::algo5(spots({50, 40}, raised, 20), reference, no_mask, difference);
        EXPECT_EQ(cv::Point(point.x, point.y), c.expected);
        // With two spots per case this picks the larger height, for example 80 from the pair 79
        // and 80.
        EXPECT_EQ(point.score, c.bright.back().value >= c.bright.front().value
                                   ? c.bright.back().value
                                   : c.bright.front().value);
    }
}

TEST(Algo5, DifferenceIsAbsolute) {
    const cv::Mat reference(10, 10, CV_8UC1, cv::Scalar(200));
    // One spot is darker and one brighter than the reference: |10 - 200| is 190 and |230 - 200| is
    // 30. A subtraction that stopped at 0 would lose the dark spot and report (8, 1) instead.
    const cv::Mat frame = spots({10, 10}, {{{4, 6}, 10}, {{8, 1}, 230}}, 200);
    cv::Mat difference;
    const auto point = velt::algo5(frame, reference, no_mask, difference);
    EXPECT_EQ(cv::Point(point.x, point.y), cv::Point(4, 6));
    EXPECT_EQ(point.score, 190.0);
    // Matrix access takes the row first, so this reads the spot at x 8, y 1.
    EXPECT_EQ(difference.at<uchar>(1, 8), 30);
}

TEST(Algo5, MaskKeepsOnlyTheArena) {
    const cv::Mat reference(40, 50, CV_8UC1, cv::Scalar(0));
    // The brighter spot lies outside the arena polygon, so without the mask it would win with 250.
    // With it, the spot of 90 at (12, 12) is the peak and the outside pixel is 0 in the difference
    // too.
    const cv::Mat frame = spots({50, 40}, {{{45, 35}, 250}, {{12, 12}, 90}});
    const cv::Mat arena = velt::polygon_mask({50, 40}, {{{5, 5}, {30, 5}, {30, 30}, {5, 30}}});
    cv::Mat difference;
    const auto point = velt::algo5(frame, reference, arena, difference);
    EXPECT_EQ(cv::Point(point.x, point.y), cv::Point(12, 12));
    EXPECT_EQ(point.score, 90.0);
    EXPECT_EQ(difference.at<uchar>(35, 45), 0);

    // No polygons give a mask of the full size that lets nothing through, so the result is the
    // origin with score 0. Were it treated like the empty matrix, the outer spot of 250 would be
    // found.
    const cv::Mat nothing = velt::polygon_mask({50, 40}, {});
    const auto masked_out = velt::algo5(frame, reference, nothing, difference);
    EXPECT_EQ(cv::Point(masked_out.x, masked_out.y), cv::Point(0, 0));
    EXPECT_EQ(masked_out.score, 0.0);
}

TEST(Algo5, MaskOfAnotherSizeIsNeverApplied) {
    const cv::Mat frame = spots({50, 40}, {{{45, 35}, 250}});
    const cv::Mat reference(40, 50, CV_8UC1, cv::Scalar(0));
    cv::Mat difference;
    // The sizes are one column too narrow, one row too tall and far too small. The larger mask is
    // refused as well, although it would cover the whole frame.
    for (cv::Size size : {cv::Size(49, 40), cv::Size(50, 41), cv::Size(10, 10)}) {
        const cv::Mat mask(size, CV_8UC1, cv::Scalar(1));
        EXPECT_THROW(velt::algo5(frame, reference, mask, difference), cv::Exception)
            << size.width << " x " << size.height;
    }
    // The size is right here but there are three channels, and a mask must have one.
    const cv::Mat colour_mask(40, 50, CV_8UC3, cv::Scalar::all(1));
    EXPECT_THROW(velt::algo5(frame, reference, colour_mask, difference), cv::Exception);
}

TEST(Algo5, ColourFramesAreComparedInGrey) {
    cv::Mat reference(20, 30, CV_8UC3, cv::Scalar(100, 100, 100));
    cv::Mat frame = reference.clone();
    frame.at<cv::Vec3b>(7, 11) = cv::Vec3b(100, 100, 250);  // red only: grey difference 0.299 * 150
    frame.at<cv::Vec3b>(3, 3) = cv::Vec3b(160, 100, 100);   // blue only: 0.114 * 60
    cv::Mat difference;
    // The channels are ordered blue, green, red. The blue change comes first in row order but
    // gives only about 7 grey levels, against about 45 for the red one, so the red pixel must win
    // even though the two were raised by 60 and 150 in colour.
    const auto point = velt::algo5(frame, reference, no_mask, difference);
    EXPECT_EQ(difference.type(), CV_8UC1);
    EXPECT_EQ(cv::Point(point.x, point.y), cv::Point(11, 7));
    // Grey values are rounded to whole levels before the comparison, so the score can differ from
    // 44.85 by a fraction.
    EXPECT_NEAR(point.score, 0.299 * 150, 1.0);
}

TEST(Algo5, ReusesTheDifferenceOfThePreviousFrame) {
    const cv::Mat reference(48, 64, CV_8UC1, cv::Scalar(0));
    cv::Mat difference;
    velt::algo5(spots({64, 48}, {{{3, 3}, 9}}), reference, no_mask, difference);
    // The address is taken after the first call, because the matrix has no memory before it. An
    // equal address after the second call shows that a frame of the same size and type causes no
    // new allocation.
    const uchar* memory = difference.data;
    const auto point =
        velt::algo5(spots({64, 48}, {{{40, 30}, 60}}), reference, no_mask, difference);
    EXPECT_EQ(difference.data, memory);
    EXPECT_EQ(cv::Point(point.x, point.y), cv::Point(40, 30));
}

namespace {

// The difference OpenCV's own operations give: absolute difference, times
// the mask (saturated), first maximum in row-major order.
velt::ScorePoint opencv_peak(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                             cv::Mat& difference) {
    cv::absdiff(frame, reference, difference);
    // An empty mask skips the product, as in the function under test. Byte products saturate, so a
    // difference of 100 under a mask value of 3 gives 255, not 300.
    if (!mask.empty()) cv::multiply(difference, mask, difference);
    double top = 0.0;
    cv::Point where;
    cv::minMaxLoc(difference, nullptr, &top, nullptr, &where);
    return {where.x, where.y, top};
}

}  // namespace

TEST(Algo5, MatchesOpenCvOnRandomPicturesMasksAndTies) {
    cv::RNG rng(5);
    // Besides an ordinary picture there are a single row, a single column and widths of 15, 16 and
    // 33, so short rows and leftover pixels at a row's end are compared too.
    const cv::Size sizes[] = {{640, 480}, {33, 17}, {15, 1}, {1, 9}, {16, 2}};
    for (const cv::Size size : sizes) {
        for (int trial = 0; trial < 6; ++trial) {
            cv::Mat frame(size, CV_8UC1);
            cv::Mat reference(size, CV_8UC1);
            // Few levels make ties for the maximum common.
            const int levels = trial % 2 == 0 ? 256 : 4;
            rng.fill(frame, cv::RNG::UNIFORM, 0, levels);
            rng.fill(reference, cv::RNG::UNIFORM, 0, levels);
            cv::Mat mask;
            // Trials 0 and 1 run without a mask, 2 and 3 with zeros and ones, 4 and 5 with any
            // byte. Since the number of levels alternates with the trial, each kind of mask meets
            // both many levels and frequent ties.
            if (trial >= 2) {
                mask.create(size, CV_8UC1);
                // 0/1 arena masks, then any bytes, which saturate the product.
                rng.fill(mask, cv::RNG::UNIFORM, 0, trial >= 4 ? 256 : 2);
            }
            cv::Mat expected_difference;
            const velt::ScorePoint expected =
                opencv_peak(frame, reference, mask, expected_difference);
            cv::Mat difference;
            const velt::ScorePoint found = velt::algo5(frame, reference, mask, difference);
            EXPECT_EQ(cv::Point(found.x, found.y), cv::Point(expected.x, expected.y))
                << size << " trial " << trial;
            EXPECT_EQ(found.score, expected.score) << size << " trial " << trial;
            // This norm is the largest difference at a single pixel, so 0 means that the two
            // pictures agree everywhere.
            EXPECT_EQ(cv::norm(difference, expected_difference, cv::NORM_INF), 0.0)
                << size << " trial " << trial;
        }
    }
}

TEST(Algo5, DifferenceMayBeWrittenOverTheFrame) {
    const cv::Mat reference(30, 40, CV_8UC1, cv::Scalar(10));
    cv::Mat frame = spots({40, 30}, {{{25, 12}, 90}}, 10);
    // Input and output share one memory block, so a pixel has to be read before its difference is
    // stored. The background becomes 10 - 10 = 0 and the spot 90 - 10 = 80, leaving exactly one
    // pixel that is not zero.
    const auto point = velt::algo5(frame, reference, no_mask, frame);
    EXPECT_EQ(cv::Point(point.x, point.y), cv::Point(25, 12));
    EXPECT_EQ(point.score, 80.0);
    EXPECT_EQ(frame.at<uchar>(12, 25), 80);
    EXPECT_EQ(cv::countNonZero(frame), 1);
}

// The threshold is the fraction times the strongest difference, here 200, and a peak must lie
// strictly above it. Points come strongest first, and n limits how many are returned, so 0 gives
// none.
TEST(Algo5mul3, TakesPeaksAboveTheFractionOfTheStrongest) {
    const cv::Mat reference(60, 80, CV_8UC1, cv::Scalar(0));
    const cv::Mat frame = spots({80, 60}, {{{10, 10}, 150}, {{70, 50}, 200}, {{40, 30}, 90}});
    struct Case {
        int n;
        double fraction;
        std::vector<cv::Point> expected;
    };
    const Case cases[] = {
        {3, 0.5, {{70, 50}, {10, 10}}},            // 90 is not above 100
        {3, 0.4, {{70, 50}, {10, 10}, {40, 30}}},  // 90 is above 80
        {1, 0.4, {{70, 50}}},
        {0, 0.5, {}},
        {5, 0.75, {{70, 50}}},                     // 150 equals 0.75 x 200: not strictly above
        {5, 0.0, {{70, 50}, {10, 10}, {40, 30}}},  // blanked zeros never count
    };
    for (const Case& c : cases) {
        cv::Mat difference;
        // A size of 1 blanks 3 pixels to each side of a peak. The spots lie much farther apart, so
        // only the count and the threshold decide here.
        const auto peaks =
            velt::algo5mul3(frame, reference, no_mask, c.n, 1, c.fraction, difference);
        EXPECT_EQ(peaks, c.expected) << "n " << c.n << ", fraction " << c.fraction;
    }
}

TEST(Algo5mul3, IdenticalPicturesGiveNoPoints) {
    const cv::Mat frame(30, 40, CV_8UC1, cv::Scalar(33));
    cv::Mat difference;
    // The strongest difference is 0, and so is the threshold. Because 0 is not strictly above 0,
    // the search ends before it reports a point.
    EXPECT_TRUE(velt::algo5mul3(frame, frame.clone(), no_mask, 3, 2, 0.1, difference).empty());
}

TEST(Algo5mul3, NeighbourInsideTheBlankedSquareIsNotReported) {
    const cv::Mat reference(60, 80, CV_8UC1, cv::Scalar(0));
    // Half side 3 x 2 = 6: the spot 5 pixels to the right is blanked with the
    // first; one 7 pixels below is not.
    const cv::Mat frame = spots({80, 60}, {{{30, 20}, 200}, {{35, 20}, 180}, {{30, 27}, 170}});
    cv::Mat difference;
    // The threshold is 100, so 180 and 170 would both pass on brightness. The spot of 180 is
    // missing only because it lies in the square of the first peak.
    const auto peaks = velt::algo5mul3(frame, reference, no_mask, 3, 2, 0.5, difference);
    EXPECT_EQ(peaks, (std::vector<cv::Point>{{30, 20}, {30, 27}}));
    EXPECT_EQ(difference.at<uchar>(20, 35), 0);
}

TEST(Algo5mul3, BlankingEqualsMultiplyingByTheInvertedSquareMask) {
    cv::Mat frame(50, 60, CV_8UC1);
    // The noise stays below 100, so the four pixels of 250 are found first. The threshold of 0.2 x
    // 250 = 50 then still leaves noise bright enough to fill the six places.
    cv::randu(frame, 0, 100);
    // Bright peaks near the corners and edges, so the squares are clipped.
    for (cv::Point p : {cv::Point(1, 1), cv::Point(58, 48), cv::Point(30, 0), cv::Point(0, 25)})
        frame.at<uchar>(p) = 250;
    const cv::Mat reference(50, 60, CV_8UC1, cv::Scalar(0));
    for (int size : {0, 1, 3}) {
        cv::Mat difference;
        const auto peaks = velt::algo5mul3(frame, reference, no_mask, 6, size, 0.2, difference);
        ASSERT_EQ(peaks.size(), 6u) << "size " << size;
        cv::Mat expected = frame.clone();
        // A size of 0 gives a square of one pixel, the peak itself. With size 3 the half side is
        // 9, so the square around (1, 1) starts at -8 and must be cut at the picture's edge.
        const int h = 3 * size;
        for (cv::Point p : peaks) {
            const cv::Mat keep = velt::polygon_mask_inverted(
                expected.size(),
                {{{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}}});
            cv::multiply(expected, keep, expected);
        }
        EXPECT_EQ(cv::norm(difference, expected, cv::NORM_INF), 0.0) << "size " << size;
    }
}

TEST(Algo5mul3, PeaksAreTheFirstMaximaOfTheWholePictureAfterEachBlanking) {
    cv::RNG rng(11);
    for (int trial = 0; trial < 12; ++trial) {
        const cv::Size size(37 + trial * 13, 29 + trial * 7);
        cv::Mat frame(size, CV_8UC1);
        // Few levels: many pixels share the maximum.
        rng.fill(frame, cv::RNG::UNIFORM, 0, trial % 2 == 0 ? 6 : 256);
        const cv::Mat reference(size, CV_8UC1, cv::Scalar(0));
        const int blur = trial % 3;
        cv::Mat difference;
        const auto peaks = velt::algo5mul3(frame, reference, no_mask, 5, blur, 0.3, difference);

        cv::Mat expected_difference = frame.clone();
        std::vector<cv::Point> expected;
        double top = 0.0;
        cv::Point where;
        cv::minMaxLoc(expected_difference, nullptr, &top, nullptr, &where);
        // The threshold is fixed from the first maximum and not renewed after a blanking. A
        // renewed one would be below any positive maximum, and weak leftovers would count as
        // peaks.
        const double threshold = 0.3 * top;
        while (top > threshold && expected.size() < 5) {
            expected.push_back(where);
            const int h = 3 * blur;
            // The extra 1 counts the peak's own row and column: a blur of 2 gives a half side of 6
            // and a square 13 pixels wide. It is then intersected with the picture, because OpenCV
            // refuses a region that reaches outside.
            const cv::Rect square(where.x - h, where.y - h, 2 * h + 1, 2 * h + 1);
            expected_difference(square & cv::Rect(cv::Point(), size)).setTo(0);
            cv::minMaxLoc(expected_difference, nullptr, &top, nullptr, &where);
        }
        EXPECT_EQ(peaks, expected) << "trial " << trial;
    }
}

TEST(Algo5mul3, RespectsTheArenaMask) {
    const cv::Mat reference(60, 80, CV_8UC1, cv::Scalar(0));
    const cv::Mat frame = spots({80, 60}, {{{70, 50}, 250}, {{10, 10}, 150}, {{20, 30}, 140}});
    const cv::Mat arena = velt::polygon_mask({80, 60}, {{{0, 0}, {40, 0}, {40, 40}, {0, 40}}});
    cv::Mat difference;
    // The spot of 250 outside the arena is neither reported nor allowed to use up one of the three
    // places. The strongest one inside is 150, so the threshold is 75 and 140 passes.
    const auto peaks = velt::algo5mul3(frame, reference, arena, 3, 1, 0.5, difference);
    EXPECT_EQ(peaks, (std::vector<cv::Point>{{10, 10}, {20, 30}}));
}
