#include "core/analysis/distances.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/diagnostics.hpp"
#include "core/track/calibration.hpp"
#include "fixtures/tracks.hpp"

using velt::Track;
using velt::testing::track_of;

namespace {

// The diagnostic lines written while it lives.
class CapturedLines {
public:
    CapturedLines() {
        velt::set_diagnostic_sink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedLines() { velt::set_diagnostic_sink(velt::standard_output_sink()); }
    std::vector<std::string> lines;
};

Track line_of(int length, int y = 0) {
    std::vector<cv::Point> points;
    for (int i = 0; i < length; ++i) points.push_back({i, y});
    return track_of(points);
}

double mean(const Track& a, const Track& b, double parts) {
    auto samples = velt::distance_samples(parts);
    EXPECT_TRUE(samples.ok()) << samples.error();
    auto m = velt::mean_distance(a, b, samples.ok() ? *samples : 0, "A", "B");
    EXPECT_TRUE(m.ok()) << m.error();
    if (!m.ok()) return -1.0;
    EXPECT_EQ(m->left_out, 0);
    return m->pixels;
}

}  // namespace

TEST(MeanDistance, SamplesBothTracksAtTheSameFractionsOfTheirLength) {
    const CapturedLines captured;
    // Sample i pairs (a, 0) with (b, 10): a - b horizontally, 10 vertically.
    const double m = mean(line_of(100), line_of(50, 10), 4);
    ASSERT_EQ(captured.lines.size(), 5u);
    EXPECT_EQ(captured.lines[0], "0 0 0 -10");
    EXPECT_EQ(captured.lines[1], "25 12 13 -10");
    EXPECT_EQ(captured.lines[2], "50 25 25 -10");
    EXPECT_EQ(captured.lines[3], "75 37 38 -10");
    EXPECT_EQ(captured.lines[4].rfind("Sum: ", 0), 0u) << captured.lines[4];
    const double expected =
        (10.0 + std::hypot(13.0, 10.0) + std::hypot(25.0, 10.0) + std::hypot(38.0, 10.0)) / 4.0;
    EXPECT_NEAR(m, expected, 1e-9);
}

TEST(MeanDistance, PartsAreTruncatedTowardZero) {
    struct Case {
        double parts;
        int64_t samples;
    };
    for (const Case& c : {Case{2.9, 2}, Case{4.0, 4}, Case{0.99, 0}, Case{-3.5, 0}, Case{0.0, 0},
                          Case{1e5, 100'000}}) {
        auto samples = velt::distance_samples(c.parts);
        ASSERT_TRUE(samples.ok()) << c.parts << ": " << samples.error();
        EXPECT_EQ(*samples, c.samples) << c.parts;
    }
    // 2.9 parts: samples at 0 and 2 of 4 points (5 and 10 away), divided by 2.
    const Track origin = track_of({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    const Track away = track_of({{3, 4}, {30, 40}, {6, 8}, {300, 400}});
    EXPECT_DOUBLE_EQ(mean(origin, away, 2.9), 7.5);
}

TEST(MeanDistance, TooManyPartsAreRefused) {
    for (double parts : {1e5 + 1, 1e300, std::numeric_limits<double>::infinity()}) {
        auto samples = velt::distance_samples(parts);
        ASSERT_FALSE(samples.ok()) << parts;
        EXPECT_EQ(samples.error(), "Parts must be a whole number from 1 to 100000");
    }
}

TEST(MeanDistance, ResultLineAndCalibration) {
    const CapturedLines quiet;
    EXPECT_EQ(velt::distance_text(mean(line_of(30), line_of(30), 7), 1.0, "pix"), "0.000 pix");
    // 30 pixels apart throughout, at 0.1 cm per pixel.
    const velt::Calibration cm = velt::calibration("Coefficient: 0.1\nUnits: cm\n[\n]");
    EXPECT_EQ(velt::distance_text(mean(line_of(20), line_of(20, 30), 5), cm.factor, cm.unit),
              "3.000 cm");
}

TEST(MeanDistance, ATrackWithoutCoordinatesIsNamedInsteadOfANumber) {
    const CapturedLines quiet;
    auto first = velt::mean_distance({}, line_of(5), 3, "Animal 1", "Animal 2");
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().rfind("Animal 1 has no coordinates", 0), 0u) << first.error();
    auto second = velt::mean_distance(line_of(5), {}, 1, "Animal 1", "Animal 2");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().rfind("Animal 2 has no coordinates", 0), 0u) << second.error();
    // No sample asked for: nothing to sample, 0.
    auto none = velt::mean_distance({}, {}, 0, "Animal 1", "Animal 2");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none->pixels, 0.0);
}

// Animal 1 walks along y = 0 and animal 2 follows 30 pixels below it; the
// tracker lost animal 1 in frames 4 to 9 and animal 2 in frames 15 to 16.
struct TwoAnimals {
    Track first;
    Track second;
};

TwoAnimals animals_with_gaps() {
    TwoAnimals animals;
    for (int frame = 1; frame <= 20; ++frame) {
        const Track step = track_of({{frame * 3, 0}, {frame * 3, 30}});
        velt::Coordinate a = step[0];
        velt::Coordinate b = step[1];
        a.Frame_N = b.Frame_N = frame;
        if (frame < 4 || frame > 9) animals.first.push_back(a);
        if (frame != 15 && frame != 16) animals.second.push_back(b);
    }
    return animals;
}

TEST(PairByFrame, KeepsTheFramesBothAnimalsHaveAndCountsTheOthers) {
    const TwoAnimals animals = animals_with_gaps();
    const velt::FramePairs pairs = velt::pair_by_frame(animals.first, animals.second);
    const std::vector<int64_t> both = {1, 2, 3, 10, 11, 12, 13, 14, 17, 18, 19, 20};
    EXPECT_EQ(velt::testing::frames_of(pairs.first), both);
    EXPECT_EQ(velt::testing::frames_of(pairs.second), both);
    // Frames 4 to 9 have only animal 2, frames 15 and 16 only animal 1.
    EXPECT_EQ(pairs.one_sided, 8);
    for (size_t i = 0; i < pairs.first.size(); ++i) {
        EXPECT_EQ(pairs.first[i].X, pairs.second[i].X) << "frame " << pairs.first[i].Frame_N;
    }
}

TEST(PairByFrame, MatchedFramesGiveTheTrueDistanceWhereFractionsOfTheListsDoNot) {
    const CapturedLines quiet;
    const TwoAnimals animals = animals_with_gaps();
    // By position in the lists the animals drift apart: the same index is
    // up to 6 frames (18 pixels along x) apart.
    EXPECT_GT(mean(animals.first, animals.second, 12), 31.0);
    const velt::FramePairs pairs = velt::pair_by_frame(animals.first, animals.second);
    for (double parts : {1.0, 5.0, 12.0, 40.0}) {
        EXPECT_DOUBLE_EQ(mean(pairs.first, pairs.second, parts), 30.0) << parts << " parts";
    }
}

TEST(PairByFrame, UnorderedAndRepeatedFramesCountOnce) {
    Track first = track_of({{1, 1}, {2, 2}, {3, 3}});
    first[0].Frame_N = 3;
    first[1].Frame_N = 1;
    first[2].Frame_N = 3;  // a second record of frame 3: the first one counts
    const Track second = track_of({{10, 10}, {20, 20}, {30, 30}});
    const velt::FramePairs pairs = velt::pair_by_frame(first, second);
    EXPECT_EQ(velt::testing::frames_of(pairs.first), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(pairs.first[1].X, 1);
    EXPECT_EQ(pairs.second[1].X, 30);
    EXPECT_EQ(pairs.one_sided, 1);  // frame 2 of the second block
}

TEST(MeanDistance, SamplesBeforeATracksFirstFoundRecordAreLeftOut) {
    const CapturedLines captured;
    // 10 records each; the first track's animal is found from record 4 on,
    // the second's from record 2 on. The leading records sit at (0, 0).
    Track first = line_of(10, 10);
    Track second = line_of(10, 40);
    for (size_t i = 0; i < 4; ++i) first[i].X = first[i].Y = 0;
    for (size_t i = 0; i < 2; ++i) second[i].X = second[i].Y = 0;
    auto m = velt::mean_distance(first, second, 5, "A", "B", 4, 2);
    ASSERT_TRUE(m.ok()) << m.error();
    // Samples at 0, 2, 4, 6, 8: the first two fall before A was found.
    EXPECT_EQ(m->left_out, 2);
    EXPECT_DOUBLE_EQ(m->pixels, 30.0);
    EXPECT_EQ(captured.lines[0], "0 0 left out");
    EXPECT_EQ(captured.lines[1], "2 2 left out");

    auto none = velt::mean_distance(first, second, 2, "A", "B", 10, 0);
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find("first found"), std::string::npos) << none.error();
}
