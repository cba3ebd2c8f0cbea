// The sector and intersection maps of a 100 x 100 grid and the activity graph
// of 1000 parts, for an hour of video at 30 frames/s over a full-HD
// background: the maps must stay under 0.3 s, the graph under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <vector>

#include "core/analysis/activity.hpp"
#include "core/analysis/grid_cells.hpp"
#include "core/analysis/grid_map.hpp"

namespace {

const cv::Size background_size{1920, 1080};
constexpr size_t hour_of_samples = 108000;
const velt::GridSize grid{100, 100};

// A jittery track wandering over the whole arena, one sample per frame.
velt::Track wandering_track(size_t n) {
    velt::Track track;
    track.reserve(n);
    cv::RNG rng(11);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 400.0;
        velt::Coordinate c;
        c.X = static_cast<int64_t>(960 + 900 * std::sin(t) + rng.uniform(-4, 5));
        c.Y = static_cast<int64_t>(540 + 500 * std::sin(1.3 * t) + rng.uniform(-4, 5));
        c.Frame_N = static_cast<int64_t>(i) + 1;
        track.push_back(c);
    }
    return track;
}

// A grey arena: a lighter floor inside a darker rim.
cv::Mat arena_background() {
    cv::Mat background(background_size, CV_8UC1, cv::Scalar(60));
    background(cv::Rect(80, 40, 1760, 1000)).setTo(cv::Scalar(170));
    return background;
}

void BM_SectorMap(benchmark::State& state) {
    const auto track = wandering_track(hour_of_samples);
    const cv::Mat background = arena_background();
    for (auto _ : state) {
        auto map = velt::sector_map(background, track, grid);
        if (!map) state.SkipWithError(map.error().c_str());
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_SectorMap)->Unit(benchmark::kMillisecond);

void BM_IntersectionMap(benchmark::State& state) {
    const auto track = wandering_track(hour_of_samples);
    const cv::Mat background = arena_background();
    for (auto _ : state) {
        auto map = velt::intersection_map(background, track, grid, 0);
        if (!map) state.SkipWithError(map.error().c_str());
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_IntersectionMap)->Unit(benchmark::kMillisecond);

// The counting alone, of the samples and of the crossings.
void BM_GridCounts(benchmark::State& state) {
    const auto track = wandering_track(hour_of_samples);
    const auto cells = velt::cell_grid(background_size, grid);
    if (!cells) {
        state.SkipWithError(cells.error().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(velt::sample_counts(*cells, track));
        benchmark::DoNotOptimize(velt::crossing_counts(*cells, track, 0));
    }
}
BENCHMARK(BM_GridCounts)->Unit(benchmark::kMillisecond);

// The blend alone, over the doubled picture.
void BM_BlendThird(benchmark::State& state) {
    const cv::Size doubled = background_size * 2;
    const cv::Mat drawn(doubled, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    const cv::Mat plain(doubled, CV_8UC4, cv::Scalar(170, 170, 170, 255));
    for (auto _ : state) benchmark::DoNotOptimize(velt::blend_third(drawn, plain));
}
BENCHMARK(BM_BlendThird)->Unit(benchmark::kMillisecond);

// The form's default picture of 1000 x 500.
void BM_ActivityGraph(benchmark::State& state) {
    const auto track = wandering_track(hour_of_samples);
    for (auto _ : state) {
        auto graph = velt::activity_graph(track, 1000, 500, state.range(0), 1.0);
        if (!graph) state.SkipWithError(graph.error().c_str());
        benchmark::DoNotOptimize(graph);
    }
}
BENCHMARK(BM_ActivityGraph)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
