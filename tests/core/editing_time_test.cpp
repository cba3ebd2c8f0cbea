#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/editing/time_removal.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::frames_of;

namespace {

using velt::Coordinate;
using velt::Track;

Coordinate record(int64_t frame, int64_t tag) {
    Coordinate c;
    c.X = tag;
    c.Y = 2 * tag;
    c.Frame_N = frame;
    c.Frame_Time = "t" + std::to_string(tag);
    c.Is_Valid = tag % 3 == 0;
    c.Dx = tag + 5;
    c.Dy = tag - 5;
    c.Delta = tag * 0.125;
    return c;
}

// Frames 1 to n, each tagged with 1000 + its frame number.
Track hundred(int64_t n = 100) {
    Track track;
    for (int64_t f = 1; f <= n; ++f) track.push_back(record(f, 1000 + f));
    return track;
}

struct RemovalCase {
    std::string name;
    size_t start;
    size_t end;
    int64_t first_copied;  // frames first_copied to last_copied take the position of `source`
    int64_t last_copied;
    int64_t source;
};

// Frame `frame` of hundred() as a removal leaves it: its own fields, the
// position of `source` when copied, and the distance from the position
// before as its Delta when it or the frame before was copied.
Coordinate after_removal(const Track& track, const RemovalCase& c, int64_t frame) {
    auto copied = [&](int64_t f) { return f >= c.first_copied && f <= c.last_copied; };
    auto position = [&](int64_t f) {
        return track[static_cast<size_t>((copied(f) ? c.source : f) - 1)];
    };
    Coordinate expected = track[static_cast<size_t>(frame - 1)];
    expected.X = position(frame).X;
    expected.Y = position(frame).Y;
    if (copied(frame) || copied(frame - 1)) {
        expected.Delta = 0.0;
        if (frame > 1) {
            expected.Delta = std::hypot(static_cast<double>(expected.X - position(frame - 1).X),
                                        static_cast<double>(expected.Y - position(frame - 1).Y));
        }
    }
    return expected;
}

class RemovalCases : public testing::TestWithParam<RemovalCase> {};

TEST_P(RemovalCases, TheRangeTakesThePositionBeforeIt) {
    const RemovalCase& c = GetParam();
    const Track track = hundred();
    auto result = velt::remove_time_range(track, c.start, c.end);
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_EQ(result->size(), 100u);
    for (int64_t frame = 1; frame <= 100; ++frame) {
        Coordinate expected = after_removal(track, c, frame);
        const Coordinate& got = (*result)[static_cast<size_t>(frame - 1)];
        EXPECT_DOUBLE_EQ(got.Delta, expected.Delta) << "frame " << frame;
        expected.Delta = got.Delta;
        EXPECT_EQ(got, expected) << "frame " << frame;
    }
}

// On a block with a line for every frame, repeating over the range gives
// what removing it does.
TEST_P(RemovalCases, ABlockWithEveryFrameGetsTheSameTrack) {
    const RemovalCase& c = GetParam();
    auto removed = velt::remove_time_range(hundred(), c.start, c.end);
    ASSERT_TRUE(removed.ok()) << removed.error();
    EXPECT_EQ(velt::repeat_over_range(hundred(), c.start, c.end), *removed);
}

INSTANTIATE_TEST_SUITE_P(
    TimeRemoval, RemovalCases,
    testing::Values(RemovalCase{"start_10_end_20", 10, 20, 11, 20, 10},
                    // The selection's last record is the track's: it moves too.
                    RemovalCase{"start_90_end_100", 90, 100, 91, 100, 90},
                    RemovalCase{"start_99_end_100_the_last_record_alone", 99, 100, 100, 100, 99},
                    RemovalCase{"start_0_end_10", 0, 10, 1, 10, 11},
                    RemovalCase{"an_empty_range", 40, 40, 0, -1, 0},
                    RemovalCase{"a_range_past_the_end_is_cut", 95, 5000, 96, 100, 95},
                    RemovalCase{"the_whole_track_takes_the_last_position", 0, 100, 1, 100, 100}),
    [](const auto& info) { return info.param.name; });

TEST(TimeRemoval, AnEmptyListGivesAnEmptyTrack) {
    auto result = velt::remove_time_range({}, 0, 3);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->empty());
}

TEST(TimeRemoval, ARemovalOnAnimalTwoKeepsTheOtherAnimalsRecordForRecord) {
    const Track first = hundred(30);
    Track second = hundred(40);
    Track third;
    for (int64_t f = 1; f <= 25; ++f) third.push_back(record(f, 3000 + f));
    // Repeated frames, in the chosen track too, are not a removal's business.
    third.push_back(record(25, 9999));
    second.push_back(record(40, 8888));

    auto tracks = velt::remove_animal_time_range({first, second, third}, 2, 5, 15);
    ASSERT_TRUE(tracks.ok()) << tracks.error();
    ASSERT_EQ(tracks->size(), 3u);
    EXPECT_EQ((*tracks)[0], first);
    EXPECT_EQ((*tracks)[2], third);

    const Track& edited = (*tracks)[1];
    ASSERT_EQ(edited.size(), second.size());
    for (size_t i = 0; i < edited.size(); ++i) {
        Coordinate expected = second[i];
        if (i >= 5 && i < 15) {
            expected.X = second[4].X;
            expected.Y = second[4].Y;
            expected.Delta = 0.0;
        }
        if (i == 15) {
            expected.Delta = std::hypot(static_cast<double>(second[15].X - second[4].X),
                                        static_cast<double>(second[15].Y - second[4].Y));
        }
        EXPECT_DOUBLE_EQ(edited[i].Delta, expected.Delta) << "position " << i;
        expected.Delta = edited[i].Delta;
        EXPECT_EQ(edited[i], expected) << "position " << i;
    }
}

// An animal that was not found in frames 78 to 171 has no lines for them; a
// removal of positions 100 to 399 after that gap changes only those
// positions and adds no line.
TEST(TimeRemoval, ABlockWithAGapGetsNoNewLines) {
    Track block;
    for (int64_t f = 1; f <= 77; ++f) block.push_back(record(f, 3000 + f));
    for (int64_t f = 172; f <= 700; ++f) block.push_back(record(f, 3000 + f));

    auto tracks = velt::remove_animal_time_range({hundred(700), hundred(700), block}, 3, 100, 400);
    ASSERT_TRUE(tracks.ok()) << tracks.error();
    const Track& edited = (*tracks)[2];
    ASSERT_EQ(frames_of(edited), frames_of(block));
    for (size_t i = 0; i < block.size(); ++i) {
        const bool selected = i >= 100 && i < 400;
        EXPECT_EQ(edited[i].X, block[selected ? 99 : i].X) << "position " << i;
        EXPECT_EQ(edited[i].Y, block[selected ? 99 : i].Y) << "position " << i;
        EXPECT_EQ(edited[i].Frame_N, block[i].Frame_N) << "position " << i;
        EXPECT_EQ(edited[i].Frame_Time, block[i].Frame_Time) << "position " << i;
        if (i != 400) {
            EXPECT_EQ(edited[i].Delta, selected ? 0.0 : block[i].Delta) << "position " << i;
        }
    }
    // The line after the range steps from the position the range took.
    EXPECT_DOUBLE_EQ(edited[400].Delta,
                     std::hypot(static_cast<double>(block[400].X - block[99].X),
                                static_cast<double>(block[400].Y - block[99].Y)));

    // A selection that starts at the first record takes the first after it.
    const Track from_start = velt::repeat_over_range(block, 0, 80);
    ASSERT_EQ(frames_of(from_start), frames_of(block));
    EXPECT_EQ(from_start[0].X, block[80].X);
    EXPECT_EQ(from_start[79].X, block[80].X);
    EXPECT_EQ(from_start[80].X, block[80].X);
    EXPECT_EQ(from_start[80].Delta, 0.0);
}

// The frames of a stretch of the uncertain list as positions of a track:
// both ends included, whatever the frame numbers, the largest too.
TEST(TimeRemoval, FrameRangesFindTheirPositionsUpToTheLargestFrame) {
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    const Track track{record(1, 1),           record(2, 2),           record(5, 5),
                      record(largest - 2, 6), record(largest - 1, 7), record(largest, 8)};
    struct Case {
        int64_t first;
        int64_t last;
        size_t from;
        size_t to;
    };
    const std::vector<Case> cases{{1, 1, 0, 1},
                                  {2, 4, 1, 2},
                                  {3, 4, 2, 2},
                                  {1, 5, 0, 3},
                                  {largest - 1, largest, 4, 6},
                                  {6, largest, 3, 6},
                                  {largest, largest, 5, 6},
                                  {5, 2, 2, 2}};
    for (const Case& c : cases) {
        const auto [from, to] = velt::frame_range_positions(track, c.first, c.last);
        EXPECT_EQ(from, c.from) << c.first << " to " << c.last;
        EXPECT_EQ(to, c.to) << c.first << " to " << c.last;
    }
}

// The pixels of `drawn` that differ from the grey background, by colour.
std::vector<std::pair<cv::Point, cv::Vec3b>> drawn_pixels(const cv::Mat& drawn, uchar grey) {
    std::vector<std::pair<cv::Point, cv::Vec3b>> pixels;
    for (int y = 0; y < drawn.rows; ++y) {
        for (int x = 0; x < drawn.cols; ++x) {
            const cv::Vec3b colour = drawn.at<cv::Vec3b>(y, x);
            if (colour != cv::Vec3b(grey, grey, grey)) pixels.push_back({{x, y}, colour});
        }
    }
    return pixels;
}

Track points(const std::vector<cv::Point>& at) {
    Track track;
    for (size_t i = 0; i < at.size(); ++i) {
        track.push_back(record(static_cast<int64_t>(i) + 1, 0));
        track.back().X = at[i].x;
        track.back().Y = at[i].y;
    }
    return track;
}

TEST(TimeSelectionDrawing, OneRecordDrawsNothingAndTwoDrawOneBlueSegment) {
    const cv::Mat grey(20, 30, CV_8UC1, cv::Scalar(100));
    const Track track = points({{2, 2}, {2, 10}, {20, 10}, {20, 2}});

    const cv::Mat one = velt::draw_time_selection(grey, track, 1, 2);
    ASSERT_EQ(one.type(), CV_8UC3);
    EXPECT_TRUE(drawn_pixels(one, 100).empty());
    EXPECT_TRUE(drawn_pixels(velt::draw_time_selection(grey, track, 3, 3), 100).empty());

    const auto two = drawn_pixels(velt::draw_time_selection(grey, track, 1, 3), 100);
    ASSERT_EQ(two.size(), 19u);  // (2, 10) to (20, 10)
    for (const auto& [at, colour] : two) {
        EXPECT_EQ(at.y, 10);
        EXPECT_EQ(colour, cv::Vec3b(255, 0, 0)) << at.x;
    }
}

TEST(TimeSelectionDrawing, ColoursTurnFromBlueToRedAlongTheSelection) {
    const cv::Mat grey(20, 30, CV_8UC1, cv::Scalar(100));
    // Three segments, m = 4: r = 0, 63, 127; each drawn over the one before.
    const Track track = points({{2, 2}, {2, 10}, {20, 10}, {20, 2}});
    const cv::Mat drawn = velt::draw_time_selection(grey, track, 0, 4);
    EXPECT_EQ(drawn.at<cv::Vec3b>(6, 2), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(drawn.at<cv::Vec3b>(10, 11), cv::Vec3b(255 - 63, 0, 63));
    EXPECT_EQ(drawn.at<cv::Vec3b>(6, 20), cv::Vec3b(255 - 127, 0, 127));
    // A selection past the end is cut there: the same drawing.
    EXPECT_EQ(cv::norm(drawn, velt::draw_time_selection(grey, track, 0, 40), cv::NORM_INF), 0);
    EXPECT_TRUE(drawn_pixels(velt::draw_time_selection(grey, track, 9, 40), 100).empty());
}

TEST(TimeRemoval, AnAnimalWithoutATrackIsAnError) {
    auto tracks = velt::remove_animal_time_range({hundred(3), hundred(3)}, 3, 0, 1);
    ASSERT_FALSE(tracks.ok());
    EXPECT_NE(tracks.error().find("animal 3"), std::string::npos);
    EXPECT_FALSE(velt::remove_animal_time_range({hundred(3)}, 0, 0, 1).ok());
}

}  // namespace
