// The clean background: what it costs and what it cures.
//
// BM_CleanBackgroundCost: the clean background of a Motion JPEG video of an
// animal walking on the textured arena (opening the video, reading its
// samples, the estimate), beside a loop that only decodes every frame of the
// same video, on one thread: 640 x 480 with 1800 frames and 1920 x 1080 with
// 450. Counters: processor and wall seconds of each, and the clean
// background's share of decoding's.
//
// BM_CleanAccuracy: over the recipe set of the tests (animals darker and
// lighter than the floor resting at the start, from the middle on, for most of
// the video, and three resting at once), at 320 x 240 in Motion JPEG, the
// share of frames in which some animal is tracked farther than one body
// length from where it is, with the automatic ("first"), the spread and the
// clean background.

#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"
#include "fixtures/clean_background_recipes.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "velt_track_process.hpp"

namespace {

using namespace velt::bench;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;

const velt::testing::TempDir& folder() {
    static velt::testing::TempDir dir;
    return dir;
}

// Arg: 0 at 640 x 480 (1800 frames), 1 at 1920 x 1080 (450 frames).
void BM_CleanBackgroundCost(benchmark::State& state) {
    const bool large = state.range(0) == 1;
    const TestVideo video = velt::testing::write_test_video(
        folder() / (large ? "large.avi" : "clip.avi"),
        velt::testing::moving_animal_recipe(large ? cv::Size(1920, 1080) : cv::Size(640, 480),
                                            large ? 450 : 1800, 9, VideoCodec::mjpg_avi));
    const std::string path = video.path().string();
    cv::setNumThreads(1);
    double clean_wall = 0.0;
    double clean_cpu = 0.0;
    double decode_wall = 0.0;
    double decode_cpu = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = cpu_seconds(RUSAGE_SELF);
        auto clean = velt::get_clean_background(path);
        clean_wall += seconds_since(start);
        clean_cpu += cpu_seconds(RUSAGE_SELF) - cpu;
        if (!clean) {
            state.SkipWithError(clean.error().c_str());
            return;
        }
        start = Clock::now();
        cpu = cpu_seconds(RUSAGE_SELF);
        benchmark::DoNotOptimize(decode_only(path));
        decode_wall += seconds_since(start);
        decode_cpu += cpu_seconds(RUSAGE_SELF) - cpu;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["clean_cpu_s"] = clean_cpu / runs;
    state.counters["clean_wall_s"] = clean_wall / runs;
    state.counters["decode_cpu_s"] = decode_cpu / runs;
    state.counters["decode_wall_s"] = decode_wall / runs;
    state.counters["cpu_share_pct"] = 100.0 * clean_cpu / decode_cpu;
    state.counters["wall_share_pct"] = 100.0 * clean_wall / decode_wall;
    state.counters["samples"] = velt::clean_sample_count(video.recipe().frame_count);
    state.SetLabel(large ? "1920 x 1080, 450 frames" : "640 x 480, 1800 frames");
}
BENCHMARK(BM_CleanBackgroundCost)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

double lost_pct(const TestVideo& video, velt::BackgroundChoice::Rule rule) {
    velt::RunInput input;
    input.video_path = video.path().string();
    const auto animals = static_cast<int64_t>(video.recipe().blobs.size());
    input.params.animals = animals;
    if (animals >= 2) {
        input.params.blur = velt::default_multi_blur;
        input.params.fraction = velt::default_multi_fraction;
    }
    const velt::BackgroundChoice choice{rule, {}};
    const velt::BackgroundSource background = [&] {
        return velt::get_bg_chosen(input.video_path, choice);
    };
    const velt::RunResult result = animals >= 2 ? velt::process_multiple(input, background, {})
                                                : velt::process2(input, background, {});
    if (!result.ok()) throw std::runtime_error(result.failure());
    return 100.0 * velt::testing::frames_lost(video, result.data_text) / video.recipe().frame_count;
}

// Arg: the recipe's place in the set.
void BM_CleanAccuracy(benchmark::State& state) {
    const std::vector<velt::testing::CleanRecipe> set =
        velt::testing::clean_background_recipes({320, 240}, 600, VideoCodec::mjpg_avi);
    const auto& recipe = set.at(static_cast<size_t>(state.range(0)));
    const TestVideo video = velt::testing::write_test_video(
        folder() / (velt::testing::file_name_of(recipe.name) + ".avi"), recipe.recipe);
    for (auto _ : state) {
        state.counters["lost_first_pct"] = lost_pct(video, velt::BackgroundChoice::Rule::first);
        state.counters["lost_spread_pct"] = lost_pct(video, velt::BackgroundChoice::Rule::spread);
        state.counters["lost_clean_pct"] = lost_pct(video, velt::BackgroundChoice::Rule::clean);
    }
    state.SetLabel(recipe.name);
}
BENCHMARK(BM_CleanAccuracy)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
