/*
 * Checks the path from positions in a widget to shapes on a picture. map_position turns a position
 * into a pixel; picked vertices gather in a buffer, which Append closes into a polygon of the
 * series and undo can take away again. The drawing functions are expected to return a four-channel
 * picture with the shapes painted over the base. Two further uses of picked shapes follow: a
 * segment with a typed length gives a calibration coefficient, and a polygon gives an arena mask
 * of 0 and 1.
 */
#include "core/geometry/picked_geometry.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/geometry/calibration_input.hpp"
#include "core/geometry/position_mapping.hpp"
#include "core/vid/arena_mask.hpp"

namespace {

using velt::Polygon;

// A position in a widget of the given size and the pixel it must map to in the 400 x 300 picture.
struct MappingCase {
    std::string name;
    float x, y;
    float widget_width, widget_height;
    cv::Point pixel;
};

TEST(PositionMapping, StretchedPictureMapsByTheWidgetsCurrentSize) {
    // A 400 x 300 picture.
    const std::vector<MappingCase> cases = {
        {"top left corner", 0, 0, 200, 100, {0, 0}},
        {"middle", 50, 50, 200, 100, {100, 150}},
        {"just inside the bottom right", 199.9f, 99.9f, 200, 100, {399, 299}},
        {"fractions truncate", 0.4f, 0.2f, 200, 100, {0, 0}},
        {"exact pixel edges", 1.0f, 0.5f, 200, 100, {2, 1}},
        {"the same spot after a resize to the picture's size", 50, 50, 400, 300, {50, 50}},
        {"after a resize to twice the picture", 50, 50, 800, 600, {25, 25}},
        {"outside on the right and below", 250, 150, 200, 100, {500, 450}},
        {"left of and above the widget truncate toward zero", -0.5f, -1.5f, 200, 100, {-1, -4}},
        {"a widget of no size", 5, 5, 0, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        // Each axis is scaled by itself and cut toward zero: 50 / 200 * 400 = 100 and 50 / 100 *
        // 300 = 150. Above the widget, -1.5 / 100 * 300 = -4.5 gives -4, where rounding down would
        // give -5. Positions outside are not clamped to the picture, and a widget of no size gives
        // (0, 0) instead of a division by zero.
        EXPECT_EQ(velt::map_position(c.x, c.y, c.widget_width, c.widget_height, 400, 300), c.pixel)
            << c.name;
    }
    // 0.9 / 3 * 100 is 29.9999981 in single precision: pixel 29 (30 in double).
    EXPECT_EQ(velt::map_position(0.9f, 0.9f, 3, 3, 100, 100), cv::Point(29, 29));
}

TEST(PickedGeometry, UndoRemovesTheLastEntryOfAListThatHasOne) {
    velt::PickedPolygon polygon;
    EXPECT_FALSE(polygon.undo());
    polygon.points = {{1, 2}, {3, 4}};
    EXPECT_TRUE(polygon.undo());
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(polygon.points, (Polygon{{1, 2}}));

    velt::PolygonSeries series;
    EXPECT_FALSE(series.undo());
    series.buffer = {{1, 1}, {5, 1}, {1, 5}};
    series.Append();
    series.buffer = {{7, 7}};
    series.Append();
    EXPECT_EQ(series.points.size(), 2u);
    EXPECT_TRUE(series.buffer.empty());
    // The buffer is empty here, so undo takes the last closed polygon, the one with the single
    // vertex (7, 7), and leaves the first as it was.
    EXPECT_TRUE(series.undo());
    EXPECT_EQ(series.points, (std::vector<Polygon>{{{1, 1}, {5, 1}, {1, 5}}}));
}

TEST(PickedGeometry, AnEmptyBufferIsNoZone) {
    velt::PolygonSeries series;
    series.Append();
    EXPECT_TRUE(series.points.empty());
    series.buffer = {{2, 2}, {20, 2}, {2, 20}};
    series.Append();
    // The Append before this one emptied the buffer, so a repeated call finds nothing to close and
    // the series stays at one polygon.
    series.Append();
    EXPECT_EQ(series.points.size(), 1u);
    // Nothing numbered or drawn for it, and nothing fails.
    const cv::Mat drawn =
        velt::draw_polygon_series(cv::Mat(30, 30, CV_8UC1, cv::Scalar(0)), series);
    // The result has four channels even though the base is a one-channel grey picture.
    EXPECT_EQ(drawn.type(), CV_8UC4);
}

TEST(PickedGeometry, CentroidsTruncate) {
    struct Case {
        Polygon polygon;
        cv::Point centroid;
    };
    // The expected points are the mean of the vertices, cut toward zero: the square's 2.5 gives 2,
    // and -1.5 gives -1 rather than -2. A polygon with no vertices gives (0, 0) instead of a
    // division by zero.
    for (const Case& c : std::vector<Case>{
             {{{0, 0}, {3, 0}, {0, 3}}, {1, 1}},
             {{{10, 10}, {11, 10}}, {10, 10}},
             {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {2, 2}},
             {{{-3, -3}, {0, 0}}, {-1, -1}},
             {{}, {0, 0}},
         }) {
        EXPECT_EQ(velt::truncated_centroid(c.polygon), c.centroid);
    }
}

TEST(PickedGeometry, PolygonsFillOpaqueWhiteOverACopyOfTheBase) {
    const cv::Mat base(60, 80, CV_8UC3, cv::Scalar(10, 20, 30));
    // With fewer than two vertices there is nothing to draw, and the result is an empty Mat rather
    // than a copy of the base, so callers must check for it.
    EXPECT_TRUE(velt::draw_picked_polygon(base, {}).empty());
    EXPECT_TRUE(velt::draw_picked_polygon(base, {{5, 5}}).empty());

    // Two vertices already show, as a white line along y = 5; fifteen rows below it the base keeps
    // its colour and gains an alpha of 255.
    const cv::Mat line = velt::draw_picked_polygon(base, {{5, 5}, {40, 5}});
    ASSERT_EQ(line.type(), CV_8UC4);
    EXPECT_EQ(line.at<cv::Vec4b>(5, 20), cv::Vec4b(255, 255, 255, 255));
    EXPECT_EQ(line.at<cv::Vec4b>(20, 20), cv::Vec4b(10, 20, 30, 255));

    const cv::Mat triangle = velt::draw_picked_polygon(base, {{10, 10}, {70, 10}, {10, 50}});
    EXPECT_EQ(triangle.at<cv::Vec4b>(20, 20), cv::Vec4b(255, 255, 255, 255));
    EXPECT_EQ(triangle.at<cv::Vec4b>(55, 75), cv::Vec4b(10, 20, 30, 255));
    // The same pixel is white in the triangle's picture, so this shows that the base itself was
    // not painted on.
    EXPECT_EQ(base.at<cv::Vec3b>(20, 20), cv::Vec3b(10, 20, 30));
}

TEST(PickedGeometry, SeriesShowsTheBufferFromItsSecondVertexAndNumbersClosedPolygons) {
    const cv::Mat base(100, 100, CV_8UC1, cv::Scalar(50));
    velt::PolygonSeries series;
    series.buffer = {{60, 60}};
    const cv::Mat one_vertex = velt::draw_polygon_series(base, series);
    // reshape(1) lays the four channels side by side as one, so each byte is checked: only the
    // base's 50 and the 255 of white or alpha may occur, and no black number.
    EXPECT_EQ(cv::countNonZero((one_vertex.reshape(1) != 50) & (one_vertex.reshape(1) != 255)), 0);

    series.buffer = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const cv::Mat open = velt::draw_polygon_series(base, series);
    // A polygon being drawn is white and not numbered yet.
    EXPECT_EQ(open.at<cv::Vec4b>(18, 21), cv::Vec4b(255, 255, 255, 255));
    cv::Mat channels[4];
    cv::split(open, channels);
    // Channel 0 is blue. The base is 50 and the fill 255, so a zero could only come from black
    // text.
    EXPECT_EQ(cv::countNonZero(channels[0] == 0), 0);

    series.Append();
    const cv::Mat closed = velt::draw_polygon_series(base, series);
    cv::split(closed, channels);
    // The number 1 in black, placed by the centroid (20, 20): the same text
    // for a polygon whose centroid (20.5, 20.5) truncates to it, and moved
    // with a polygon whose centroid moves.
    auto black_box = [&](const Polygon& zone) {
        // A fresh series for each zone makes it number 1 every time, so the boxes differ only by
        // where the text stands.
        velt::PolygonSeries one;
        one.buffer = zone;
        one.Append();
        cv::Mat blue;
        cv::extractChannel(velt::draw_polygon_series(base, one), blue, 0);
        std::vector<cv::Point> black;
        cv::findNonZero(blue == 0, black);
        // An empty Rect tells the caller that no number was drawn.
        return black.empty() ? cv::Rect() : cv::boundingRect(black);
    };
    const cv::Rect text = black_box(series.points[0]);
    ASSERT_FALSE(text.empty());
    // The text starts just right of the centroid and stands on it. The tolerances allow for the
    // shape of the digit, and br() lies one past the last black row, hence 21 for a centroid at y
    // = 20.
    EXPECT_NEAR(text.x, 22, 3) << text;
    EXPECT_NEAR(text.br().y, 21, 2) << text;
    EXPECT_EQ(black_box({{0, 0}, {41, 0}, {41, 41}, {0, 41}}), text);
    // This square's centroid is (50, 60), which is (20, 20) moved by (30, 40), and the text must
    // move by just as much.
    EXPECT_EQ(black_box({{30, 40}, {70, 40}, {70, 80}, {30, 80}}), text + cv::Point(30, 40));
}

TEST(PickedGeometry, SegmentIsAnOpaqueRedLine) {
    const cv::Mat base(50, 50, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const cv::Mat drawn = velt::draw_picked_segment(base, {5, 10, 45, 10});
    // Channels are in the order blue, green, red, alpha, so this is opaque red.
    EXPECT_EQ(drawn.at<cv::Vec4b>(10, 25), cv::Vec4b(0, 0, 255, 255));
    // Off the line, a transparent base stays transparent: its own alpha is kept, not set to 255.
    EXPECT_EQ(drawn.at<cv::Vec4b>(30, 25), cv::Vec4b(0, 0, 0, 0));
    // A default segment still marks a pixel, the one at the origin.
    const cv::Mat dot = velt::draw_picked_segment(base, {});
    EXPECT_EQ(dot.at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 255, 255));
}

// An accepted coefficient is above zero, which leaves 0 free to mark the cases that must be
// refused.
struct CoefficientCase {
    std::string name;
    velt::PickedSegment segment;
    std::string length;
    double coefficient;  // 0: refused
};

TEST(CalibrationInput, CoefficientIsLengthPerPixelAndNeverZeroOrInfinite) {
    const std::vector<CoefficientCase> cases = {
        {"200 pixels for 10 cm", {0, 0, 200, 0}, "10", 0.05},
        {"a slanted line", {10, 10, 13, 14}, "2.5", 0.5},
        {"blanks around the length", {0, 0, 0, 50}, " 5 ", 0.1},
        {"a click without a drag", {30, 30, 30, 30}, "10", 0},
        {"no length typed", {0, 0, 200, 0}, "", 0},
        {"a decimal comma", {0, 0, 200, 0}, "0,5", 0},
        {"zero", {0, 0, 200, 0}, "0", 0},
        {"negative", {0, 0, 200, 0}, "-3", 0},
        {"infinite", {0, 0, 200, 0}, "inf", 0},
        {"not a number", {0, 0, 200, 0}, "nan", 0},
    };
    for (const auto& c : cases) {
        // The coefficient is the typed length divided by the segment's length in pixels: the
        // slanted line spans 3 by 4, so 5 pixels, and 2.5 / 5 = 0.5. A click without a drag has
        // length 0 and would give infinity. "0,5" must be refused as a whole rather than read as
        // the 0 before its comma.
        const auto coefficient = velt::calibration_coefficient(c.segment, c.length);
        if (c.coefficient == 0) {
            EXPECT_FALSE(coefficient.ok()) << c.name;
            // A refused result holds no coefficient, so the loop moves on before the dereference
            // below.
            continue;
        }
        ASSERT_TRUE(coefficient.ok()) << c.name << ": " << coefficient.error();
        EXPECT_DOUBLE_EQ(*coefficient, c.coefficient) << c.name;
    }
    EXPECT_EQ(velt::calibration_message("cm", 0.05), "Units set to cm, with coeff=0.050");
    // The unit is put in as plain text: a "%s" typed by the user comes out unchanged and is not
    // taken as a format. The coefficient is shown with three decimals.
    EXPECT_EQ(velt::calibration_message("%s", 1.0 / 3), "Units set to %s, with coeff=0.333");
}

TEST(ArenaMask, TriangleIsOneOnAndInsideAndZeroOutside) {
    const auto mask = velt::arena_mask({200, 200}, {{10, 10}, {100, 10}, {10, 100}});
    ASSERT_TRUE(mask.ok()) << mask.error();
    EXPECT_EQ(mask->type(), CV_8UC1);
    EXPECT_EQ(mask->size(), cv::Size(200, 200));
    EXPECT_EQ(mask->at<uchar>(30, 30), 1);
    // A corner belongs to the arena, just as the border does in the polygon masks.
    EXPECT_EQ(mask->at<uchar>(10, 10), 1);
    EXPECT_EQ(mask->at<uchar>(150, 150), 0);
    EXPECT_EQ(mask->at<uchar>(5, 5), 0);
}

TEST(ArenaMask, FewerThanThreeCornersAreRefused) {
    // Two corners make only a line with no area to track in, so they are refused like none or one.
    for (const Polygon& corners : {Polygon{}, Polygon{{1, 1}}, Polygon{{1, 1}, {50, 50}}}) {
        EXPECT_FALSE(velt::arena_mask({100, 100}, corners).ok()) << corners.size();
    }
}

}  // namespace
