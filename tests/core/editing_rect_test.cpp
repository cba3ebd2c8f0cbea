/*
 * Checks selecting, removing and drawing track points with a dragged rectangle. contains() decides
 * which points are selected, whichever corner the drag began at. remove_in_rectangle() keeps the
 * number of records and moves the selected ones to an earlier position, which the cases describe
 * as a list of source frames. Drawing is compared pixel by pixel with a picture made by plain
 * OpenCV calls, both for draw_selection() and for redraw_selection(), which updates one picture in
 * place and needs the area returned by its previous call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "core/editing/rect_selection.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::frames_of;

namespace {

using velt::Coordinate;
using velt::SelectionRectangle;
using velt::Track;

// A record whose every field tells where it came from.
Coordinate record(int64_t x, int64_t y, int64_t frame) {
    Coordinate c;
    c.X = x;
    c.Y = y;
    c.Frame_N = frame;
    c.Frame_Time = "00:00:" + std::to_string(frame);
    c.Is_Valid = frame % 2 == 1;
    c.Dx = x - 1;
    c.Dy = y + 1;
    // In the row of twelve, where neighbours lie 10 apart, these values of 0.25 to 3.0 cannot be
    // mistaken for a recomputed step.
    c.Delta = 0.25 * static_cast<double>(frame);
    return c;
}

Track walk(const std::vector<cv::Point>& points) {
    Track track;
    for (size_t i = 0; i < points.size(); ++i) {
        // Frames count from 1, so frame f sits at index f - 1; the expected source lists rely on
        // this.
        track.push_back(record(points[i].x, points[i].y, static_cast<int64_t>(i) + 1));
    }
    return track;
}

std::vector<int64_t> selected_frames(const Track& track, const SelectionRectangle& rect) {
    std::vector<int64_t> frames;
    for (const Coordinate& c : track) {
        if (rect.contains(c.X, c.Y)) frames.push_back(c.Frame_N);
    }
    return frames;
}

struct ContainsCase {
    std::string name;
    SelectionRectangle rect;
    std::vector<int64_t> frames;  // selected from `probe_track`
};

// Points on and around the rectangle from (10, 20) to (30, 40).
const Track probe_track = walk({{10, 20},
                                {30, 40},
                                {20, 30},
                                {9, 30},
                                {31, 30},
                                {20, 19},
                                {20, 41},
                                {10, 40},
                                {30, 20},
                                {0, 0}});

class SelectionCases : public testing::TestWithParam<ContainsCase> {};

TEST_P(SelectionCases, SelectsThePointsWithinTheBounds) {
    EXPECT_EQ(selected_frames(probe_track, GetParam().rect), GetParam().frames);
}

// Frames 1, 2, 8 and 9 are the corners and 3 the middle, while 4 to 7 lie one pixel outside a
// side. The column at x = 10 takes frames 1 and 8, and a rectangle left at all zeros still selects
// the point at (0, 0).
INSTANTIATE_TEST_SUITE_P(
    RectSelection, SelectionCases,
    testing::Values(
        // Whichever corner the drag starts from, the same points, bounds included.
        ContainsCase{"top_left_to_bottom_right", {10, 20, 30, 40}, {1, 2, 3, 8, 9}},
        ContainsCase{"bottom_right_to_top_left", {30, 40, 10, 20}, {1, 2, 3, 8, 9}},
        ContainsCase{"top_right_to_bottom_left", {30, 20, 10, 40}, {1, 2, 3, 8, 9}},
        ContainsCase{"bottom_left_to_top_right", {10, 40, 30, 20}, {1, 2, 3, 8, 9}},
        // A click without movement: the points exactly on that pixel.
        ContainsCase{"zero_size_on_a_point", {20, 30, 20, 30}, {3}},
        ContainsCase{"zero_size_beside_a_point", {21, 30, 21, 30}, {}},
        ContainsCase{"zero_width_column", {10, 0, 10, 100}, {1, 8}},
        ContainsCase{"untouched_start", {0, 0, 0, 0}, {10}}),
    [](const auto& info) { return info.param.name; });

TEST(RectSelection, AreaCoversTheBorderWhicheverWayItWasDragged) {
    // Both borders belong to the area: 30 - 10 + 1 = 21 pixels each way, and a click covers one
    // pixel.
    EXPECT_EQ((SelectionRectangle{30, 40, 10, 20}.area()), cv::Rect(10, 20, 21, 21));
    EXPECT_EQ((SelectionRectangle{5, 6, 5, 6}.area()), cv::Rect(5, 6, 1, 1));
}

struct RemoveCase {
    std::string name;
    Track track;
    SelectionRectangle rect;
    // For each position of the result, the frame whose position it takes.
    std::vector<int64_t> sources;
};

class RemoveCases : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveCases, InsidePointsTakeTheLastPositionOutside) {
    const RemoveCase& c = GetParam();
    const Track result = velt::remove_in_rectangle(c.track, c.rect);
    ASSERT_EQ(result.size(), c.track.size());
    for (size_t i = 0; i < result.size(); ++i) {
        // Every field of its own, the position of its source; a moved
        // position, and the one after it, step from the position before.
        const Coordinate& source = c.track[static_cast<size_t>(c.sources[i] - 1)];
        Coordinate expected = c.track[i];
        expected.X = source.X;
        expected.Y = source.Y;
        const bool moved = c.sources[i] != static_cast<int64_t>(i) + 1;
        // A record that stays put still gets a new Delta if the one before it moved. In the corner
        // case frame 13 at x = 113 now follows the position of frame 9 at x = 109, so its Delta
        // becomes 4 instead of 3.25.
        const bool after_moved = i > 0 && c.sources[i - 1] != static_cast<int64_t>(i);
        if (moved || after_moved) {
            expected.Delta = 0.0;
            if (i > 0) {
                // Where the previous record stands after the move, not where it was.
                const Coordinate& before = c.track[static_cast<size_t>(c.sources[i - 1] - 1)];
                expected.Delta = std::hypot(static_cast<double>(source.X - before.X),
                                            static_cast<double>(source.Y - before.Y));
            }
        }
        EXPECT_EQ(result[i].X, expected.X) << "position " << i + 1;
        EXPECT_EQ(result[i].Y, expected.Y) << "position " << i + 1;
        EXPECT_DOUBLE_EQ(result[i].Delta, expected.Delta) << "position " << i + 1;
        // Delta was compared above with a tolerance. Taking it over lets the full comparison show
        // that frame, time, validity, Dx and Dy stayed as they were.
        expected.Delta = result[i].Delta;
        EXPECT_EQ(result[i], expected) << "position " << i + 1;
    }
}

// Twelve points along y 100, x 0, 10, ... 110.
Track row_of_twelve() {
    std::vector<cv::Point> points;
    // Frame f stands at x = 10 * (f - 1), so a rectangle from x 0 to 25 holds frames 1 to 3.
    for (int i = 0; i < 12; ++i) points.push_back({10 * i, 100});
    return walk(points);
}

// Frames 10 to 12 in a corner of their own, frame 9 and the others outside it.
Track visit_to_corner() {
    std::vector<cv::Point> points;
    for (int i = 1; i <= 15; ++i) points.push_back({100 + i, 100});
    points[9] = {5, 5};
    points[10] = {7, 6};
    points[11] = {6, 8};
    return walk(points);
}

// In the corner case frames 10 to 12 lie inside and take the position of frame 9. A track that
// begins inside has no earlier position outside, so its first record stays and the next ones
// gather there until the track leaves: frames 1 to 3 at x = 0, then frame 4 at its own x = 30.
INSTANTIATE_TEST_SUITE_P(
    RectSelection, RemoveCases,
    testing::Values(RemoveCase{"frames_10_to_12_after_an_outside_frame_9",
                               visit_to_corner(),
                               {0, 0, 20, 20},
                               {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 13, 14, 15}},
                    RemoveCase{"nothing_inside_keeps_every_record",
                               row_of_twelve(),
                               {0, 0, 5, 5},
                               {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                    RemoveCase{"a_track_that_starts_inside_keeps_its_first_position",
                               row_of_twelve(),
                               {0, 90, 25, 110},
                               {1, 1, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                    RemoveCase{"two_visits_each_take_their_own_last_outside",
                               row_of_twelve(),
                               {30, 100, 40, 100},
                               {1, 2, 3, 3, 3, 6, 7, 8, 9, 10, 11, 12}},
                    RemoveCase{"a_track_wholly_inside_repeats_its_first_record",
                               row_of_twelve(),
                               {0, 0, 200, 200},
                               {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}),
    [](const auto& info) { return info.param.name; });

// A block of a multi-animal file skips the frames its animal was not found
// in: a moved point keeps its own frame number and time.
TEST(RectSelection, RemoveKeepsEachRecordsOwnFrame) {
    Track track = walk({{50, 50}, {1, 1}, {2, 2}});
    track[0].Frame_N = 7;
    track[1].Frame_N = 8;
    track[2].Frame_N = 20;
    const Track result = velt::remove_in_rectangle(track, {0, 0, 5, 5});
    EXPECT_EQ(frames_of(result), (std::vector<int64_t>{7, 8, 20}));
    EXPECT_EQ(result[2].X, 50);
    EXPECT_EQ(result[2].Frame_Time, track[2].Frame_Time);
    // Both moved records share (50, 50) with the first, so there is no step between them.
    EXPECT_EQ(result[2].Delta, 0.0);
    EXPECT_TRUE(velt::remove_in_rectangle({}, {0, 0, 5, 5}).empty());
}

// The drawing as OpenCV's own calls make it, one point after the other.
cv::Mat drawn_by_opencv(const cv::Mat& grey, const SelectionRectangle& rect, const Track& track) {
    cv::Mat picture;
    cv::cvtColor(grey, picture, cv::COLOR_GRAY2BGRA);
    cv::rectangle(picture, {std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2)},
                  {std::max(rect.x1, rect.x2), std::max(rect.y1, rect.y2)},
                  cv::Scalar(0, 0, 255, 255), 1);
    // Points are painted in track order, so where marks overlap a later one covers an earlier one.
    for (const Coordinate& c : track) {
        if (!rect.contains(c.X, c.Y)) continue;
        const cv::Point at(static_cast<int>(c.X), static_cast<int>(c.Y));
        // The wider black stroke goes first and the white one on top. Start and end angle are both
        // 0, and which pixels that paints is left to OpenCV.
        cv::ellipse(picture, at, {4, 4}, 0, 0, 0, cv::Scalar(0, 0, 0, 255), 2);
        cv::ellipse(picture, at, {2, 2}, 0, 0, 0, cv::Scalar(255, 255, 255, 255), 1);
    }
    return picture;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    // cv::norm raises an error for arrays of different size or type, so those are compared first.
    // A largest difference of 0 means equal pixels.
    return a.size == b.size && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// A grey gradient with a dense random walk over it, crowded points and the
// picture's edges included.
struct Scene {
    cv::Mat grey;
    Track track;
};

Scene scene() {
    Scene s;
    s.grey.create(60, 80, CV_8UC1);
    for (int y = 0; y < s.grey.rows; ++y) {
        for (int x = 0; x < s.grey.cols; ++x) s.grey.at<uchar>(y, x) = static_cast<uchar>(x + y);
    }
    std::mt19937 random(7);
    std::vector<cv::Point> points;
    for (int i = 0; i < 400; ++i) {
        // Braces fix the order of the two draws, x before y, so the seed gives the same points
        // with every compiler.
        points.push_back({static_cast<int>(random() % 80), static_cast<int>(random() % 60)});
    }
    // Marks on the edge can reach past the picture, so clipping is covered whatever the random
    // points are.
    for (cv::Point edge : {cv::Point(0, 0), cv::Point(79, 59), cv::Point(0, 30), cv::Point(79, 1)})
        points.push_back(edge);
    s.track = walk(points);
    return s;
}

// The order matters for the redraw test: going from the whole picture to the single pixel (5, 50)
// leaves almost everything to be restored.
const std::vector<SelectionRectangle> drags = {{10, 10, 40, 30}, {40, 30, 10, 10}, {0, 0, 79, 59},
                                               {5, 50, 5, 50},   {70, 0, 79, 10},  {0, 0, 3, 3},
                                               {20, 5, 60, 55},  {60, 55, 61, 56}};

TEST(RectSelection, DrawingMatchesOpenCVsRectangleAndEllipses) {
    const Scene s = scene();
    for (const SelectionRectangle& rect : drags) {
        const cv::Mat drawn = velt::draw_selection(s.grey, rect, s.track);
        EXPECT_TRUE(same(drawn, drawn_by_opencv(s.grey, rect, s.track)))
            << rect.x1 << "," << rect.y1 << " to " << rect.x2 << "," << rect.y2;
    }
}

TEST(RectSelection, RedrawingInPlaceGivesTheWholeDrawingAtEveryStep) {
    const Scene s = scene();
    cv::Mat base;
    cv::cvtColor(s.grey, base, cv::COLOR_GRAY2BGRA);
    // Assigning a cv::Mat shares its pixels, so without clone() the drawing would spoil base,
    // which has to stay free of marks.
    cv::Mat picture = base.clone();
    // Empty at first, since nothing has been drawn yet. After that each call gets the area
    // returned by the one before; without it old marks could stay behind.
    cv::Rect stale;
    for (const SelectionRectangle& rect : drags) {
        stale =
            velt::redraw_selection(picture, base, stale, rect, s.track, cv::Scalar(0, 0, 255, 255));
        EXPECT_TRUE(same(picture, drawn_by_opencv(s.grey, rect, s.track)))
            << rect.x1 << "," << rect.y1 << " to " << rect.x2 << "," << rect.y2;
        // Cutting the area to the picture must change nothing, so it never reaches outside.
        EXPECT_EQ(stale, stale & cv::Rect(0, 0, base.cols, base.rows));
    }
}

TEST(RectSelection, WithoutPointsOnlyTheRectanglesBorderIsRed) {
    const Scene s = scene();
    const cv::Mat drawn = velt::draw_selection(s.grey, {14, 13, 10, 10}, {});
    int changed = 0;
    for (int y = 0; y < drawn.rows; ++y) {
        for (int x = 0; x < drawn.cols; ++x) {
            // The drag spans columns 10 to 14 and rows 10 to 13, so the border is 14 pixels and
            // the remaining ones must keep their grey.
            const bool border = (x == 10 || x == 14) && y >= 10 && y <= 13;
            const bool edge = (y == 10 || y == 13) && x >= 10 && x <= 14;
            const uchar g = s.grey.at<uchar>(y, x);
            const cv::Vec4b expected =
                border || edge ? cv::Vec4b(0, 0, 255, 255) : cv::Vec4b(g, g, g, 255);
            if (drawn.at<cv::Vec4b>(y, x) != expected) ++changed;
        }
    }
    EXPECT_EQ(changed, 0);
}

}  // namespace
