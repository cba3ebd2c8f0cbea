/*
 * Checks the figures measured from a track (time, distance, latency, entries, visits and coverage,
 * per zone and per time bin), mostly against numbers worked out by hand. A test builds a track,
 * turns polygons into filled zones with filled(), and hands both to measure(), which runs
 * velt::measure_track and also checks the scratch image it used. Other tests call the binning and
 * visit functions directly, and one recomputes the figures of a long wandering track through
 * separate functions for zones, paths and cells. The small tests share one 40 x 30 picture, one
 * square of 11 x 11 pixels and a timing of 0.1 s per sample, so their expected values hang on
 * these constants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <opencv2/core.hpp>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/activity.hpp"
#include "core/analysis/grid_cells.hpp"
#include "core/analysis/study_zones.hpp"
#include "core/analysis/time_bins.hpp"
#include "core/analysis/track_measures.hpp"
#include "core/analysis/visits.hpp"
#include "core/analysis/zone_stats.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::track_of;

namespace {

using velt::Track;

const cv::Size picture{40, 30};
// Columns 10 … 20 of rows 0 … 10: 121 pixels.
const velt::Polygon square = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};
// Ten samples over 1.0 s: sample i stands at i × 0.1 s, and each sample inside a zone adds 0.1 s
// to its time.
const velt::TrackTiming ten_frames_a_second{10, 1.0};

// Along row 5: out, in, in, out, in, in, in, out, out, in.
Track hand_track() {
    std::vector<cv::Point> points;
    // Samples 1, 2, 4, 5, 6 and 9 lie in the square's columns 10 … 20. The repeated 5 at samples 7
    // and 8 makes a step of length zero, and the last 15 leaves a visit open when the track ends.
    for (int x : {5, 15, 14, 5, 15, 16, 17, 5, 5, 15}) points.push_back({x, 5});
    return track_of(points);
}

std::vector<velt::FilledZone> filled(const std::vector<velt::Polygon>& polygons,
                                     cv::Size size = picture) {
    std::vector<velt::StudyZone> zones;
    // The zones all get the same name, so tests tell them apart by index, which follows the order
    // of the polygons.
    for (const velt::Polygon& p : polygons) zones.push_back({{"zone", p, ""}, {}});
    auto result = velt::fill_zones(zones, size);
    EXPECT_TRUE(result.ok()) << result.error();
    // EXPECT_TRUE does not stop the test, so something must still be returned after a failure; the
    // empty list avoids dereferencing a failed result.
    return result.ok() ? *result : std::vector<velt::FilledZone>{};
}

// With the defaults, distances stay in pixels and no cell grid is given. A refused track counts as
// a test failure here, so tests that expect a refusal call velt::measure_track themselves.
velt::TrackFigures measure(const Track& track, const velt::MeasureOptions& options,
                           const std::vector<velt::FilledZone>& zones,
                           const velt::CellGrid* grid = nullptr, double factor = 1.0,
                           velt::TrackTiming timing = ten_frames_a_second) {
    cv::Mat painted;
    auto figures = velt::measure_track(track, timing, factor, zones, grid, options, painted);
    EXPECT_TRUE(figures.ok()) << figures.error();
    // The matrix starts out empty and is looked at only if the call gave it a size. Paint left
    // behind would be counted as coverage by a later measurement sharing the same scratch.
    if (!painted.empty()) {
        EXPECT_EQ(cv::countNonZero(painted), 0) << "the scratch is left clean";
    }
    return figures.ok() ? *figures : velt::TrackFigures{};
}

// Coverage of the square when the path touches this many of its 121 pixels: percent(8) is about
// 6.61.
double percent(int pixels) { return 100.0 * pixels / 121.0; }

}  // namespace

TEST(AnalyzeMeasures, HandMadeTrackAsAWhole) {
    const auto figures = measure(hand_track(), {}, filled({square}), nullptr, 0.5);
    ASSERT_EQ(figures.bins.size(), 1u);
    const velt::BinFigures& bin = figures.bins[0];
    EXPECT_EQ(bin.bin.start_s, 0.0);
    EXPECT_EQ(bin.bin.end_s, 1.0);
    EXPECT_DOUBLE_EQ(bin.time_s, 1.0);
    // 10 + 1 + 9 + 10 + 1 + 1 + 12 + 0 + 10 pixels at 0.5 units each.
    EXPECT_DOUBLE_EQ(bin.distance, 27.0);
    EXPECT_DOUBLE_EQ(*bin.mean_speed, 27.0);

    const velt::ZoneFigures& zone = bin.zones.at(0);
    // Six samples inside at 0.1 s each; the latency below is the time of the first of them, sample
    // 1.
    EXPECT_DOUBLE_EQ(zone.time_s, 0.6);
    EXPECT_DOUBLE_EQ(*zone.latency_s, 0.1);
    EXPECT_EQ(zone.entries, 3);
    // 0.6 s inside shared among three visits.
    EXPECT_DOUBLE_EQ(*zone.mean_visit_s, 0.2);
    EXPECT_DOUBLE_EQ(zone.distance, 1.5);  // 15→14, 15→16, 16→17
    // The path covers row 5 from column 5 to 17: columns 10 … 17 of the zone.
    EXPECT_DOUBLE_EQ(*zone.coverage_percent, percent(8));

    ASSERT_EQ(figures.visits.size(), 3u);
    // Frames count from 1 and samples from 0, so the visit of samples 1 and 2 enters at frame 2.
    // Its exit frame is the first one outside, sample 3 or frame 4. The last visit is still open
    // at the end of the track and has no exit frame.
    const std::vector<int64_t> entry_frames = {2, 5, 10};
    const std::vector<std::optional<int64_t>> exit_frames = {4, 8, std::nullopt};
    const std::vector<double> entries = {0.1, 0.4, 0.9};
    const std::vector<double> durations = {0.2, 0.3, 0.1};
    // Only steps between samples of the same visit count, at 0.5 units per pixel: 15→14 gives 0.5,
    // 15→16→17 gives 1.0, and a visit of a single sample has no step at all.
    const std::vector<double> distances = {0.5, 1.0, 0.0};
    for (size_t v = 0; v < 3; ++v) {
        EXPECT_EQ(figures.visits[v].entry_frame, entry_frames[v]) << "visit " << v;
        EXPECT_EQ(figures.visits[v].exit_frame, exit_frames[v]) << "visit " << v;
        EXPECT_DOUBLE_EQ(figures.visits[v].entry_s, entries[v]) << "visit " << v;
        EXPECT_DOUBLE_EQ(figures.visits[v].duration_s, durations[v]) << "visit " << v;
        EXPECT_DOUBLE_EQ(figures.visits[v].distance, distances[v]) << "visit " << v;
    }
}

TEST(AnalyzeMeasures, HandMadeTrackInTwoBins) {
    velt::MeasureOptions options;
    options.bins = 2;
    const auto figures = measure(hand_track(), options, filled({square}));
    ASSERT_EQ(figures.bins.size(), 2u);
    const velt::BinFigures& first = figures.bins[0];
    const velt::BinFigures& second = figures.bins[1];
    EXPECT_EQ(first.bin.end_s, 0.5);
    EXPECT_EQ(second.bin.start_s, 0.5);
    // The step between the bins counts in the first, where it starts.
    EXPECT_DOUBLE_EQ(first.distance, 31.0);
    // Steps from samples 5 … 8: 1 + 12 + 0 + 10. With the first bin's 31 that makes 54 pixels, the
    // same path that gave 27.0 at a factor of 0.5.
    EXPECT_DOUBLE_EQ(second.distance, 23.0);

    // Samples 0 … 4: in at 1, 2 and 4.
    EXPECT_DOUBLE_EQ(first.zones[0].time_s, 0.3);
    EXPECT_EQ(first.zones[0].entries, 2);
    EXPECT_DOUBLE_EQ(*first.zones[0].latency_s, 0.1);
    // Within this bin the visits last 0.2 s (samples 1 and 2) and 0.1 s (sample 4, cut off by the
    // bin's end), hence a mean of 0.15 s.
    EXPECT_DOUBLE_EQ(*first.zones[0].mean_visit_s, 0.15);
    // 15→14, and 15→16 of the visit that goes on into the next bin.
    EXPECT_DOUBLE_EQ(first.zones[0].distance, 2.0);
    // The step 15→16 adds to this bin's distance, but its far end is not painted here: coverage
    // takes only the bin's own samples, so column 16 is missing.
    EXPECT_DOUBLE_EQ(*first.zones[0].coverage_percent, percent(6));  // columns 10 … 15
    // Samples 5 … 9 start inside: that is an entry at once.
    EXPECT_DOUBLE_EQ(second.zones[0].time_s, 0.3);
    // The visit of samples 4 … 6 straddles the boundary and counts as an entry in both bins, so
    // the bins' entries add up to 4 while the whole track has 3.
    EXPECT_EQ(second.zones[0].entries, 2);
    // Latency runs from the start of the bin, not of the track: sample 5 is inside at 0.5 s,
    // exactly where this bin begins.
    EXPECT_DOUBLE_EQ(*second.zones[0].latency_s, 0.0);
    EXPECT_DOUBLE_EQ(second.zones[0].distance, 1.0);
    EXPECT_DOUBLE_EQ(*second.zones[0].coverage_percent, percent(8));
}

TEST(AnalyzeMeasures, AZoneNeverEnteredHasNoLatencyNorMeanVisit) {
    const auto figures = measure(track_of({{1, 20}, {30, 20}}), {}, filled({square}));
    const velt::ZoneFigures& zone = figures.bins.at(0).zones.at(0);
    EXPECT_EQ(zone.time_s, 0.0);
    EXPECT_EQ(zone.entries, 0);
    EXPECT_FALSE(zone.latency_s.has_value());
    EXPECT_FALSE(zone.mean_visit_s.has_value());
    // The comparison with an optional also requires a value: a zone that has pixels but was not
    // crossed reports 0.0, unlike the zone outside the picture below, which reports none.
    EXPECT_EQ(zone.coverage_percent, 0.0);
    EXPECT_TRUE(figures.visits.empty());

    // A zone entirely outside the picture has no pixel to cover.
    const auto outside =
        measure(track_of({{1, 20}, {30, 20}}), {}, filled({{{100, 100}, {120, 100}, {120, 120}}}));
    EXPECT_FALSE(outside.bins.at(0).zones.at(0).coverage_percent.has_value());
}

TEST(AnalyzeMeasures, MinStayMergesShortExcursionsAndDropsShortStays) {
    velt::MeasureOptions options;
    // Counted in samples. It works on both sides: a stay inside must last this long to open a
    // visit, and an excursion must last this long to end one.
    options.min_stay = 2;
    const auto figures = measure(hand_track(), options, filled({square}));
    // In for 2 at sample 1 (kept), out for 1 at 3 (ignored), out for 2 at 7
    // (an exit), in for 1 at 9 (ignored).
    ASSERT_EQ(figures.visits.size(), 1u);
    EXPECT_EQ(figures.visits[0].entry_frame, 2);
    EXPECT_EQ(figures.visits[0].exit_frame, 8);
    // Samples 1 … 6, with the ignored excursion at sample 3 counted as time inside.
    EXPECT_DOUBLE_EQ(figures.visits[0].duration_s, 0.6);
    EXPECT_DOUBLE_EQ(figures.visits[0].distance, 22.0);  // 1 + 9 + 10 + 1 + 1
    const velt::ZoneFigures& zone = figures.bins.at(0).zones.at(0);
    EXPECT_EQ(zone.entries, 1);
    // This equals the 0.6 s measured without a minimum stay only by coincidence: sample 3 is
    // gained and sample 9 is lost. The entries and the distance are what tell the two settings
    // apart.
    EXPECT_DOUBLE_EQ(zone.time_s, 0.6);
    EXPECT_DOUBLE_EQ(zone.distance, 22.0);
}

TEST(AnalyzeMeasures, AWobbleAcrossTheBorderIsOneVisitWithMinStay) {
    // Ten samples outside, then fifty pairs of one sample in and one out, then a hundred inside:
    // 210 samples in all, which the timing of 21.0 s below turns into 0.1 s each.
    std::vector<cv::Point> points(10, {5, 5});
    for (int w = 0; w < 50; ++w) {
        points.push_back({15, 5});
        points.push_back({5, 5});
    }
    points.insert(points.end(), 100, {15, 5});
    const Track track = track_of(points);
    const velt::TrackTiming timing{static_cast<int64_t>(track.size()), 21.0};

    // Pairs of minimum stay and expected entries. At 0 and 1 the fifty single samples and the
    // final stay all count, making 51. From 2 on the single samples are too short and only the
    // final stay remains, up to its exact length of 100; at 101 that is dropped as well.
    for (const auto& [min_stay, entries] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 51}, {1, 51}, {2, 1}, {5, 1}, {100, 1}, {101, 0}}) {
        velt::MeasureOptions options;
        options.min_stay = min_stay;
        const auto figures = measure(track, options, filled({square}), nullptr, 1.0, timing);
        const velt::ZoneFigures& zone = figures.bins.at(0).zones.at(0);
        EXPECT_EQ(zone.entries, entries) << "min stay " << min_stay;
        EXPECT_EQ(static_cast<int64_t>(figures.visits.size()), entries) << "min stay " << min_stay;
        double durations = 0.0;
        for (const auto& visit : figures.visits) durations += visit.duration_s;
        // The zone's time must follow the same visits as the list. At a minimum stay of 0 both
        // give 50 × 0.1 + 10 = 15 s, and at 101 both give zero.
        EXPECT_NEAR(durations, zone.time_s, 1e-9) << "min stay " << min_stay;
        if (entries == 1) {
            // The final stay starts at sample 10 + 100 = 110, which is frame 111; none of the
            // wobble before it may pull the entry forward.
            EXPECT_EQ(figures.visits[0].entry_frame, 111) << "min stay " << min_stay;
            EXPECT_DOUBLE_EQ(zone.time_s, velt::seconds_at(timing, 100));
        }
    }
}

TEST(AnalyzeMeasures, VisitsOfRunsOnEitherSide) {
    using velt::Visit;
    // Runs of 2 in, 1 out, 1 in, 3 out, 3 in. Visits are half-open ranges of samples, so one that
    // is still open at the end closes at the size, 10.
    const std::vector<char> inside = {1, 1, 0, 1, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(velt::zone_visits(inside, 0), (std::vector<Visit>{{0, 2}, {3, 4}, {7, 10}}));
    // The gap at sample 2 is too short to end the visit, so the single sample 3 joins it. The gap
    // of 3 does end it, at sample 4 where that gap begins.
    EXPECT_EQ(velt::zone_visits(inside, 2), (std::vector<Visit>{{0, 4}, {7, 10}}));
    // Samples 0 … 3 do not add up to a long enough stay across their short gap: a visit needs one
    // unbroken run of 3 to open, and only the last run has it.
    EXPECT_EQ(velt::zone_visits(inside, 3), (std::vector<Visit>{{7, 10}}));
    EXPECT_TRUE(velt::zone_visits({}, 3).empty());
}

namespace {

// A track that wanders over a 200 x 150 picture, now and then beyond it.
Track wandering(size_t n) {
    Track track;
    // The fixed seed gives the same track on each run, so a failure can be repeated.
    cv::RNG rng(7);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 40.0;
        velt::Coordinate c;
        // The sine swings by 110 around 100 and the noise adds -3 … 3 (the upper bound is
        // exclusive), so X can reach from -13 to 213 and leave the 200 pixels of width. Y stays
        // within 2 … 148, so only the left and right edges are crossed.
        c.X = static_cast<int64_t>(100 + 110 * std::sin(t) + rng.uniform(-3, 4));
        c.Y = static_cast<int64_t>(75 + 70 * std::sin(1.7 * t) + rng.uniform(-3, 4));
        c.Frame_N = static_cast<int64_t>(i) + 1;
        track.push_back(c);
    }
    return track;
}

const cv::Size arena{200, 150};
// The third polygon has just two corners and so encloses no area: a degenerate zone that the
// comparisons must handle as well.
const std::vector<velt::Polygon> arena_zones = {
    {{20, 20}, {90, 30}, {70, 100}, {10, 90}},
    {{120, 10}, {199, 10}, {199, 149}, {120, 149}},
    {{100, 75}, {140, 75}},
};

}  // namespace

TEST(AnalyzeMeasures, TheSameNumbersAsTheWindows) {
    const Track track = wandering(1000);
    // Only header fields matter here, as the samples are passed separately: 1000 frames in 40 s
    // make 0.04 s per sample, and the coefficient supplies the distance factor.
    const std::string data_text =
        "Frames: 1000\nDuration: 40.000\nCoefficient: 0.050000\nUnits: cm\nVersion: v2\n"
        "Format: {frame_n}: {x} {y} {delta, f3}\n[\n\n]";
    const velt::TrackTiming timing = velt::track_timing(data_text);
    const double factor = velt::calibration(data_text).factor;
    const auto zones = filled(arena_zones, arena);

    // One bin: the Stats window's Seconds, Entrance and Path coverage.
    const auto whole = measure(track, {}, zones, nullptr, factor, timing);
    for (size_t z = 0; z < arena_zones.size(); ++z) {
        const cv::Mat image = velt::zone_image(arena, arena_zones[z]);
        const velt::ZoneWalk walk = velt::walk_zone(image, track);
        const velt::ZoneFigures& figures = whole.bins[0].zones[z];
        EXPECT_DOUBLE_EQ(figures.time_s, velt::seconds_at(timing, static_cast<double>(walk.count)));
        // The two real zones must be visited, or the comparisons below would be skipped without
        // notice; the degenerate one may have no sample in it.
        if (z < 2) {
            ASSERT_TRUE(walk.first.has_value()) << "zone " << z;
        }
        if (!walk.first) {
            EXPECT_FALSE(figures.latency_s.has_value());
            continue;
        }
        EXPECT_DOUBLE_EQ(*figures.latency_s,
                         velt::seconds_at(timing, static_cast<double>(*walk.first)));
        EXPECT_EQ(*figures.coverage_percent, velt::area_painted(image, track)) << "zone " << z;
        const std::string stats = velt::zone_stats(arena_zones[z], arena, track, data_text);
        EXPECT_NE(stats.find("Seconds: " + velt::fixed3(figures.time_s) + "\n"), std::string::npos)
            << stats;
        EXPECT_NE(stats.find("Entrance (s): " + velt::fixed3(*figures.latency_s) + "\n"),
                  std::string::npos)
            << stats;
        EXPECT_NE(stats.find("Path coverage: " + velt::fixed3(*figures.coverage_percent) + "%"),
                  std::string::npos)
            << stats;
    }

    // Seven bins of the video's time: each sample in one, each step in the
    // bin of the sample it starts from, each bin's coverage that of its own
    // stretch of the track.
    velt::MeasureOptions options;
    // 1000 samples do not divide by 7: the boundaries fall every 142.86 samples, so bins differ in
    // size and an error in rounding would show.
    options.bins = 7;
    auto grid = velt::cell_grid(arena, {4, 3});
    ASSERT_TRUE(grid.ok());
    const auto binned = measure(track, options, zones, &*grid, factor, timing);
    ASSERT_EQ(binned.bins.size(), 7u);
    size_t next = 0;
    double distance = 0.0;
    for (size_t k = 0; k < binned.bins.size(); ++k) {
        const velt::BinFigures& bin = binned.bins[k];
        // A running total of the samples so far: each bin must start exactly where the one before
        // ended, which rules out gaps and overlaps.
        EXPECT_EQ(bin.bin.first, next) << "bin " << k;
        next += bin.bin.count;
        EXPECT_DOUBLE_EQ(bin.bin.start_s, static_cast<double>(k) * 40.0 / 7.0) << "bin " << k;
        // One sample past the bin's own, so that the subspan includes the step into the next bin:
        // 143 samples from 0 need samples 0 … 143. The last bin has no next sample, hence the
        // limit at the track's size.
        const size_t onward = std::min(bin.bin.first + bin.bin.count + 1, track.size());
        EXPECT_DOUBLE_EQ(bin.distance, velt::path_length(std::span(track).subspan(
                                           bin.bin.first, onward - bin.bin.first)) *
                                           factor)
            << "bin " << k;
        distance += bin.distance;
        // Unlike the distance, coverage and cell times take the bin's own samples alone, without
        // the first one of the next bin.
        const Track stretch(
            track.begin() + static_cast<std::ptrdiff_t>(bin.bin.first),
            track.begin() + static_cast<std::ptrdiff_t>(bin.bin.first + bin.bin.count));
        for (size_t z = 0; z < arena_zones.size(); ++z) {
            const cv::Mat image = velt::zone_image(arena, arena_zones[z]);
            EXPECT_EQ(*bin.zones[z].coverage_percent, velt::area_painted(image, stretch))
                << "bin " << k << " zone " << z;
        }
        // A cell's seconds: Duration × its share of the bin's samples in the
        // sector map's count (one sample per frame).
        const auto cells = velt::sample_counts(*grid, stretch);
        ASSERT_EQ(bin.cell_time_s.size(), cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
            EXPECT_DOUBLE_EQ(bin.cell_time_s[c], 40.0 * static_cast<double>(cells[c].N) / 1000.0)
                << "bin " << k << " cell " << c;
        }
    }
    EXPECT_EQ(next, track.size()) << "every sample lies in one bin";
    EXPECT_NEAR(distance, whole.bins[0].distance, 1e-9) << "the bins add up to the whole";
    // Over the whole track, the cells' seconds are the sector map's shares
    // of the video's duration, and they add up to the arena's time when
    // every sample lies in the picture.
    const auto one_bin = measure(track, {}, zones, &*grid, factor, timing);
    const auto cells = velt::sample_counts(*grid, track);
    double in_cells = 0.0;
    for (size_t c = 0; c < cells.size(); ++c) {
        EXPECT_DOUBLE_EQ(one_bin.bins[0].cell_time_s[c], 40.0 * static_cast<double>(cells[c].N) /
                                                             static_cast<double>(track.size()));
        in_cells += static_cast<double>(cells[c].N);
    }
    // Samples outside the picture fall in no cell. The strict bound also shows that the track
    // really does exercise this case.
    EXPECT_LT(in_cells, 1000.0) << "the track leaves the picture now and then";
}

TEST(AnalyzeMeasures, BinsOfSeconds) {
    auto bins = velt::second_bins(10, 0.3, ten_frames_a_second, 100);
    ASSERT_TRUE(bins.ok()) << bins.error();
    // Samples at 0.0, 0.1, … 0.9 s; bins [0, 0.3), [0.3, 0.6), [0.6, 0.9), [0.9, 1.0).
    ASSERT_EQ(bins->size(), 4u);
    const std::vector<size_t> firsts = {0, 3, 6, 9};
    const std::vector<size_t> counts = {3, 3, 3, 1};
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_EQ((*bins)[j].first, firsts[j]) << "bin " << j;
        EXPECT_EQ((*bins)[j].count, counts[j]) << "bin " << j;
        EXPECT_DOUBLE_EQ((*bins)[j].start_s, 0.3 * static_cast<double>(j)) << "bin " << j;
    }
    // Four bins of 0.3 s would reach 1.2 s; the last one is cut at the track's duration.
    EXPECT_DOUBLE_EQ((*bins)[3].end_s, 1.0);

    // A sample exactly on a boundary opens the next bin.
    auto halves = velt::second_bins(10, 0.5, ten_frames_a_second, 100);
    ASSERT_TRUE(halves.ok());
    ASSERT_EQ(halves->size(), 2u);
    EXPECT_EQ((*halves)[1].first, 5u);

    // Bins finer than a frame are empty between the samples.
    auto fine = velt::second_bins(10, 0.05, ten_frames_a_second, 100);
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(fine->size(), 20u);
    // Bin 1 is [0.05, 0.1), between sample 0 at 0.0 s and sample 1 at 0.1 s.
    EXPECT_EQ((*fine)[1].count, 0u);

    // Bins of 0.001 s would number 1000 here, above the 100 given as the last argument. The next
    // call is refused for a timing of no frames, which gives samples no time.
    EXPECT_FALSE(velt::second_bins(10, 0.001, ten_frames_a_second, 100).ok());
    EXPECT_FALSE(velt::second_bins(10, 1.0, {0, 1.0}, 100).ok());
}

namespace {

// The sample count is kept apart from the timing's frame count because a track may hold fewer or
// more samples than its header states.
struct EqualBinCase {
    size_t samples;
    int64_t parts;
    velt::TrackTiming timing;
};

class EqualBins : public ::testing::TestWithParam<EqualBinCase> {};

}  // namespace

TEST_P(EqualBins, EachSampleLiesInTheOneBinThatHoldsItsTime) {
    const EqualBinCase c = GetParam();
    const auto bins = velt::equal_bins(c.samples, c.parts, c.timing);
    ASSERT_EQ(bins.size(), static_cast<size_t>(c.parts));
    size_t next = 0;
    double seconds = 0.0;
    for (size_t k = 0; k < bins.size(); ++k) {
        const velt::TimeBin& bin = bins[k];
        EXPECT_EQ(bin.start_s,
                  static_cast<double>(k) * c.timing.duration / static_cast<double>(c.parts))
            << "bin " << k;
        if (k > 0) {
            // Compared exactly: neighbours must share the very same boundary value, or a sample's
            // time could fall between two bins or into both.
            EXPECT_EQ(bin.start_s, bins[k - 1].end_s) << "bin " << k;
        }
        // An empty bin has no sample to place, so where it starts in the track is left unchecked.
        if (bin.count > 0) {
            EXPECT_EQ(bin.first, next) << "bin " << k;
        }
        for (size_t i = bin.first; i < bin.first + bin.count; ++i) {
            const double time = velt::samples_seconds(c.timing, static_cast<double>(i));
            EXPECT_LE(bin.start_s, time) << "sample " << i << " bin " << k;
            // The last bin has no upper check, since samples beyond the stated duration also
            // belong to it. With 70 samples on a timing of 60 frames and 2.4 s, the last ones come
            // after 2.4 s.
            if (k + 1 < bins.size()) {
                EXPECT_LT(time, bin.end_s) << "sample " << i << " bin " << k;
            }
        }
        next += bin.count;
        seconds += velt::samples_seconds(c.timing, static_cast<double>(bin.count));
    }
    EXPECT_EQ(next, c.samples) << "every sample is in exactly one bin";
    EXPECT_NEAR(seconds, velt::samples_seconds(c.timing, static_cast<double>(c.samples)), 1e-9);
}

// The cases cover boundaries between frames (795 in 10), on a frame (10 in 2), more bins than
// samples (103 in 150, so at least 47 stay empty), and tracks shorter and longer than their
// header's 60 frames.
INSTANTIATE_TEST_SUITE_P(
    Tracks, EqualBins,
    ::testing::Values(EqualBinCase{795, 10, {795, 79.5}}, EqualBinCase{10, 2, {10, 1.0}},
                      EqualBinCase{103, 7, {103, 4.12}}, EqualBinCase{103, 150, {103, 4.12}},
                      EqualBinCase{9000, 6, {9000, 360.0}}, EqualBinCase{50, 3, {60, 2.4}},
                      EqualBinCase{70, 3, {60, 2.4}}));

TEST(AnalyzeMeasures, TenBinsOfA795FrameTrackCountEachFrameOnce) {
    const auto bins = velt::equal_bins(795, 10, {795, 79.5});
    ASSERT_EQ(bins.size(), 10u);
    // Boundaries at 79.5, 159, 238.5 … frames: 80 and 79 frames in turn.
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(bins[k].count, k % 2 == 0 ? 80u : 79u) << k;
    EXPECT_EQ(velt::samples_seconds({795, 79.5}, 140), 14.0);
    // 3 × 79.5 / 10, compared exactly like the line above, so a boundary built by adding up
    // rounded bin widths could fail here.
    EXPECT_EQ(bins[3].start_s, 23.85);
}

TEST(AnalyzeMeasures, LeadingFramesBeforeTheAnimalIsFoundAreNotMeasured) {
    // Four frames at (0, 0) before the animal is found at (30, 20); then it
    // steps 5 pixels twice.
    std::vector<cv::Point> points(4, {0, 0});
    // Each move is 3 across and 4 down, hence 5 pixels. They start from samples 4 and 6, one in
    // each of the two bins.
    points.insert(points.end(), {{30, 20}, {33, 24}, {33, 24}, {36, 28}, {36, 28}, {36, 28}});
    const Track track = track_of(points);
    // A zone over the picture's corner, where the unfound frames sit.
    const auto zones = filled({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    auto grid = velt::cell_grid(picture, {2, 1});
    ASSERT_TRUE(grid.ok());
    velt::MeasureOptions options;
    options.bins = 2;
    const auto figures = measure(track, options, zones, &*grid);
    EXPECT_EQ(figures.leading_unfound, 4u);
    ASSERT_EQ(figures.bins.size(), 2u);
    const velt::BinFigures& first = figures.bins[0];
    // The first bin still spans 0.0 … 0.5 s, but of its samples 0 … 4 only the last is measured.
    // The long jump from (0, 0) to (30, 20) is not part of the distance either.
    EXPECT_EQ(first.bin.first, 4u);
    EXPECT_EQ(first.bin.count, 1u);
    EXPECT_DOUBLE_EQ(first.time_s, 0.1);
    EXPECT_DOUBLE_EQ(first.distance, 5.0) << "the step from sample 4 into the next bin";
    EXPECT_DOUBLE_EQ(figures.bins[1].distance, 5.0);
    for (const velt::BinFigures& bin : figures.bins) {
        EXPECT_EQ(bin.zones[0].entries, 0);
        EXPECT_EQ(bin.zones[0].time_s, 0.0);
        EXPECT_EQ(bin.cell_time_s.at(0), 0.0) << "no frame counts in the corner's cell";
    }
    // One sample in the first bin and five in the second, all in the right-hand cell: 6 × 0.1 s.
    EXPECT_DOUBLE_EQ(first.cell_time_s.at(1) + figures.bins[1].cell_time_s.at(1), 0.6);
    EXPECT_TRUE(figures.visits.empty());

    cv::Mat painted;
    const auto never = velt::measure_track(track_of(std::vector<cv::Point>(5, {0, 0})),
                                           ten_frames_a_second, 1.0, zones, nullptr, {}, painted);
    ASSERT_FALSE(never.ok());
    EXPECT_NE(never.error().find("never found"), std::string::npos) << never.error();
}

TEST(AnalyzeMeasures, CoordinatesFarBeyondThePictureAreOutsideEveryZone) {
    Track track = track_of({{15, 5}, {16, 5}, {17, 5}});
    track[1].X = std::numeric_limits<int64_t>::max();
    // Both extremes would go wrong if cut to 32 bits: the lowest int64_t becomes 0, which would
    // put this sample at (17, 0), inside the square.
    track[2].Y = std::numeric_limits<int64_t>::min();
    auto grid = velt::cell_grid(picture, {4, 3});
    ASSERT_TRUE(grid.ok());
    const auto figures = measure(track, {}, filled({square}), &*grid);
    ASSERT_EQ(figures.bins.size(), 1u);
    EXPECT_EQ(figures.bins[0].zones[0].entries, 1);
    EXPECT_DOUBLE_EQ(figures.bins[0].zones[0].time_s, 0.1);
    double cells = 0.0;
    for (double seconds : figures.bins[0].cell_time_s) cells += seconds;
    // Only sample 0 lies in the picture, so the cells together hold a single sample's 0.1 s.
    EXPECT_DOUBLE_EQ(cells, 0.1);
}

TEST(AnalyzeMeasures, AnEmptyTrackIsRefused) {
    cv::Mat painted;
    // A track without samples gives an error rather than figures full of zeros.
    auto figures = velt::measure_track({}, ten_frames_a_second, 1.0, {}, nullptr, {}, painted);
    EXPECT_FALSE(figures.ok());
}
