/*
 * Checks the division of a picture into a grid, the counting of a track's samples or border
 * crossings per cell, and the drawing of those counts as a coloured, labelled map at twice the
 * picture's size. Expected counts come from brute_force, which tests every sample against every
 * box from box_by_definition. Expected maps come from one_cell_map and map_by_definition, which
 * draw with plain OpenCV calls and mix each byte through blend. The larger comparison feeds
 * map_by_definition with the library's own counts, so it proves the drawing only as far as the
 * GridCounts tests prove the counting. Comparisons of whole pictures are exact, so rounding and
 * drawing order are part of what is tested.
 */
#include "core/analysis/grid_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/analysis/grid_cells.hpp"
#include "fixtures/tracks.hpp"

using velt::CellGrid;
using velt::GridSize;
using velt::Sect;
using velt::Track;
using velt::testing::track_of;

namespace {

CellGrid grid_of(cv::Size picture, GridSize size) {
    auto grid = velt::cell_grid(picture, size);
    EXPECT_TRUE(grid) << grid.error();
    // A refused grid is reported by the expectation above, and a one-pixel grid is returned so
    // that the calling test can go on without reading a missing value.
    return grid ? *grid : CellGrid{{0, 1}, {0, 1}};
}

// The cell of row k and column m (both from 1) straight from its definition.
std::array<int, 4> box_by_definition(cv::Size picture, GridSize grid, int64_t k, int64_t m) {
    // The fraction is formed first and multiplied by the extent afterwards. That order matters in
    // double precision: 1 / 49 * 49 falls just below 1 and truncates to 0, while 1 * 49 / 49 would
    // give 1.
    const double X = static_cast<double>(grid.columns);
    const double Y = static_cast<double>(grid.rows);
    auto at = [](double q, int extent) { return static_cast<int>(std::trunc(q * extent)); };
    return {at(static_cast<double>(m - 1) / X, picture.width),
            at(static_cast<double>(k - 1) / Y, picture.height),
            at(static_cast<double>(m) / X, picture.width),
            at(static_cast<double>(k) / Y, picture.height)};
}

// Left and top edges belong to the box, right and bottom ones do not, so neighbouring boxes share
// no sample and a box without width holds none.
bool inside(const std::array<int, 4>& box, const velt::Coordinate& c) {
    return box[0] <= c.X && c.X < box[2] && box[1] <= c.Y && c.Y < box[3];
}

enum class Count { samples, crossings };

// Each cell on its own: the samples inside it, or the entries plus exits
// with the first sample as the starting point.
std::vector<Sect> brute_force(cv::Size picture, GridSize grid, const Track& track, Count count,
                              int64_t minimum = 0) {
    std::vector<Sect> cells;
    // Rows run outside and columns inside, so the cells come out row by row. The tests compare
    // whole vectors, which makes this order part of the expected result.
    for (int64_t k = 1; k <= grid.rows; ++k) {
        for (int64_t m = 1; m <= grid.columns; ++m) {
            Sect cell{box_by_definition(picture, grid, k, m), 0};
            int64_t samples = 0;
            int64_t crossings = 0;
            for (size_t i = 0; i < track.size(); ++i) {
                const bool now = inside(cell.Box, track[i]);
                samples += now;
                // The first sample only sets the starting side. Afterwards each change of side
                // adds one, so a track going in and out again gives 2 and repeated samples add
                // nothing.
                if (i > 0 && now != inside(cell.Box, track[i - 1])) ++crossings;
            }
            if (count == Count::samples) {
                cell.N = samples;
            } else {
                // -1 marks a cell under the minimum, as distinct from a real count of 0. A minimum
                // of 0 or less marks nothing, since crossings cannot be negative.
                cell.N = crossings < minimum ? -1 : crossings;
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

Track random_track(std::mt19937& rng, cv::Size picture, size_t n) {
    // Both ends are included, so coordinates reach 5 before the first pixel and 5 past the extent.
    // Some samples therefore fall outside on each side, where no cell may count them.
    std::uniform_int_distribution<int> x(-5, picture.width + 5);
    std::uniform_int_distribution<int> y(-5, picture.height + 5);
    // One value in four repeats the previous point, once there is one.
    std::uniform_int_distribution<int> stay(0, 3);
    std::vector<cv::Point> points;
    for (size_t i = 0; i < n; ++i) {
        // Repeated samples, as when the animal rests.
        if (!points.empty() && stay(rng) == 0) {
            points.push_back(points.back());
        } else {
            points.emplace_back(x(rng), y(rng));
        }
    }
    return track_of(points);
}

cv::Mat grey(cv::Size size, int value) { return cv::Mat(size, CV_8UC1, cv::Scalar(value)); }

// The cast drops the fraction, and the two single-precision factors add up to slightly less than
// 1. A drawn 0 over a plain 255 therefore gives 169 rather than 170; other factors or double
// precision could shift results by one.
uchar blend(uchar drawn, uchar plain) {
    return static_cast<uchar>(std::min(
        255.0f, static_cast<float>(drawn) * 0.33333334f + static_cast<float>(plain) * 0.6666666f));
}

// The alpha is worked out for an opaque fill over an opaque background, whatever fill[3] holds.
cv::Vec4b blended(cv::Scalar fill, uchar background) {
    return {blend(static_cast<uchar>(fill[0]), background),
            blend(static_cast<uchar>(fill[1]), background),
            blend(static_cast<uchar>(fill[2]), background), blend(255, 255)};
}

// OpenCV's at takes the row first, so x and y change places here.
cv::Vec4b pixel(const cv::Mat& picture, int x, int y) { return picture.at<cv::Vec4b>(y, x); }

// A map of a single cell over a uniform grey background, drawn step by step
// as the map is defined: the fill, the label fitted from scale 10 down in
// steps of 0.01, black under white, and the blend.
cv::Mat one_cell_map(cv::Size size, int grey_value, cv::Scalar fill, const std::string& label,
                     bool raised) {
    cv::Mat plain;
    cv::cvtColor(grey(size, grey_value), plain, cv::COLOR_GRAY2BGRA);
    // Nearest-neighbour scaling turns each source pixel into a 2 x 2 block without mixing greys,
    // so source column x covers map columns 2x and 2x + 1.
    cv::resize(plain, plain, cv::Size(), 2, 2, cv::INTER_NEAREST);
    cv::Mat drawn(plain.size(), CV_8UC4, fill);
    double scale = 10.0;
    int baseline = 0;
    // The size is measured for thickness 1, that of the white text; the black outline of thickness
    // 3 may reach a little beyond it.
    cv::Size text = cv::getTextSize(label, cv::FONT_HERSHEY_PLAIN, scale, 1, &baseline);
    while (text.width > drawn.cols) {
        scale -= 0.01;
        text = cv::getTextSize(label, cv::FONT_HERSHEY_PLAIN, scale, 1, &baseline);
    }
    // putText takes the lower left corner of the text, so the unraised label stands with its foot
    // on the middle line. Raising it by half its height centres it on that line, as the sector
    // maps do.
    const cv::Point origin(drawn.cols / 2 - text.width / 2,
                           drawn.rows / 2 - (raised ? text.height / 2 : 0));
    // The thick black text has to come first; drawn second it would cover the thin white one and
    // leave no outline.
    cv::putText(drawn, label, origin, cv::FONT_HERSHEY_PLAIN, scale, {0, 0, 0, 255}, 3);
    cv::putText(drawn, label, origin, cv::FONT_HERSHEY_PLAIN, scale, {255, 255, 255, 255}, 1);
    cv::Mat out(drawn.size(), CV_8UC4);
    for (int y = 0; y < out.rows; ++y) {
        // Four bytes per pixel, so the alpha is blended in the same way as the colours.
        for (int x = 0; x < out.cols * 4; ++x) {
            out.ptr<uchar>(y)[x] = blend(drawn.ptr<uchar>(y)[x], plain.ptr<uchar>(y)[x]);
        }
    }
    return out;
}

bool same_picture(const cv::Mat& a, const cv::Mat& b) {
    // Size and type are compared first because cv::norm throws on pictures that differ in them. A
    // largest difference of 0 then means that every byte agrees.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The width of the white label pixels within the columns [from, to).
int label_width(const cv::Mat& map, int from, int to, cv::Vec4b white) {
    // These starting values make a range without white pixels return from - to, for example -60
    // for columns 0 to 60, so a missing label fails a check for a width above 0.
    int left = to;
    int right = from - 1;
    for (int y = 0; y < map.rows; ++y) {
        for (int x = from; x < to; ++x) {
            if (pixel(map, x, y) != white) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right - left + 1;
}

// Channels are in OpenCV's order of blue, green, red and alpha.
const cv::Scalar red(0, 0, 255, 255);
const cv::Scalar blue(255, 0, 0, 255);
const cv::Scalar white(255, 255, 255, 255);

}  // namespace

TEST(CellGrid, FourByThreeOn640x480GivesSquaresOf160) {
    const CellGrid grid = grid_of({640, 480}, {4, 3});
    EXPECT_EQ(grid.xs, (std::vector<int>{0, 160, 320, 480, 640}));
    EXPECT_EQ(grid.ys, (std::vector<int>{0, 160, 320, 480}));
    const auto cells = velt::grid_cells(grid);
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[0].Box, (std::array<int, 4>{0, 0, 160, 160}));
    EXPECT_EQ(cells[3].Box, (std::array<int, 4>{480, 0, 640, 160}));
    EXPECT_EQ(cells[5].Box, (std::array<int, 4>{160, 160, 320, 320}));  // row 2, column 2
    EXPECT_EQ(cells[11].Box, (std::array<int, 4>{480, 320, 640, 480}));
}

TEST(CellGrid, BoundariesAreTruncated) {
    const CellGrid grid = grid_of({100, 10}, {3, 1});
    // Two thirds of 100 is 66.67 and becomes 66, so the columns are 33, 33 and 34 wide and the
    // last one takes up what truncation left over.
    EXPECT_EQ(grid.xs, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_EQ(velt::cell_of(grid, 32, 0), 0u);
    EXPECT_EQ(velt::cell_of(grid, 33, 0), 1u);
    EXPECT_EQ(velt::cell_of(grid, 65, 9), 1u);
    EXPECT_EQ(velt::cell_of(grid, 66, 9), 2u);
}

TEST(CellGrid, ASampleOnARightOrBottomEdgeBelongsToTheNextCell) {
    const CellGrid grid = grid_of({640, 480}, {4, 3});
    struct Case {
        int64_t x;
        int64_t y;
        std::optional<size_t> cell;
    };
    // Indexes run row by row from 0: (160, 160) lies in row 1 and column 1, so 1 x 4 + 1 = 5.
    // Empty braces mean no cell. The 64-bit extremes would land on wrong cells if a coordinate
    // were narrowed to int.
    const std::vector<Case> cases = {
        {159, 159, 0},  {160, 0, 1},      {0, 160, 4},        {160, 160, 5},
        {639, 479, 11}, {640, 0, {}},     {0, 480, {}},       {-1, 0, {}},
        {0, -1, {}},    {1 << 20, 5, {}}, {INT64_MIN, 0, {}}, {0, INT64_MAX, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velt::cell_of(grid, c.x, c.y), c.cell) << c.x << ", " << c.y;
    }
}

TEST(CellGrid, GridsWithoutCellsOrFinerThanThePictureAreRefused) {
    struct Case {
        cv::Size picture;
        GridSize grid;
        std::string message;
    };
    // The limits named in the messages are the picture's own width and height, as no grid may have
    // more columns or rows than there are pixels. An empty picture gets its own message instead of
    // a range from 1 to 0.
    const std::vector<Case> cases = {
        {{640, 480}, {0, 3}, "X must be a whole number from 1 to 640"},
        {{640, 480}, {4, -2}, "Y must be a whole number from 1 to 480"},
        {{640, 480}, {641, 1}, "X must be a whole number from 1 to 640"},
        {{640, 480}, {1, INT64_MAX}, "Y must be a whole number from 1 to 480"},
        {{0, 0}, {1, 1}, "The background is empty."},
    };
    for (const Case& c : cases) {
        auto grid = velt::cell_grid(c.picture, c.grid);
        ASSERT_FALSE(grid) << c.message;
        EXPECT_EQ(grid.error(), c.message);
    }
    // One cell per pixel is the finest grid still accepted.
    EXPECT_TRUE(velt::cell_grid({640, 480}, {640, 480}));
}

TEST(GridCounts, MatchCountingEachCellOnItsOwn) {
    // The fixed seed repeats the same cases on every run with the same standard library. All draws
    // share this generator, so adding one changes every case after it.
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> extent(1, 160);
    std::uniform_int_distribution<int> samples(0, 300);
    // Negative and zero minimums must leave all counts alone, while the higher ones turn small
    // counts into -1.
    std::uniform_int_distribution<int> minimum(-2, 5);
    // Also grids whose double-precision boundaries round a cell to no width.
    std::vector<std::pair<cv::Size, GridSize>> cases = {{{49, 49}, {49, 49}}, {{98, 7}, {49, 7}}};
    for (int round = 0; round < 120; ++round) {
        const cv::Size picture(extent(rng), extent(rng));
        // The upper bound keeps the grid no finer than the picture, which cell_grid would refuse,
        // and also limits the work of brute_force, which grows with cells times samples.
        std::uniform_int_distribution<int64_t> columns(1, std::min(picture.width, 30));
        std::uniform_int_distribution<int64_t> rows(1, std::min(picture.height, 30));
        cases.push_back({picture, {columns(rng), rows(rng)}});
    }
    for (const auto& [picture, size] : cases) {
        const Track track = random_track(rng, picture, static_cast<size_t>(samples(rng)));
        const CellGrid grid = grid_of(picture, size);
        const int64_t least = minimum(rng);
        const auto context = testing::Message()
                             << picture.width << " x " << picture.height << ", grid "
                             << size.columns << " x " << size.rows << ", " << track.size()
                             << " samples, minimum " << least;
        ASSERT_EQ(velt::sample_counts(grid, track),
                  brute_force(picture, size, track, Count::samples))
            << context;
        ASSERT_EQ(velt::crossing_counts(grid, track, least),
                  brute_force(picture, size, track, Count::crossings, least))
            << context;
    }
}

TEST(GridCounts, SamplesOutsideThePictureCountNowhere) {
    const CellGrid grid = grid_of({10, 10}, {2, 1});
    // Only (2, 3) and (7, 9) lie inside. A coordinate of 10 is already past the last pixel, 9, in
    // either direction.
    const Track track = track_of({{-1, 3}, {2, 3}, {10, 3}, {7, -4}, {7, 9}, {3, 10}});
    const auto cells = velt::sample_counts(grid, track);
    EXPECT_EQ(cells[0].N, 1);
    EXPECT_EQ(cells[1].N, 1);
}

TEST(GridCounts, CrossingsOfOneCell) {
    // The middle cell of three columns over 30 x 10: x from 10 to 19.
    const CellGrid grid = grid_of({30, 10}, {3, 1});
    struct Case {
        std::string name;
        std::vector<cv::Point> points;
        int64_t minimum;
        int64_t middle;
    };
    // In the case of the picture's edge, y = 10 is one past the last row: going there is an exit
    // and coming back an entry, although x never changes.
    const std::vector<Case> cases = {
        {"enters and ends inside", {{2, 5}, {3, 5}, {12, 5}, {15, 5}}, 0, 1},
        {"enters and leaves", {{2, 5}, {12, 5}, {25, 5}}, 0, 2},
        {"starts inside and leaves", {{12, 5}, {13, 5}, {2, 5}}, 0, 1},
        {"stays inside", {{12, 5}, {13, 5}, {14, 5}}, 0, 0},
        {"leaves through the picture's edge", {{12, 5}, {12, 10}, {12, 5}}, 0, 2},
        {"on the right edge is outside", {{2, 5}, {20, 5}}, 0, 0},
        {"two crossings under a minimum of 3", {{2, 5}, {12, 5}, {25, 5}}, 3, -1},
        {"two crossings at a minimum of 2", {{2, 5}, {12, 5}, {25, 5}}, 2, 2},
        {"one sample", {{12, 5}}, 0, 0},
        {"no sample", {}, 0, 0},
        {"no sample under a minimum of 1", {}, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velt::crossing_counts(grid, track_of(c.points), c.minimum)[1].N, c.middle)
            << c.name;
    }
}

TEST(GridMap, BlendIsAThirdOverTwoThirdsInSinglePrecision) {
    // Red over grey 100: B and G 0 x 1/3 + 100 x 2/3 = 66.67, R 85 + 66.67,
    // and the alpha 255 x (0.33333334 + 0.6666666) stays just below 255.
    EXPECT_EQ(blended(red, 100), cv::Vec4b(66, 66, 151, 254));
    EXPECT_EQ(blended(blue, 100), cv::Vec4b(151, 66, 66, 254));
    cv::Mat drawn(1, 3, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    drawn.at<cv::Vec4b>(0, 1) = {255, 255, 255, 255};
    // The alpha of 0 shows that the fourth channel is mixed by the same formula and does not act
    // as a weight for the others.
    drawn.at<cv::Vec4b>(0, 2) = {3, 30, 200, 0};
    const cv::Mat plain(1, 3, CV_8UC4, cv::Scalar(100, 100, 100, 255));
    const cv::Mat out = velt::blend_third(drawn, plain);
    EXPECT_EQ(pixel(out, 0, 0), cv::Vec4b(66, 66, 151, 254));
    EXPECT_EQ(pixel(out, 1, 0), cv::Vec4b(151, 151, 151, 254));
    EXPECT_EQ(pixel(out, 2, 0), cv::Vec4b(blend(3, 100), blend(30, 100), blend(200, 100), 169));
}

TEST(GridMap, OneCellHoldingEverySampleIsRedAndLabelledAHundredPercent) {
    const Track track = track_of({{1, 1}, {50, 40}, {95, 71}});
    auto map = velt::sector_map(grey({96, 72}, 100), track, {1, 1});
    ASSERT_TRUE(map) << map.error();
    EXPECT_TRUE(same_picture(*map, one_cell_map({96, 72}, 100, red, "100.0%", true)));
    // Checked against literal numbers too, so that a mistake shared by the map and blend would
    // still show.
    EXPECT_EQ(pixel(*map, 0, 0), cv::Vec4b(66, 66, 151, 254));
}

TEST(GridMap, SharesAreOfAllSamplesSoOutsideOnesLowerThem) {
    // Two of four samples outside: the one cell is still the fullest.
    const Track track = track_of({{1, 1}, {-3, 1}, {50, 40}, {96, 10}});
    auto map = velt::sector_map(grey({96, 72}, 100), track, {1, 1});
    ASSERT_TRUE(map) << map.error();
    EXPECT_TRUE(same_picture(*map, one_cell_map({96, 72}, 100, red, "50.0%", true)));
}

TEST(GridMap, WithNothingToCountEveryCellIsBlue) {
    // The only count is 0, so the largest count is 0 as well and the colour share would be 0 / 0.
    // The expected result is plain blue, also for a track without samples, where the percentage
    // has nothing to divide by.
    const Track outside = track_of({{-1, -1}, {200, 5}});
    auto sectors = velt::sector_map(grey({96, 72}, 100), outside, {1, 1});
    ASSERT_TRUE(sectors) << sectors.error();
    EXPECT_TRUE(same_picture(*sectors, one_cell_map({96, 72}, 100, blue, "0.0%", true)));
    auto empty = velt::sector_map(grey({96, 72}, 100), {}, {1, 1});
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(same_picture(*empty, *sectors));

    // Neither minimum leaves the cell out, since 0 crossings is not below 0 or -4; it is drawn and
    // labelled with its 0.
    for (int minimum : {0, -4}) {
        auto crossings = velt::intersection_map(grey({96, 72}, 100), outside, {1, 1}, minimum);
        ASSERT_TRUE(crossings) << crossings.error();
        EXPECT_TRUE(same_picture(*crossings, one_cell_map({96, 72}, 100, blue, "[0]", false)));
    }
}

TEST(GridMap, IntersectionLabelSitsOnTheMiddleLine) {
    // Outside, inside, outside, inside: three changes of side, hence the label [3].
    const Track track = track_of({{-1, 5}, {10, 5}, {100, 5}, {20, 20}});
    auto map = velt::intersection_map(grey({96, 72}, 100), track, {1, 1}, 0);
    ASSERT_TRUE(map) << map.error();
    EXPECT_TRUE(same_picture(*map, one_cell_map({96, 72}, 100, red, "[3]", false)));
}

TEST(GridMap, EmptyCellBlueFullestRedAndTheRestInBetween) {
    // Three columns of 20 pixels: no sample, one, two.
    const Track track = track_of({{25, 5}, {45, 5}, {50, 5}});
    auto map = velt::sector_map(grey({60, 60}, 100), track, {3, 1});
    ASSERT_TRUE(map) << map.error();
    EXPECT_EQ(pixel(*map, 0, 0), blended(blue, 100));
    // One sample of at most two gives 0.5 x 255 = 127.5, truncated to 127 for red, and 255 - 127 =
    // 128 for blue. Map coordinates are doubled, so the second column starts at 40.
    EXPECT_EQ(pixel(*map, 40, 0), blended({128, 0, 127, 255}, 100));
    EXPECT_EQ(pixel(*map, 80, 0), blended(red, 100));
    EXPECT_EQ(pixel(*map, 119, 119), blended(red, 100));
}

TEST(GridMap, ANarrowTextShrinksTheLabelsOfLaterCells) {
    // The first and last cells read "0.0%"; "100.0%" in the middle one needs a
    // smaller scale, which the last cell keeps.
    const Track track = track_of({{30, 10}});
    auto map = velt::sector_map(grey({90, 60}, 100), track, {3, 1});
    ASSERT_TRUE(map) << map.error();
    // Exact matching finds the label because a blue or red fill never blends to this colour; only
    // the thin white strokes do.
    const cv::Vec4b white_text = blended(white, 100);
    // Each column is 30 pixels wide and so 60 in the map: the first spans 0 to 59 and the last 120
    // to 179.
    const int first = label_width(*map, 0, 60, white_text);
    const int last = label_width(*map, 120, 180, white_text);
    EXPECT_GT(first, 0);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, first);
}

TEST(GridMap, CellsUnderTheMinimumAreLeftOut) {
    // Through the cells 2, 1, 0, 1, 2: 2, 4 and 2 crossings.
    const Track track = track_of({{25, 5}, {15, 5}, {5, 5}, {15, 5}, {25, 5}});
    const auto cells = velt::crossing_counts(grid_of({30, 30}, {3, 1}), track, 3);
    ASSERT_EQ(cells[0].N, -1);
    ASSERT_EQ(cells[1].N, 4);
    ASSERT_EQ(cells[2].N, -1);
    auto map = velt::intersection_map(grey({30, 30}, 100), track, {3, 1}, 3);
    ASSERT_TRUE(map) << map.error();
    // A cell left out still passes through the blend, with the background mixed into itself. The
    // colours are computed rather than assumed to stay at 100, and the alpha drops to 254.
    const cv::Vec4b background = blended({100, 100, 100, 255}, 100);
    EXPECT_EQ(pixel(*map, 0, 0), background);
    EXPECT_EQ(pixel(*map, 19, 59), background);
    EXPECT_EQ(pixel(*map, 20, 0), blended(red, 100));
    EXPECT_EQ(pixel(*map, 39, 59), blended(red, 100));
    // Column 40 is passed over because fillPoly also paints the polygon's far edge, and no later
    // cell is drawn here to cover it.
    EXPECT_EQ(pixel(*map, 41, 0), background);
    EXPECT_EQ(pixel(*map, 59, 59), background);

    // A minimum above every count: the background alone, at twice its size.
    auto none = velt::intersection_map(grey({30, 30}, 100), track, {3, 1}, 5);
    ASSERT_TRUE(none) << none.error();
    ASSERT_EQ(none->size(), cv::Size(60, 60));
    // countNonZero accepts a single channel only, so each one is compared on its own.
    std::vector<cv::Mat> channels;
    cv::split(*none, channels);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(cv::countNonZero(channels[static_cast<size_t>(c)] != background[c]), 0) << c;
    }
}

TEST(GridMap, FineGridsWithCellsWithoutWidthAreDrawn) {
    // 1 ÷ 49 × 49 is just below 1, so the first column has no width.
    const CellGrid grid = grid_of({49, 3}, {49, 1});
    ASSERT_EQ(grid.xs[1], 0);
    std::vector<cv::Point> points;
    for (int x = 0; x < 49; ++x) points.emplace_back(x, 1);
    auto map = velt::sector_map(grey({49, 3}, 100), track_of(points), {49, 1});
    ASSERT_TRUE(map) << map.error();
    EXPECT_EQ(map->size(), cv::Size(98, 6));
    // Each cell with width in the colour of its own count.
    const auto cells = velt::sample_counts(grid, track_of(points));
    int64_t largest = 0;
    for (const Sect& cell : cells) largest = std::max(largest, cell.N);
    // Column 0 is known to have no width, so the check begins with the next one.
    for (size_t m = 1; m < grid.columns(); ++m) {
        // A cell without width has no pixel of its own; the position tested below would belong to
        // a neighbour.
        if (grid.xs[m + 1] == grid.xs[m]) continue;
        const double v =
            std::trunc(static_cast<double>(cells[m].N) / static_cast<double>(largest) * 255.0);
        EXPECT_EQ(pixel(*map, 2 * grid.xs[m], 0), blended({255 - v, 0, v, 255}, 100))
            << "column " << m;
    }
}

// The whole map drawn as defined, cell after cell with OpenCV's own drawing
// calls on a full-size copy, then blended byte by byte with a second copy.
cv::Mat map_by_definition(const cv::Mat& background, const std::vector<Sect>& cells, bool sectors,
                          size_t samples) {
    cv::Mat drawn;
    cv::cvtColor(background, drawn, cv::COLOR_GRAY2BGRA);
    cv::resize(drawn, drawn, cv::Size(), 2, 2, cv::INTER_NEAREST);
    // A deep copy is needed, because assigning a cv::Mat shares its pixels and the drawing would
    // then change the background used for the blend.
    const cv::Mat plain = drawn.clone();
    int64_t largest = INT64_MIN;
    for (const Sect& cell : cells) largest = std::max(largest, cell.N);
    // Declared outside the loop on purpose: a scale reduced for one cell stays reduced for all
    // later ones, so the order of the cells shows in the picture.
    double scale = 10.0;
    for (const Sect& cell : cells) {
        // Skipped before the label is fitted, so a cell left out does not shrink the labels that
        // follow.
        if (!sectors && cell.N < 0) continue;
        const int x0 = 2 * cell.Box[0], y0 = 2 * cell.Box[1];
        const int x1 = 2 * cell.Box[2], y1 = 2 * cell.Box[3];
        // The caller's track must give some drawn cell a count above 0, as a largest count of 0
        // would make this 0 / 0.
        const double v =
            std::trunc(static_cast<double>(cell.N) / static_cast<double>(largest) * 255.0);
        // The corners at x1 and y1 are painted too, which overlaps the first column and row of the
        // next cells. Those repaint them when their turn comes, unless they are left out.
        cv::fillPoly(drawn,
                     std::vector<std::vector<cv::Point>>{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}},
                     cv::Scalar(255 - v, 0, v, 255));
        char text[32];
        if (sectors) {
            std::snprintf(text, sizeof text, "%.1f%%",
                          static_cast<double>(cell.N) / static_cast<double>(samples) * 100.0);
        } else {
            // int64_t is not long long on every platform, so the cast makes the argument fit the
            // format. The longest value has 20 characters, which fits the buffer with the
            // brackets.
            std::snprintf(text, sizeof text, "[%lld]", static_cast<long long>(cell.N));
        }
        int baseline = 0;
        cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_PLAIN, scale, 1, &baseline);
        while (size.width > x1 - x0) {
            scale -= 0.01;
            size = cv::getTextSize(text, cv::FONT_HERSHEY_PLAIN, scale, 1, &baseline);
        }
        // Both halves are whole-number divisions: a cell from 40 to 80 with a text 30 wide starts
        // it at 40 + 20 - 15 = 45.
        const cv::Point origin(x0 + (x1 - x0) / 2 - size.width / 2,
                               y0 + (y1 - y0) / 2 - (sectors ? size.height / 2 : 0));
        cv::putText(drawn, text, origin, cv::FONT_HERSHEY_PLAIN, scale, {0, 0, 0, 255}, 3);
        cv::putText(drawn, text, origin, cv::FONT_HERSHEY_PLAIN, scale, {255, 255, 255, 255}, 1);
    }
    cv::Mat out(drawn.size(), CV_8UC4);
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.cols * 4; ++x) {
            out.ptr<uchar>(y)[x] = blend(drawn.ptr<uchar>(y)[x], plain.ptr<uchar>(y)[x]);
        }
    }
    return out;
}

TEST(GridMap, MatchesDrawingEveryCellAsDefined) {
    std::mt19937 rng(7);
    cv::Mat background(72, 96, CV_8UC1);
    // The upper bound is excluded, so all 8-bit greys from 0 to 255 can occur.
    cv::randu(background, 0, 256);
    // Coarse and fine grids; in the fine ones labels stick out of the
    // picture's edges and are cut there.
    const std::vector<GridSize> grids = {{1, 1}, {4, 3}, {7, 5}, {13, 17}, {32, 24}, {5, 36}};
    for (const GridSize grid : grids) {
        const Track track = random_track(rng, background.size(), 400);
        const CellGrid cells = grid_of(background.size(), grid);
        const auto context = testing::Message() << grid.columns << " x " << grid.rows;

        auto sectors = velt::sector_map(background, track, grid);
        ASSERT_TRUE(sectors) << sectors.error();
        EXPECT_TRUE(same_picture(
            *sectors,
            map_by_definition(background, velt::sample_counts(cells, track), true, track.size())))
            << context;

        // A minimum of 0 draws every cell, while 4 leaves out those crossed less often. The sample
        // count handed to map_by_definition is 0 because only percentage labels use it.
        for (int64_t minimum : {0, 4}) {
            auto crossings = velt::intersection_map(background, track, grid, minimum);
            ASSERT_TRUE(crossings) << crossings.error();
            EXPECT_TRUE(same_picture(
                *crossings,
                map_by_definition(background, velt::crossing_counts(cells, track, minimum), false,
                                  0)))
                << context << ", minimum " << minimum;
        }
    }
}

TEST(GridMap, RefusesABadGridOrBackground) {
    // The limit in the message is the background's width of 96, not the 192 of the doubled map.
    auto no_cells = velt::sector_map(grey({96, 72}, 100), {}, {0, 3});
    ASSERT_FALSE(no_cells);
    EXPECT_EQ(no_cells.error(), "X must be a whole number from 1 to 96");
    auto negative = velt::intersection_map(grey({96, 72}, 100), {}, {3, -1}, 0);
    ASSERT_FALSE(negative);
    EXPECT_EQ(negative.error(), "Y must be a whole number from 1 to 72");
    // The grid given with it is valid, so the refusal can only come from the three-channel
    // background.
    const cv::Mat colour(72, 96, CV_8UC3, cv::Scalar(1, 2, 3));
    auto not_grey = velt::sector_map(colour, {}, {2, 2});
    ASSERT_FALSE(not_grey);
    EXPECT_EQ(not_grey.error(), "The background for the map is not an 8-bit grey picture.");
}
