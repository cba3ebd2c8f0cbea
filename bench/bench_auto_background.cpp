// The automatic background on realistic footage: what it finds and what it
// costs.
//
// BM_AutoAccuracy: one run per recipe of the realistic footage set (water
// with caustics, highlights, reflections and refraction; a lamp warming up,
// vignetting and exposure jumps; low contrast; H.264; a hand bringing the
// animal; rests; bark it hides under; a tadpole), tracked with the "first",
// "spread", "clean" and "automatic" backgrounds. Counters per background:
// the share of frames in which the animal is visible and found within one
// body length of where it is (visible_*_pct), and of frames in which it is
// hidden and no valid position is given (hidden_*_pct). Label: the recipe.
//
// BM_AutoCost: whole runs of the absolute tracker with the clean and with the
// automatic background on one thread, on a Motion JPEG video of an animal
// walking on the textured arena: 640 x 480 with 1800 frames and 1920 x 1080
// with 450. Counters: wall and processor seconds of each, and the automatic
// run's share of the clean one's.

#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/clean_background_recipes.hpp"
#include "fixtures/real_footage.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "velt_track_process.hpp"

namespace {

using namespace velt::bench;
using Rule = velt::BackgroundChoice::Rule;

const velt::testing::TempDir& folder() {
    static velt::testing::TempDir dir;
    return dir;
}

// The absolute tracker's run on `path` with the background `rule`.
velt::RunResult track(const std::string& path, Rule rule) {
    velt::RunInput input;
    input.video_path = path;
    // The score needs to know which positions the tracker vouches for.
    input.params.coord_template = "{frame_n}: {x} {y} {valid}";
    input.params.background = {rule, {}};
    const velt::BackgroundChoice choice = input.params.background;
    const velt::BackgroundSource background = [&] { return velt::get_bg_chosen(path, choice); };
    return velt::process2(input, background, {});
}

const std::vector<velt::testing::FootageRecipe>& recipe_set() {
    static const std::vector<velt::testing::FootageRecipe> set = velt::testing::footage_recipes();
    return set;
}

// Arg: the recipe's place in the set.
void BM_AutoAccuracy(benchmark::State& state) {
    const velt::testing::FootageRecipe& recipe =
        recipe_set().at(static_cast<size_t>(state.range(0)));
    const std::string file =
        velt::testing::file_name_of(recipe.name) + (recipe.conditions.h264 ? ".mp4" : ".avi");
    const velt::testing::FootageVideo video =
        velt::testing::write_footage_video(folder() / file, recipe);
    const struct {
        Rule rule;
        const char* name;
    } rules[] = {{Rule::first, "first"},
                 {Rule::spread, "spread"},
                 {Rule::clean, "clean"},
                 {Rule::automatic, "auto"}};
    for (auto _ : state) {
        for (const auto& r : rules) {
            const velt::RunResult result = track(video.path().string(), r.rule);
            if (!result.ok()) {
                state.SkipWithError((std::string(r.name) + ": " + result.failure()).c_str());
                return;
            }
            const velt::testing::FootageScore score =
                velt::testing::score_footage(video, result.data_text);
            state.counters[std::string("visible_") + r.name + "_pct"] =
                100.0 * score.visible_share();
            state.counters[std::string("hidden_") + r.name + "_pct"] = 100.0 * score.hidden_share();
        }
    }
    state.SetLabel(recipe.name);
}
BENCHMARK(BM_AutoAccuracy)
    ->DenseRange(0, static_cast<int>(recipe_set().size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Arg: 0 at 640 x 480 (1800 frames), 1 at 1920 x 1080 (450 frames).
void BM_AutoCost(benchmark::State& state) {
    const bool large = state.range(0) == 1;
    const velt::testing::TestVideo video = velt::testing::write_test_video(
        folder() / (large ? "cost_large.avi" : "cost.avi"),
        velt::testing::moving_animal_recipe(large ? cv::Size(1920, 1080) : cv::Size(640, 480),
                                            large ? 450 : 1800, 9,
                                            velt::testing::VideoCodec::mjpg_avi));
    const std::string path = video.path().string();
    cv::setNumThreads(1);
    double wall[2] = {};
    double cpu[2] = {};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const auto start = Clock::now();
            const double used = cpu_seconds(RUSAGE_SELF);
            const velt::RunResult result = track(path, i == 0 ? Rule::clean : Rule::automatic);
            wall[i] += seconds_since(start);
            cpu[i] += cpu_seconds(RUSAGE_SELF) - used;
            if (!result.ok()) {
                state.SkipWithError(result.failure().c_str());
                return;
            }
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["clean_wall_s"] = wall[0] / runs;
    state.counters["clean_cpu_s"] = cpu[0] / runs;
    state.counters["auto_wall_s"] = wall[1] / runs;
    state.counters["auto_cpu_s"] = cpu[1] / runs;
    state.counters["wall_ratio_pct"] = 100.0 * wall[1] / wall[0];
    state.counters["cpu_ratio_pct"] = 100.0 * cpu[1] / cpu[0];
    state.SetLabel(large ? "1920 x 1080, 450 frames" : "640 x 480, 1800 frames");
}
BENCHMARK(BM_AutoCost)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
