/*
 * Checks the range guards that numbers pass before they size a picture, a loop or a list. The
 * first tests pin the wording and the accepted range, a table then tries the limits of the
 * analysis, smoothing and tracking checks, and the next test runs some of those functions at their
 * limits. The last two feed damaged headers to the file readers and expect results that follow the
 * blocks or the track instead. Tracks come from walk, whose even steps make path lengths easy to
 * work out.
 */
#include "core/common/bounded_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/analysis/activity.hpp"
#include "core/analysis/grid_cells.hpp"
#include "core/analysis/zone_stats.hpp"
#include "core/editing/smoothing.hpp"
#include "core/track/csv_table.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/tracking_params.hpp"
#include "fixtures/tracks.hpp"

using velt::Status;
using velt::Track;
using velt::testing::track_of;

namespace {

// Starts off (0, 0), where a track's leading unfound records sit.
Track walk(int n) {
    // The points are (1, 0), (2, 2), (3, 4) and so on, so each step is sqrt(5) long. The path
    // lengths expected further down rest on this.
    std::vector<cv::Point> points;
    for (int i = 0; i < n; ++i) points.emplace_back(i + 1, 2 * i);
    return track_of(points);
}

// Drops the track and keeps success or the message, so that smoothen fits the Status signature of
// the table of checks.
Status status_of(const velt::Result<Track>& result) {
    if (result) return {};
    return velt::Error{result.error()};
}

// Gives one more piece than there are line breaks: "a\nb" gives two, an empty text gives one empty
// piece, and a final line break adds an empty piece. The line counts expected below therefore also
// show that the texts do not end in a line break.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        // On the last piece end is npos, and the oversized length makes substr take the rest of
        // the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

TEST(BoundedNumber, MessagesNameTheRange) {
    EXPECT_EQ(velt::whole_bound_message("Parts", 1, 100000),
              "Parts must be a whole number from 1 to 100000");
    EXPECT_EQ(velt::real_bound_message("Radius", 0, 100000),
              "Radius must be a number from 0 to 100000");
}

TEST(BoundedNumber, WholeAndRealNumbersInsideTheirRange) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Whitespace around the number is accepted, but the rest must be plain digits: "1e1" is
    // refused although its value, 10, is in range. The twenty-digit number does not fit in 64 bits
    // and must be refused, not wrapped into the range.
    const Case typed[] = {{"1", true},
                          {"10", true},
                          {" 10\r", true},
                          {"0", false},
                          {"11", false},
                          {"-3", false},
                          {"", false},
                          {"2.5", false},
                          {"ten", false},
                          {"1e1", false},
                          {"99999999999999999999", false}};
    for (const Case& c : typed) {
        auto value = velt::read_bounded_whole("Parts", c.text, 1, 10);
        EXPECT_EQ(value.ok(), c.accepted) << "\"" << c.text << "\"";
        if (!value) {
            EXPECT_EQ(value.error(), "Parts must be a whole number from 1 to 10");
        }
    }
    EXPECT_EQ(*velt::read_bounded_whole("Parts", " 10\r", 1, 10), 10);
    EXPECT_EQ(*velt::bounded_whole("X", 640, 1, 640), 640);
    EXPECT_EQ(velt::bounded_whole("X", 641, 1, 640).error(),
              "X must be a whole number from 1 to 640");
    // The lowest 64-bit value has no positive counterpart, so a check that negated it would
    // overflow.
    EXPECT_EQ(velt::bounded_whole("X", INT64_MIN, 1, 640).error(),
              "X must be a whole number from 1 to 640");

    const double inf = std::numeric_limits<double>::infinity();
    for (double value : {0.0, 2.5, 100000.0}) {
        auto real = velt::bounded_real("Step", value, 0, 100000);
        ASSERT_TRUE(real) << value;
        EXPECT_EQ(*real, value);
    }
    // NaN compares false with both limits, so a check that only asked "below or above?" would let
    // it through.
    for (double value : {-0.5, 100000.5, inf, -inf, std::nan("")}) {
        EXPECT_EQ(velt::bounded_real("Step", value, 0, 100000).error(),
                  "Step must be a number from 0 to 100000")
            << value;
    }
}

// Every number that sizes a picture, a loop or a list, at its bound and one
// past it.
TEST(BoundedNumber, EachNumberAtItsBoundAndPastIt) {
    // The lambdas in the table hold this track and the background by reference, so both must
    // outlive the loop over the cases.
    const Track track = walk(5);
    // The grid limits come from this size: at most one column per pixel of width (640) and one row
    // per pixel of height (480).
    const cv::Size background(640, 480);
    struct Case {
        const char* what;
        int64_t bound;
        std::function<Status(int64_t)> check;
        std::string message;
    };
    // Each row varies one argument and keeps the others in range, so a refusal can only be about
    // the varied one. The values are passed as int64_t to keep large ones intact up to the check.
    const std::vector<Case> cases = {
        {"activity width", 16000,
         [&](int64_t v) { return velt::check_activity(track, v, 500, 10); },
         "Width must be a whole number from 1 to 16000"},
        {"activity height", 16000,
         [&](int64_t v) { return velt::check_activity(track, 1000, v, 10); },
         "Height must be a whole number from 1 to 16000"},
        {"activity parts", 100000,
         [&](int64_t v) { return velt::check_activity(track, 1000, 500, v); },
         "Parts must be a whole number from 1 to 100000"},
        {"grid columns", 640,
         [&](int64_t v) {
             auto grid = velt::cell_grid(background, {v, 2});
             return grid ? Status{} : Status{velt::Error{grid.error()}};
         },
         "X must be a whole number from 1 to 640"},
        {"grid rows", 480,
         [&](int64_t v) {
             auto grid = velt::cell_grid(background, {2, v});
             return grid ? Status{} : Status{velt::Error{grid.error()}};
         },
         "Y must be a whole number from 1 to 480"},
        {"smoothing radius", 100000,
         [&](int64_t v) { return status_of(velt::smoothen(track, v, 1.0, 10.0)); },
         "Radius must be a whole number from 0 to 100000"},
        {"blur", 10000, [](int64_t v) { return velt::check_blur(v); },
         "Blur radius must be a whole number from 1 to 10000"},
        {"buffer", 1000, [](int64_t v) { return velt::check_buffer(v); },
         "Buffer size must be a whole number from 1 to 1000"},
    };
    for (const Case& c : cases) {
        const Status at = c.check(c.bound);
        EXPECT_TRUE(at.ok()) << c.what << " at " << c.bound << ": " << at.error();
        // The two large values catch a narrowing to 32 bits before the check: 1 << 40 would turn
        // into 0, which is a valid radius, and INT64_MAX into -1.
        for (int64_t past : {c.bound + 1, int64_t{1} << 40, INT64_MAX}) {
            EXPECT_EQ(c.check(past).error(), c.message) << c.what << " at " << past;
        }
    }
}

TEST(BoundedNumber, AtTheBoundTheResultsAreThoseOfTheDefinitions) {
    const Track track = walk(5);
    auto graph = velt::activity_graph(track, 16000, 1, 100000, 1.0);
    ASSERT_TRUE(graph) << graph.error();
    ASSERT_EQ(graph->parts.size(), 100000u);
    EXPECT_EQ(graph->picture.size(), cv::Size(16000, 1));
    // Five samples in a hundred thousand parts: the parts still run from the first
    // sample to the last, and measure no more than the whole path.
    EXPECT_EQ(graph->parts.front().first, 0u);
    EXPECT_EQ(graph->parts.back().last, 4u);
    double total = 0.0;
    for (const velt::ActivityPart& part : graph->parts) total += part.length;
    // The small allowance absorbs the rounding that builds up while adding 100000 part lengths.
    EXPECT_LE(total, velt::get_coord_length(track) + 1e-9);

    auto tall = velt::activity_graph(track, 1, 16000, 2, 1.0);
    ASSERT_TRUE(tall) << tall.error();
    EXPECT_EQ(tall->picture.size(), cv::Size(1, 16000));
    // Five samples make four steps of sqrt(5), and two parts take two steps each. The comparison
    // is exact, without a tolerance.
    EXPECT_EQ(velt::part_lengths(tall->parts),
              (std::vector<double>{2 * std::sqrt(5.0), 2 * std::sqrt(5.0)}));

    // One cell per pixel is the finest grid allowed here, 307200 cells.
    auto grid = velt::cell_grid({640, 480}, {640, 480});
    ASSERT_TRUE(grid) << grid.error();
    EXPECT_EQ(grid->cells(), 640u * 480u);

    // Nothing is farther than 100000 pixels away: the position never moves.
    auto smoothed = velt::smoothen(track, 100000, 0.0, 10.0);
    ASSERT_TRUE(smoothed) << smoothed.error();
    ASSERT_EQ(smoothed->size(), track.size());
    // The input runs from X = 1 to X = 5, so a result that stays at 1 shows that every later
    // sample was held at the first.
    for (const velt::Coordinate& c : *smoothed) EXPECT_EQ(c.X, track.front().X);
}

TEST(AnimalCount, TheBlocksTheFileHasWhateverItsHeaderSays) {
    const std::string header = "Version: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\n";
    const std::string two_blocks = "[\n1: 1 1 0.000\n]\n[\n1: 5 5 0.000\n]";
    struct Case {
        std::string text;
        int64_t animals;
    };
    // The header number is capped by the blocks present: 2000000000 with two blocks gives 2, while
    // 1 with two blocks stays 1. A number that is negative, too large for 64 bits or not a number
    // gives 0. Without an Animals line the count is 1 even when there are two blocks, and it is
    // also 1 when the line is there but no block follows.
    const Case cases[] = {
        {header + "Animals: 2000000000\n" + two_blocks, 2},
        {header + "Animals: 99999999999999999999\n" + two_blocks, 0},
        {header + "Animals: 2\n" + two_blocks, 2},
        {header + "Animals: 1\n" + two_blocks, 1},
        {header + "Animals: 2\r\n" + two_blocks, 2},
        {header + "Animals: -4\n" + two_blocks, 0},
        {header + "Animals: two\n" + two_blocks, 0},
        {header + two_blocks, 1},
        {header + "Animals: 2000000000", 1},
        {"", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velt::animal_count(c.text), c.animals) << c.text;
    }
    EXPECT_EQ(velt::count_blocks(header + two_blocks), 2u);
    // A block counts by its opening line alone, closed or not, and that line must be exactly "[":
    // a space after it is enough to miss it.
    EXPECT_EQ(velt::count_blocks("[\n[\n]"), 2u);
    EXPECT_EQ(velt::count_blocks("[ \n]"), 0u);
}

// Frames and Duration values of a damaged file only ever scale numbers: the
// results follow the track, whatever the header claims.
TEST(AbsurdHeaderNumbers, NeverSizeALoopOrMemory) {
    const Track track = walk(4);
    // The last two are the largest 64-bit value and one that no longer fits.
    for (const char* frames : {"-5", "0", "9223372036854775807", "99999999999999999999"}) {
        // These cover a negative time, values that are not finite, and both extremes of size;
        // dividing by 1e-300 gives an enormous rate.
        for (const char* duration : {"-1", "nan", "inf", "1e308", "1e-300"}) {
            const std::string text = std::string("Frames: ") + frames + "\nDuration: " + duration +
                                     "\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n"
                                     "1: 0 0 0.000\n]";
            const std::string context = std::string(frames) + " frames, " + duration + " s";
            // The text holds one record and the track four samples, so five lines show that the
            // rows follow the track and not the text.
            EXPECT_EQ(split(velt::make_csv_table(text, track)).size(), track.size() + 1) << context;
            EXPECT_EQ(split(velt::track_stats(track, text)).size(), 3u) << context;
            const velt::TrackTiming timing = velt::track_timing(text);
            // Two part lengths give three lines whatever the duration is.
            EXPECT_EQ(split(velt::activity_csv_text({1.0, 2.0}, "pix", timing.duration)).size(), 3u)
                << context;
            auto smoothed = velt::smoothen(track, 1, 5.0, timing.duration);
            // A damaged duration may make smoothen refuse, which is accepted here; only a returned
            // track must keep its number of samples.
            if (smoothed) {
                EXPECT_EQ(smoothed->size(), track.size()) << context;
            }
        }
    }
}
