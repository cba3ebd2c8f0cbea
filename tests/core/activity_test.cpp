/*
 * Checks how a track is cut into equal parts, how far the animal moves in each, and how those
 * lengths become a picture or a table. activity_parts yields sample ranges and lengths,
 * activity_lines turns them into coloured segments, and activity_graph goes from the track to the
 * finished picture, while the CSV functions take bare lengths. The tracks are built so that the
 * expected numbers can be worked out by hand. The file tests write into a temporary folder and
 * compare names, contents and permissions.
 */
#include "core/analysis/activity.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracks.hpp"

namespace fs = std::filesystem;
using velt::ActivityLine;
using velt::ActivityPart;
using velt::Track;
using velt::testing::track_of;

namespace {

// A track of `n` samples walking right one pixel per sample.
Track walk(size_t n) {
    std::vector<cv::Point> points;
    for (size_t i = 0; i < n; ++i) points.emplace_back(static_cast<int>(i), 0);
    return track_of(points);
}

// Pairs of samples, pair k moving `steps[k]` pixels (a 3-4-5 triangle scaled),
// and a jump of 1000 pixels between pairs that belongs to no part. The first
// sample lies off (0, 0), where leading unfound records sit.
Track pairs(const std::vector<int>& steps) {
    std::vector<cv::Point> points;
    int x = 1;
    for (int step : steps) {
        points.emplace_back(x, 0);
        // Sides of 3s and 4s give a distance of 5s: a step of 2 goes from (1, 0) to (7, 8), which
        // is 10 pixels. Cutting n pairs into n parts puts each jump on a boundary, where it is not
        // counted.
        points.emplace_back(x + 3 * step, 4 * step);
        x += 1000;
    }
    return track_of(points);
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // st_mode also holds the file type; the mask keeps the permission bits with setuid, setgid and
    // sticky.
    return st.st_mode & 07777;
}

mode_t current_umask() {
    // The umask can only be read by setting it, so it is cleared and put back at once. It belongs
    // to the whole process: nothing that creates files may come between the two calls.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string text_of(const fs::path& p) {
    auto read = velt::read_file(p);
    // The error takes the place of the contents, so a failed comparison prints why the file could
    // not be read.
    return read ? *read : "(unreadable: " + read.error() + ")";
}

// Takes x before y, while Mat::at wants the row first. The picture must be CV_8UC4 for this
// element type.
cv::Vec4b pixel(const cv::Mat& picture, int x, int y) { return picture.at<cv::Vec4b>(y, x); }

const cv::Vec4b white(255, 255, 255, 255);

}  // namespace

TEST(ActivityParts, TenPartsOfAThousandSamplesHoldAHundredEach) {
    const auto parts = velt::activity_parts(walk(1000), 10);
    ASSERT_EQ(parts.size(), 10u);
    for (size_t k = 0; k < parts.size(); ++k) {
        EXPECT_EQ(parts[k].first, 100 * k) << "part " << k;
        // last is inclusive. With whole boundaries neighbouring parts share no sample, which is
        // why one step is lost between them.
        EXPECT_EQ(parts[k].last, 100 * k + 99) << "part " << k;
        EXPECT_DOUBLE_EQ(parts[k].start, 100.0 * static_cast<double>(k)) << "part " << k;
        EXPECT_DOUBLE_EQ(parts[k].end, 100.0 * static_cast<double>(k + 1)) << "part " << k;
        // 99 steps of one pixel; the step into the next part counts in neither.
        EXPECT_DOUBLE_EQ(parts[k].length, 99.0) << "part " << k;
    }
}

TEST(ActivityParts, UnevenDivisionsFollowTheRealBoundaries) {
    // 10 samples in 3 parts: boundaries 0, 3.33, 6.67, 10.
    const auto parts = velt::activity_parts(walk(10), 3);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].first, 0u);
    EXPECT_EQ(parts[0].last, 3u);
    EXPECT_EQ(parts[1].first, 3u);  // trunc(3.33): sample 3 is in both
    EXPECT_EQ(parts[1].last, 6u);
    EXPECT_EQ(parts[2].first, 6u);
    EXPECT_EQ(parts[2].last, 9u);
    // Samples 3 to 6 make three steps. Because a fractional boundary leaves its sample in both
    // parts, no step is lost here: the parts hold 3 steps each, all 9 of the walk.
    EXPECT_DOUBLE_EQ(parts[1].length, 3.0);
}

TEST(ActivityParts, MorePartsThanSamplesStillHoldASampleEach) {
    const Track track = pairs({1, 2});  // 4 samples: steps of 5, 1000-ish, 10
    const auto parts = velt::activity_parts(track, 10);
    ASSERT_EQ(parts.size(), 10u);
    std::vector<int> seen(track.size(), 0);
    for (size_t k = 0; k < parts.size(); ++k) {
        const ActivityPart& part = parts[k];
        ASSERT_LE(part.first, part.last) << "part " << k;
        // Must stop the test on failure, since part.last is used below as an index into seen.
        ASSERT_LT(part.last, track.size()) << "part " << k;
        // A part is 4 / 10 = 0.4 samples wide, so it can cross at most one whole boundary and
        // touch two samples.
        EXPECT_LE(part.last - part.first, 1u) << "part " << k;
        if (part.first == part.last) {
            EXPECT_EQ(part.length, 0.0) << "part " << k;
        }
        for (size_t i = part.first; i <= part.last; ++i) ++seen[i];
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << "sample " << i;
    // Part 2 spans 0.8 … 1.2: samples 0 and 1, the first pair's step of 5.
    EXPECT_EQ(parts[2].first, 0u);
    EXPECT_EQ(parts[2].last, 1u);
    EXPECT_DOUBLE_EQ(parts[2].length, 5.0);
}

TEST(ActivityParts, NoPartsForZeroOrNegativePartsOrAnEmptyTrack) {
    EXPECT_TRUE(velt::activity_parts(walk(5), 0).empty());
    EXPECT_TRUE(velt::activity_parts(walk(5), -3).empty());
    EXPECT_TRUE(velt::activity_parts({}, 4).empty());
}

TEST(ActivityParts, LengthsAreEuclideanStepsTimesTheFactor) {
    // Pairs of 5 and 10 pixels; the 1000-pixel jumps between pairs are lost.
    const auto parts = velt::activity_parts(pairs({1, 2, 0}), 3, 0.5);
    // 5, 10 and 0 pixels times 0.5. These products are exact in binary, so the doubles can be
    // compared with ==.
    EXPECT_EQ(velt::part_lengths(parts), (std::vector<double>{2.5, 5.0, 0.0}));
}

TEST(ActivityLines, PolylineThroughTheEndsOfTheParts) {
    // 8 samples in 4 parts of two: lengths 10, 20, 0 and 5 pixels.
    const Track track = pairs({2, 4, 0, 1});
    const auto parts = velt::activity_parts(track, 4, 1.0);
    const auto lines = velt::activity_lines(parts, track.size(), {100, 50});
    // Each part gives one point, so four parts give three segments. Part 0 ends at sample 2 of 8,
    // x = 100 * 2 / 8 = 25; its length 10 is half the largest, 20, so y = 50 - 25 = 25. The last
    // part's 5 gives level 0.25 and y = 37.5, drawn at 38. Colours are in BGRA order and follow
    // the level at the left end, with 127.5 cut to 127.
    const std::vector<ActivityLine> expected = {
        {{25, 25}, {50, 0}, {127, 0, 127, 255}},  // level 0.5 at its left end
        {{50, 0}, {75, 50}, {0, 0, 255, 255}},    // the largest: red
        {{75, 50}, {100, 38}, {255, 0, 0, 255}},  // nothing: blue
    };
    EXPECT_EQ(lines, expected);
}

TEST(ActivityLines, NoMovementLiesAlongTheBottomInBlue) {
    const Track still = track_of(std::vector<cv::Point>(30, {7, 9}));
    // Every length is zero whatever the factor, so the largest is zero too and cannot serve as a
    // divisor; the level has to come out as 0, at y = 40.
    for (double factor : {1.0, 0.0, -2.0}) {
        const auto lines =
            velt::activity_lines(velt::activity_parts(still, 3, factor), 30, {90, 40});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], (ActivityLine{{30, 40}, {60, 40}, {255, 0, 0, 255}})) << factor;
        EXPECT_EQ(lines[1], (ActivityLine{{60, 40}, {90, 40}, {255, 0, 0, 255}})) << factor;
    }
}

TEST(ActivityLines, AFactorOfZeroFlattensAMovingTrack) {
    const Track track = pairs({2, 4});
    const auto lines = velt::activity_lines(velt::activity_parts(track, 2, 0.0), 4, {10, 10});
    // The parts move 10 and 20 pixels, but the factor makes both lengths 0. Two parts end at x = 5
    // and x = 10, which leaves one segment.
    EXPECT_EQ(lines, (std::vector<ActivityLine>{{{5, 10}, {10, 10}, {255, 0, 0, 255}}}));
}

TEST(ActivityGraph, WhitePictureWithTheLinesDrawn) {
    const Track track = pairs({2, 4, 0, 1});
    auto graph = velt::activity_graph(track, 100, 50, 4, 1.0);
    ASSERT_TRUE(graph) << graph.error();
    const cv::Mat& picture = graph->picture;
    ASSERT_EQ(picture.type(), CV_8UC4);
    ASSERT_EQ(picture.size(), cv::Size(100, 50));
    EXPECT_EQ(graph->lines.size(), 3u);
    // Points on the purple and the red segment, and the blue one in column 90.
    EXPECT_EQ(pixel(picture, 35, 15), cv::Vec4b(127, 0, 127, 255));
    // The red segment runs from (50, 0) to (75, 50), two rows down per column, so x = 60 gives y =
    // 20.
    EXPECT_EQ(pixel(picture, 60, 20), cv::Vec4b(0, 0, 255, 255));
    bool blue_in_column = false;
    // The blue segment from (75, 50) to (100, 38) passes x = 90 at y = 42.8, between two rows, so
    // the whole column is searched.
    for (int y = 0; y < picture.rows; ++y) {
        blue_in_column = blue_in_column || pixel(picture, 90, y) == cv::Vec4b(255, 0, 0, 255);
    }
    EXPECT_TRUE(blue_in_column);
    // Nothing starts at x = 0: the first point is the end of part 0.
    for (int y = 0; y < picture.rows; ++y) {
        // The first point is at x = 25; stopping before 20 leaves room for the thickness of the
        // line.
        for (int x = 0; x < 20; ++x) ASSERT_EQ(pixel(picture, x, y), white) << x << ", " << y;
    }
}

TEST(ActivityGraph, TheJumpToTheFirstFoundRecordIsNoMovement) {
    // Ten records at (0, 0) before the animal is found at (300, 400), then
    // ten steps of 5 pixels.
    std::vector<cv::Point> points(10, {0, 0});
    // Eleven records make ten steps of (3, 4), 5 pixels each. With the ten before them the track
    // has 21, seven to a part.
    for (int i = 0; i <= 10; ++i) points.emplace_back(300 + 3 * i, 400 + 4 * i);
    const Track track = track_of(points);
    auto graph = velt::activity_graph(track, 100, 50, 3, 1.0);
    ASSERT_TRUE(graph.ok()) << graph.error();
    // The parts still cut the whole track in three: 0-6, 7-13, 14-20.
    ASSERT_EQ(graph->parts.size(), 3u);
    EXPECT_EQ(graph->parts[1].first, 7u);
    EXPECT_EQ(graph->parts[1].last, 13u);
    EXPECT_DOUBLE_EQ(graph->parts[0].length, 0.0);
    EXPECT_DOUBLE_EQ(graph->parts[1].length, 15.0);  // from record 10 to 13
    EXPECT_DOUBLE_EQ(graph->parts[2].length, 30.0);

    // activity_parts measures from where it is told.
    EXPECT_DOUBLE_EQ(velt::activity_parts(track, 3, 1.0)[1].length, 515.0);
    // The last argument is the record to measure from. The 515 above is the 500 pixel jump plus
    // three steps of 5. From record 12 only the step to 13 remains, 5 * 2.0 = 10; record 14 lies
    // past part 1, so nothing is left.
    EXPECT_DOUBLE_EQ(velt::activity_parts(track, 3, 2.0, 12)[1].length, 10.0);
    EXPECT_DOUBLE_EQ(velt::activity_parts(track, 3, 1.0, 14)[1].length, 0.0);
}

TEST(ActivityGraph, OnePartOrNoneLeavesThePictureWhite) {
    for (int parts : {1, 0, -5}) {
        auto graph = velt::activity_graph(walk(20), 30, 20, parts, 1.0);
        ASSERT_TRUE(graph) << graph.error();
        // reshape(1) lays the four channels out as one, which countNonZero requires; the alpha
        // bytes are checked with the rest.
        EXPECT_EQ(cv::countNonZero(graph->picture.reshape(1) != 255), 0) << parts;
        // One part is still measured, but a single point makes no segment. Zero and negative
        // counts give no parts and no error.
        EXPECT_EQ(graph->parts.size(), static_cast<size_t>(std::max(parts, 0)));
    }
}

TEST(ActivityGraph, RefusesWhatCannotBeDrawn) {
    struct Case {
        Track track;
        // 64 bits wide, so that 3000000000 reaches the check unchanged instead of wrapping in an
        // int.
        int64_t width;
        int64_t height;
        std::string message;
    };
    const std::vector<Case> cases = {
        {walk(5), 0, 10, "Width must be a whole number from 1 to 16000"},
        {walk(5), 10, -1, "Height must be a whole number from 1 to 16000"},
        {{}, 10, 10, "The track is empty: there is no activity to show."},
        {walk(5), 3000000000, 10, "Width must be a whole number from 1 to 16000"},
        {walk(5), 40000, 40000, "Width must be a whole number from 1 to 16000"},
        {walk(5), 16000, 16001, "Height must be a whole number from 1 to 16000"},
    };
    for (const Case& c : cases) {
        auto graph = velt::activity_graph(c.track, c.width, c.height, 3, 1.0);
        ASSERT_FALSE(graph) << c.message;
        EXPECT_EQ(graph.error(), c.message);
        // check_activity must refuse with the same words as activity_graph. When both sides are
        // too large, as in 40000 by 40000, the width is the one reported.
        EXPECT_EQ(velt::check_activity(c.track, c.width, c.height, 3).error(), c.message);
    }
}

TEST(ActivityText, ListOfLengths) {
    EXPECT_EQ(velt::activity_list_text({5.0, 0.0, 12.3456}), "[5.000, 0.000, 12.346]");
    EXPECT_EQ(velt::activity_list_text({}), "[]");
}

TEST(ActivityCsv, ThirdOfTenPartsOfAHundredSeconds) {
    std::vector<double> lengths(10, 0.0);
    lengths[2] = 12.5;
    const std::string text = velt::activity_csv_text(lengths, "cm", 100.0);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(text.substr(from, at - from));
    }
    // The text has no newline at its end, so the last row is collected after the loop; a trailing
    // newline would add an empty twelfth entry.
    lines.push_back(text.substr(from));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "s;cm");
    EXPECT_EQ(lines[1], "0,000;0,000");
    // The first column is the time at which the part starts: part 2 of 10 in 100 seconds starts at
    // 20. Numbers use a decimal comma, hence the semicolon between columns.
    EXPECT_EQ(lines[3], "20,000;12,500");
    EXPECT_EQ(lines[10], "90,000;0,000");
}

TEST(ActivityCsv, WholeTextForEachUnit) {
    struct Case {
        std::vector<double> lengths;
        std::string unit;
        double duration;
        std::string text;
    };
    // Carriage returns are dropped from the unit wherever they stand. A duration of 0 puts the row
    // at time 0, and no lengths leave the header alone, without a newline.
    const std::vector<Case> cases = {
        {{1.5, 0.25}, "cm\r", 4.0, "s;cm\n0,000;1,500\n2,000;0,250"},
        {{3.0}, "pix", 0.0, "s;pix\n0,000;3,000"},
        {{}, "pix", 10.0, "s;pix"},
        {{1.0, 2.0, 3.0}, "m\rm", 1.0, "s;mm\n0,000;1,000\n0,333;2,000\n0,667;3,000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velt::activity_csv_text(c.lengths, c.unit, c.duration), c.text) << c.text;
    }
}

TEST(ActivityCsv, FileNameFromThePickedName) {
    // An ending of exactly .png is replaced and one of .csv is kept; other names get .csv added.
    // The match respects case and needs the dot, so graph.PNG and png are both extended.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"activity", "activity.csv"},
        {"graph.png", "graph.csv"},
        {"data.csv", "data.csv"},
        {"/trials/run.1.png", "/trials/run.1.csv"},
        {"graph.PNG", "graph.PNG.csv"},
        {"table.png.csv", "table.png.csv"},
        {"png", "png.csv"},
        {".png", ".csv"},
        {"csv", "csv.csv"},
    };
    for (const auto& [picked, written] : cases) {
        EXPECT_EQ(velt::activity_csv_path(picked), written) << picked;
    }
}

TEST(ActivityCsv, ThePickedFileIsNeverTouched) {
    velt::testing::TempDir dir;
    // A fresh 0644 file under the current umask. The older table is created with 0600, so the
    // check also shows that its mode is not carried over.
    const mode_t expected_mode = 0644 & ~current_umask();
    for (const std::string picked : {"graph.png", "activity"}) {
        const fs::path picked_path = dir / picked;
        const fs::path csv = velt::activity_csv_path(picked_path.string());
        ASSERT_TRUE(velt::write_file_atomic(picked_path, "a picture", fs::perms(0600)));
        ASSERT_TRUE(
            velt::write_file_atomic(csv, "an older and much longer table", fs::perms(0600)));

        ASSERT_TRUE(velt::write_activity_csv(picked_path.string(), {1.0, 2.0}, "cm", 10.0));
        EXPECT_EQ(text_of(picked_path), "a picture") << picked;
        // The older table is longer than the new one, so comparing the whole text would reveal any
        // leftover tail.
        EXPECT_EQ(text_of(csv), "s;cm\n0,000;1,000\n5,000;2,000") << picked;
        EXPECT_EQ(mode_of(csv), expected_mode) << picked;
    }
}

TEST(ActivityCsv, AFailedWriteIsReportedAndLeavesNothing) {
    velt::testing::TempDir dir;
    const fs::path picked = dir / "no-folder" / "graph.png";
    const velt::Status written = velt::write_activity_csv(picked.string(), {1.0}, "pix", 1.0);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find("no-folder"), std::string::npos) << written.error();
    // The missing folder must not be created as a side effect of the attempt.
    EXPECT_FALSE(fs::exists(dir / "no-folder"));
}
