/*
 * Checks the text that lists the zones a track visits, in the order of the visits. A table of
 * cases pairs polygons and a track with the expected text, and zone_order gets them together with
 * the picture size, which limits where a sample can count. Zones are numbered from 1 by their
 * place in the list. Two smaller tests cover a polygon whose drawing is unfinished and the
 * formatting of the number list on its own.
 */
#include "core/analysis/zone_order.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/geometry/picked_geometry.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::track_of;

namespace {

using velt::Polygon;
using velt::Track;

const cv::Size picture{100, 100};

const Polygon left = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
const Polygon right = {{60, 10}, {80, 10}, {80, 30}, {60, 30}};
// Overlaps `left` in the square (20, 20) to (30, 30).
const Polygon over_left = {{20, 20}, {40, 20}, {40, 40}, {20, 40}};

// With the borders counted in, (25, 25) lies in `left` (10 to 30) and in `over_left` (20 to 40),
// while (15, 15) is in `left` alone.
const cv::Point in_left{15, 15};
const cv::Point in_right{70, 20};
const cv::Point in_both{25, 25};
const cv::Point outside{50, 80};

struct OrderCase {
    std::string name;
    std::vector<Polygon> zones;
    Track track;
    std::string text;
};

}  // namespace

// A number is added when it differs from the last one added, and for each sample the zones are
// tried in order. That is why a track resting in two overlapping zones alternates: the first
// sample adds 1 and 2, the next finds 2 at the end and adds 1 again, then 2. Samples outside add
// nothing and do not reset the last number.
TEST(ZoneOrder, VisitsInTrackOrderWithoutImmediateRepeats) {
    const std::vector<OrderCase> cases = {
        {"from zone 1 to zone 2 and back, with gaps outside",
         {left, right},
         track_of({outside, in_left, in_left, outside, in_right, outside, outside, in_left}),
         "[1, 2, 1]"},
        {"re-entering the same zone adds nothing",
         {left, right},
         track_of({in_left, outside, in_left, outside, in_left}),
         "[1]"},
        {"inside both overlapping zones: 1 then 2, again for every further sample",
         {left, over_left},
         track_of({in_both, in_both, in_both}),
         "[1, 2, 1, 2, 1, 2]"},
        {"coming from zone 1 into the overlap adds only 2",
         {left, over_left},
         track_of({in_left, in_both}),
         "[1, 2]"},
        {"numbers follow the order in which the zones were closed",
         {right, left},
         track_of({in_left, in_right}),
         "[2, 1]"},
        {"a two-vertex zone holds only the samples on its line",
         {{{10, 50}, {90, 50}}, left},
         track_of({{50, 49}, {50, 51}, in_left, {50, 50}}),
         "[2, 1]"},
        {"a polygon without vertices is no zone and takes no number",
         {{}, left, {}, right},
         track_of({in_right, in_left}),
         "[2, 1]"},
        {"samples outside the picture are in no zone",
         {{{0, 0}, {99, 0}, {99, 99}, {0, 99}}},
         track_of({{-1, 5}, {100, 5}, {5, 100}}),
         "[]"},
        {"a track that never enters a zone", {left, right}, track_of({outside, outside}), "[]"},
        {"no zones", {}, track_of({in_left, in_right}), "[]"},
        {"no track", {left}, {}, "[]"},
        {"the records before the animal was first found visit no zone",
         {{{0, 0}, {9, 0}, {9, 9}, {0, 9}}, left},
         track_of({{0, 0}, {0, 0}, in_left, {5, 5}}),
         "[2, 1]"},
        {"an animal never found visits no zone",
         {{{0, 0}, {9, 0}, {9, 9}, {0, 9}}},
         track_of({{0, 0}, {0, 0}}),
         "[]"},
    };
    for (const auto& c : cases) {
        // EXPECT lets the remaining cases run after a failure, and the case name tells which one
        // broke.
        EXPECT_EQ(velt::zone_order(c.zones, picture, c.track), c.text) << c.name;
    }
}

// Append moves the drawn vertices from the buffer to the finished polygons. `right` stays in the
// buffer, so the sample in it adds nothing and `left` is zone 1.
TEST(ZoneOrder, APolygonStillBeingDrawnIsNoZone) {
    velt::PolygonSeries series;
    series.buffer = left;
    series.Append();
    series.buffer = right;
    EXPECT_EQ(velt::zone_order(series.points, picture, track_of({in_right, in_left})), "[1]");
}

TEST(ZoneOrder, TextListsTheNumbersInDecimal) {
    EXPECT_EQ(velt::order_text({}), "[]");
    EXPECT_EQ(velt::order_text({7}), "[7]");
    EXPECT_EQ(velt::order_text({1, 12, 3}), "[1, 12, 3]");
}
