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
    return m.ok() ? *m : -1.0;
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
    EXPECT_EQ(*none, 0.0);
}
