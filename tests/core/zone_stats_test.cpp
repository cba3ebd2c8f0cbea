/*
 * Checks the figures reported for a track in a zone and for a track as a whole: seconds, distance,
 * time of entrance and share of the zone covered. The table tests hand zone_stats and track_stats
 * a track plus the text of a data file, from which frame count, duration and calibration are read,
 * and compare the whole message. The other tests go one level down, to the zone mask that
 * zone_image draws, the point test and walk over that mask, and the coverage figure.
 */
#include "core/analysis/zone_stats.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/geometry/picked_geometry.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::track_of;

namespace {

using velt::Coordinate;
using velt::Polygon;
using velt::Track;

const cv::Size picture{100, 100};

// An 11 x 11 pixel square, border included: 121 zone pixels.
const Polygon square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};

// Builds data file text with an empty sample list, as the track is passed separately. Calibration
// lines go between Duration and Version and must bring their own line ends. A "\r" at the end of a
// value lands just before the newline, as in a file with Windows line ends.
std::string header(const std::string& frames, const std::string& duration,
                   const std::string& calibration = "") {
    return "Frames: " + frames + "\nDuration: " + duration + "\n" + calibration +
           "Version: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n\n]";
}

Track repeated(cv::Point p, int times) { return track_of(std::vector<cv::Point>(times, p)); }

// The parts follow one another without a gap, so an index in the result is the frame number: after
// 250 repeated samples the next part starts at index 250.
Track joined(std::vector<Track> parts) {
    Track track;
    for (const Track& part : parts) track.insert(track.end(), part.begin(), part.end());
    return track;
}

// Takes 64-bit values, which the cv::Point used by track_of cannot hold; the tests for far-away
// coordinates need them.
Coordinate at(int64_t x, int64_t y) {
    Coordinate c;
    c.X = x;
    c.Y = y;
    return c;
}

struct StatsCase {
    std::string name;
    Polygon zone;
    Track track;
    std::string data_text;
    std::string message;
};

}  // namespace

// Seconds are samples inside times Duration / Frames, and the entrance is the index of the first
// sample inside times the same step. With 1000 frames in 40 s the step is 0.04 s, so 100 samples
// give 4.000 and index 250 gives 10.000. Distance joins consecutive samples inside: (12, 12) to
// (16, 15) is 5 pixels, although the track left the square in between.
TEST(ZoneStats, MessageForEachWayOfMeetingTheZone) {
    // Coverage counts zone pixels under the lines of the track. From (15, 15) to (50, 50) the
    // diagonal has 6 pixels in the square: 6 / 121 = 4.959%. In the exit and re-entry case, column
    // 12 gives 9 pixels (rows 12 to 20) and column 16 gives 6 (rows 15 to 20): 15 / 121 = 12.397%.
    // A Frames value that is no number divides by zero, so one sample gives +Inf and entrance
    // index 0 gives NaN; a zone without pixels makes the coverage 0 / 0.
    const std::vector<StatsCase> cases = {
        {"a track that never enters", square, track_of({{50, 50}, {60, 60}, {90, 10}}),
         header("100", "4.000"),
         "Seconds: 0.000\nUnits (pix): 0.000\nEntrance (s): none\nPath coverage: 0.000%"},
        {"the first sample inside: entrance at 0; the line to (50, 50) crosses the "
         "diagonal (15, 15) to (20, 20)",
         square, track_of({{15, 15}, {50, 50}}), header("100", "4.000"),
         "Seconds: 0.040\nUnits (pix): 0.000\nEntrance (s): 0.000\nPath coverage: 4.959%"},
        {"1000 frames, 40 s, inside from index 250 for 100 samples", square,
         joined({repeated({80, 80}, 250), repeated({15, 15}, 100), repeated({80, 80}, 650)}),
         header("1000", "40.000"),
         "Seconds: 4.000\nUnits (pix): 0.000\nEntrance (s): 10.000\nPath coverage: 4.959%"},
        {"an exit and a re-entry add the straight line between the samples inside", square,
         track_of({{12, 12}, {12, 50}, {16, 50}, {16, 15}}), header("10", "10.000"),
         "Seconds: 2.000\nUnits (pix): 5.000\nEntrance (s): 0.000\nPath coverage: 12.397%"},
        {"a two-vertex zone holds only the samples on its line",
         {{10, 10}, {30, 10}},
         track_of({{20, 11}, {20, 10}, {30, 9}, {30, 10}, {31, 10}, {10, 10}}),
         header("100", "100.000"),
         "Seconds: 3.000\nUnits (pix): 30.000\nEntrance (s): 1.000\nPath coverage: 100.000%"},
        {"with a Coefficient the unit is the Units value", square, track_of({{10, 10}, {13, 14}}),
         header("2", "1.000", "Coefficient: 0.500000\nUnits: cm\n"),
         "Seconds: 1.000\nUnits (cm): 2.500\nEntrance (s): 0.000\nPath coverage: 4.132%"},
        {"with a Coefficient and an empty Units value the unit is empty", square,
         track_of({{10, 10}, {13, 14}}), header("2", "1.000", "Coefficient: 2.000000\nUnits: \n"),
         "Seconds: 1.000\nUnits (): 10.000\nEntrance (s): 0.000\nPath coverage: 4.132%"},
        {"header values saved with carriage returns still count", square,
         track_of({{10, 10}, {13, 14}}),
         header("4\r", "2.000\r", "Coefficient: 0.100000\r\nUnits: mm\r\n"),
         "Seconds: 1.000\nUnits (mm): 0.500\nEntrance (s): 0.000\nPath coverage: 4.132%"},
        {"an empty track",
         square,
         {},
         header("100", "4.000"),
         "Seconds: 0.000\nUnits (pix): 0.000\nEntrance (s): none\nPath coverage: 0.000%"},
        {"no Frames value: infinite seconds, not-a-number entrance", square, track_of({{15, 15}}),
         header("many", "4.000"),
         "Seconds: +Inf\nUnits (pix): 0.000\nEntrance (s): NaN\nPath coverage: 0.000%"},
        {"records before the animal was first found are out of the walk and the coverage; "
         "the entrance counts them",
         {{0, 0}, {20, 0}, {20, 20}, {0, 20}},
         joined({repeated({0, 0}, 4), track_of({{10, 10}, {10, 15}, {10, 15}})}),
         header("10", "10.000"),
         "Seconds: 3.000\nUnits (pix): 5.000\nEntrance (s): 4.000\nPath coverage: 1.361%"},
        {"a zone wholly outside the picture has no pixel to cover",
         {{200, 200}, {300, 200}, {300, 300}},
         track_of({{1, 1}, {99, 99}}),
         header("100", "4.000"),
         "Seconds: 0.000\nUnits (pix): 0.000\nEntrance (s): none\nPath coverage: NaN%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::zone_stats(c.zone, picture, c.track, c.data_text), c.message) << c.name;
    }
}

TEST(ZoneStats, PointsOutsideThePictureAreInNoZone) {
    // The zone covers the whole 100 x 100 picture.
    const cv::Mat zone = velt::zone_image(picture, {{0, 0}, {99, 0}, {99, 99}, {0, 99}});
    constexpr int64_t big = std::numeric_limits<int64_t>::max();
    // Cut down to 32 bits this value becomes 5, which lies inside the picture. The bounds
    // therefore have to be checked on the full 64-bit coordinate before it is narrowed to index
    // the mask.
    constexpr int64_t wraps_to_5 = (int64_t{1} << 32) + 5;
    const std::vector<std::pair<Coordinate, bool>> cases = {
        {at(0, 0), true},           {at(99, 99), true},         {at(-1, 50), false},
        {at(50, -1), false},        {at(100, 50), false},       {at(50, 100), false},
        {at(wraps_to_5, 5), false}, {at(5, wraps_to_5), false}, {at(big, -big), false},
    };
    for (const auto& [point, inside] : cases) {
        EXPECT_EQ(velt::in_zone(zone, point.X, point.Y), inside) << point.X << ", " << point.Y;
    }
    const Track track = {at(-1, 50), at(wraps_to_5, 5), at(50, 50), at(100, 50)};
    // One sample inside, no distance, first inside at index 2. The samples outside still count
    // towards the index, because the entrance time is derived from it.
    EXPECT_EQ(velt::walk_zone(zone, track), (velt::ZoneWalk{1, 0.0, 2}));
}

TEST(ZoneStats, ZoneIsExactlyWhatThePickingWidgetShows) {
    const cv::Mat black(60, 80, CV_8UC1, cv::Scalar(0));
    // A triangle, a two-point line, a polygon with a notch, and one with vertices beyond the 80 x
    // 60 picture, so that filling, the bare line and clipping are all compared.
    const std::vector<Polygon> zones = {
        {{3, 4}, {70, 9}, {41, 55}},
        {{5, 5}, {75, 50}},
        {{10, 40}, {30, 2}, {50, 40}, {30, 20}},
        {{-20, -20}, {40, 10}, {100, 70}, {0, 59}},
    };
    for (const Polygon& points : zones) {
        const cv::Mat zone = velt::zone_image(black.size(), points);
        const cv::Mat shown = velt::draw_picked_polygon(black, points);
        cv::Mat red;
        // Channel 2 of a BGR image is red. On a black picture this channel holds nothing but the
        // drawn polygon, so it can be compared with the mask pixel by pixel.
        cv::extractChannel(shown, red, 2);
        EXPECT_EQ(cv::countNonZero(zone != red), 0) << "polygon of " << points.size();
        // Without this, two empty images would agree and the comparison above would prove nothing.
        EXPECT_GT(cv::countNonZero(zone), 0) << "polygon of " << points.size();
    }
}

struct TrackStatsCase {
    std::string name;
    Track track;
    std::string data_text;
    std::string message;
};

TEST(ZoneStats, WholeTrackFigures) {
    // Without a zone there is no coverage line, and samples count wherever they lie. Leading (0,
    // 0) records are skipped in seconds and distance but still delay the entrance: two of them at
    // 2 s / 8 frames give 0.500. A record with one coordinate other than zero, such as (1, 0),
    // already counts as found, and so does a (0, 0) that comes after a found one: the step from
    // (-30, -40) to it is 50 pixels, 5.000 mm at 0.1.
    const std::vector<TrackStatsCase> cases = {
        {"an empty track",
         {},
         header("100", "4.000"),
         "Seconds: 0.000\nUnits (pix): 0.000\nEntrance (s): none"},
        {"every step counts, in pixels without a Coefficient",
         track_of({{1, 0}, {4, 4}, {4, 4}, {7, 8}}), header("8", "2.000"),
         "Seconds: 1.000\nUnits (pix): 10.000\nEntrance (s): 0.000"},
        {"from the first found record on: no jump from (0, 0), entrance when first found",
         track_of({{0, 0}, {0, 0}, {3, 4}, {6, 8}}), header("8", "2.000"),
         "Seconds: 0.500\nUnits (pix): 5.000\nEntrance (s): 0.500"},
        {"an animal never found", track_of({{0, 0}, {0, 0}}), header("8", "2.000"),
         "Seconds: 0.000\nUnits (pix): 0.000\nEntrance (s): none"},
        {"steps outside the picture count too", track_of({{-30, -40}, {0, 0}}),
         header("2", "2.000", "Coefficient: 0.100000\nUnits: mm\n"),
         "Seconds: 2.000\nUnits (mm): 5.000\nEntrance (s): 0.000"},
        {"Frames of 0", track_of({{1, 0}, {1, 1}}), header("0", "3.000"),
         "Seconds: +Inf\nUnits (pix): 1.000\nEntrance (s): NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::track_stats(c.track, c.data_text), c.message) << c.name;
    }
}

TEST(ZoneStats, CoverageCountsOnlyTrackPixelsInsideTheZone) {
    // A 10 x 10 zone; a line straight through it covers one row of ten.
    const cv::Mat zone = velt::zone_image(picture, {{0, 0}, {9, 0}, {9, 9}, {0, 9}});
    // The result is a percentage: 10 of the 100 zone pixels.
    EXPECT_DOUBLE_EQ(velt::area_painted(zone, track_of({{0, 5}, {99, 5}})), 10.0);
    // One sample has no line to draw and covers nothing, while two equal samples make a line one
    // pixel long, which is 1% of this zone.
    EXPECT_DOUBLE_EQ(velt::area_painted(zone, track_of({{5, 5}})), 0.0);
    EXPECT_DOUBLE_EQ(velt::area_painted(zone, track_of({{5, 5}, {5, 5}})), 1.0);
    // Both ends lie outside the picture, one of them past the 32-bit range. The line between them
    // must still cross the whole row, so it has to be clipped without narrowing the coordinates
    // first.
    EXPECT_DOUBLE_EQ(velt::area_painted(zone, {at(-1000, 2), at(int64_t{1} << 40, 2)}), 10.0);
}
