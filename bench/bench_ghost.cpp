// The ghost of a resting animal, and what its check costs.
//
// BM_GhostRecipes: on Motion JPEG arena videos of an animal that rests for
// the first 20, 40, 60 or 80 per cent of the video and of one that walks
// from the start, several seeds each, the share of frames whose tracked
// position lies more than one body length from the animal with the
// automatic background ("first") and with the clean background the check
// names as the cure, and the check's verdict. Beside the verdict, what its
// threshold and minimum size were chosen from: the strongest blurred
// difference between the automatic and the clean background, and the size
// of the largest region above the threshold.
//
// BM_BackgroundStart: the fixed cost a video pays before its first frame is
// tracked, on a 1800-frame 640 x 480 Motion JPEG clip: the automatic
// background alone, and with the check, read through one opened video.
//
// BM_GhostCheck: the check alone (the clean background's frames read
// through the opened video, the estimate and the comparison), on one
// thread, at 640 x 480 and 1920 x 1080; BM_CleanBackgroundOf: the estimate
// alone, from frames already read.
//
// BM_VeltTrackAgainstDecoding: the velt-track command (a process of its own,
// the check included) beside a loop that only decodes every frame, on the
// same clip, as bench_tracking measures them; also with --background spread,
// which runs no check. Counters: frames per second, the ratio of the speeds,
// and the processor seconds per run of each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/track/coordinate_reader.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/ghost_check.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "velt_track_process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velt::bench;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;
using velt::testing::VideoRecipe;

const velt::testing::TempDir& folder() {
    static velt::testing::TempDir dir;
    return dir;
}

// Each video is written once for the whole program.
const TestVideo& video_of(const std::string& name, const VideoRecipe& recipe) {
    static std::map<std::string, std::unique_ptr<TestVideo>> videos;
    auto& video = videos[name];
    if (!video) {
        video = std::make_unique<TestVideo>(
            velt::testing::write_test_video(folder() / (name + ".avi"), recipe));
    }
    return *video;
}

// The share of frames tracked farther than a body length from the animal.
double lost_share(const TestVideo& video, const velt::BackgroundChoice& choice) {
    velt::RunInput input;
    input.video_path = video.path().string();
    const velt::RunResult result =
        velt::process2(input, [&] { return velt::get_bg_chosen(input.video_path, choice); }, {});
    if (!result.ok()) throw std::runtime_error(result.failure());
    const velt::Track track = velt::read_first_block(result.data_text);
    const double body = velt::testing::body_length(video.recipe());
    int lost = 0;
    for (size_t i = 0; i < track.size(); ++i) {
        const cv::Point truth = video.position(static_cast<int>(i));
        if (std::hypot(static_cast<double>(track[i].X - truth.x),
                       static_cast<double>(track[i].Y - truth.y)) > body)
            ++lost;
    }
    return static_cast<double>(lost) / static_cast<double>(video.recipe().frame_count);
}

// The strongest blurred difference of the two backgrounds, as the check
// blurs it.
double peak_difference(const cv::Mat& first, const cv::Mat& clean) {
    cv::Mat difference;
    cv::absdiff(first, clean, difference);
    cv::blur(difference, difference, cv::Size(velt::ghost_blur, velt::ghost_blur));
    double peak = 0.0;
    cv::minMaxLoc(difference, nullptr, &peak);
    return peak;
}

// Args: per cent of the video the animal rests at the start (0: it walks
// from the start), width, height, frames, seed.
void BM_GhostRecipes(benchmark::State& state) {
    const int rest_percent = static_cast<int>(state.range(0));
    const cv::Size size(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const int frames = static_cast<int>(state.range(3));
    const auto seed = static_cast<unsigned>(state.range(4));
    const VideoRecipe recipe =
        rest_percent > 0
            ? velt::testing::resting_animal_recipe(size, frames, seed, VideoCodec::mjpg_avi,
                                                   rest_percent)
            : velt::testing::moving_animal_recipe(size, frames, seed, VideoCodec::mjpg_avi);
    const std::string name = "rest" + std::to_string(rest_percent) + "-" +
                             std::to_string(size.width) + "-" + std::to_string(seed);
    const TestVideo& video = video_of(name, recipe);
    const std::string path = video.path().string();
    auto checked = velt::background_with_check(path, {});
    auto clean = velt::get_clean_background(path);
    if (!checked || !clean) {
        state.SkipWithError("the backgrounds cannot be estimated");
        return;
    }
    const auto& ghost = checked->ghost;

    double lost_first = 0.0;
    double lost_clean = 0.0;
    for (auto _ : state) {
        lost_first = lost_share(video, {});
        lost_clean = lost_share(video, {velt::BackgroundChoice::Rule::clean, {}});
    }
    state.counters["lost_first_pct"] = 100.0 * lost_first;
    state.counters["lost_clean_pct"] = 100.0 * lost_clean;
    state.counters["warns"] = ghost ? 1.0 : 0.0;
    state.counters["ghost_px"] = ghost ? ghost->size : 0.0;
    state.counters["ghost_off_px"] = ghost ? std::hypot(ghost->place.x - video.position(0).x,
                                                        ghost->place.y - video.position(0).y)
                                           : -1.0;
    state.counters["peak_diff"] = peak_difference(checked->background, clean->picture);
    state.counters["body_px"] = velt::testing::body_length(recipe);
    state.SetLabel(rest_percent > 0 ? "resting " + std::to_string(rest_percent) + "%" : "walking");
}

void ghost_recipes(benchmark::internal::Benchmark* bench) {
    for (int rest : {20, 40, 60, 80, 0}) {
        for (int seed = 1; seed <= 2; ++seed) bench->Args({rest, 640, 480, 1800, seed});
        bench->Args({rest, 1920, 1080, 450, 1});
    }
}
BENCHMARK(BM_GhostRecipes)->Apply(ghost_recipes)->Iterations(1)->Unit(benchmark::kSecond);

// The 1800-frame 640 x 480 clip of the speed measurements: an animal
// walking from the start.
const TestVideo& clip() {
    return video_of("clip",
                    velt::testing::moving_animal_recipe({640, 480}, 1800, 9, VideoCodec::mjpg_avi));
}

// Arg: 0 the automatic background alone, 1 with the check.
void BM_BackgroundStart(benchmark::State& state) {
    const std::string path = clip().path().string();
    const bool checked = state.range(0) == 1;
    cv::setNumThreads(1);
    for (auto _ : state) {
        if (checked) {
            auto background = velt::background_with_check(path, {});
            benchmark::DoNotOptimize(background->background.data);
        } else {
            auto background = velt::get_bg_chosen(path, {});
            benchmark::DoNotOptimize(background->data);
        }
    }
    state.SetLabel(checked ? "first + check" : "first");
}
BENCHMARK(BM_BackgroundStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg: 0 at 640 x 480 (the 1800-frame clip), 1 at 1920 x 1080 (450 frames).
void BM_GhostCheck(benchmark::State& state) {
    const bool large = state.range(0) == 1;
    const TestVideo& video =
        large ? video_of("large", velt::testing::moving_animal_recipe({1920, 1080}, 450, 9,
                                                                      VideoCodec::mjpg_avi))
              : clip();
    const std::string path = video.path().string();
    cv::setNumThreads(1);
    auto first = velt::get_bg_chosen(path, {});
    if (!first) {
        state.SkipWithError("the background cannot be estimated");
        return;
    }
    for (auto _ : state) {
        cv::VideoCapture capture;
        if (!velt::open_video(capture, path)) {
            state.SkipWithError("the video cannot be opened");
            return;
        }
        velt::FrameStore store;
        const int frame_count = velt::sampled_frame_count(capture);
        auto ghost = velt::check_for_ghost(capture, path, frame_count, *first, store);
        benchmark::DoNotOptimize(ghost);
    }
    const int frame_count = video.recipe().frame_count;
    state.counters["samples"] = velt::clean_sample_count(frame_count);
    state.SetLabel(large ? "1920 x 1080" : "640 x 480");
}
BENCHMARK(BM_GhostCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The estimate alone, without reading: 32 grey 1920 x 1080 samples of the
// arena with a dark animal in a different place in each, sorted and turned
// into the floor.
void BM_CleanBackgroundOf(benchmark::State& state) {
    const cv::Size size(1920, 1080);
    cv::Mat arena;
    cv::cvtColor(velt::testing::textured_background(size, 3), arena, cv::COLOR_BGR2GRAY);
    std::vector<cv::Mat> samples;
    for (int k = 0; k < 32; ++k) {
        cv::Mat sample = arena.clone();
        cv::circle(sample, {100 + 50 * k, 100 + 25 * k}, 30, cv::Scalar(25), cv::FILLED);
        samples.push_back(sample);
    }
    cv::setNumThreads(1);
    for (auto _ : state) {
        auto clean = velt::clean_background_of(samples);
        benchmark::DoNotOptimize(clean->picture.data);
    }
}
BENCHMARK(BM_CleanBackgroundOf)->Unit(benchmark::kMillisecond);

// Arg: 0 velt-track as researchers run it (--background first, the check
// included), 1 with --background spread (no check), for the check's share.
void BM_VeltTrackAgainstDecoding(benchmark::State& state) {
    const std::string video = clip().path().string();
    const std::string background = state.range(0) == 0 ? "first" : "spread";
    const fs::path program = velt_track_path();
    if (!fs::exists(program)) {
        state.SkipWithError(("velt-track is not built at " + program.string()).c_str());
        return;
    }
    cv::setNumThreads(1);
    double decode_seconds = 0.0;
    double decode_cpu = 0.0;
    double command_seconds = 0.0;
    double command_cpu = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = cpu_seconds(RUSAGE_SELF);
        frames = decode_only(video);
        decode_seconds += seconds_since(start);
        decode_cpu += cpu_seconds(RUSAGE_SELF) - cpu;
        start = Clock::now();
        cpu = cpu_seconds(RUSAGE_CHILDREN);
        run_velt_track(program, video, {"--background", background});
        command_seconds += seconds_since(start);
        command_cpu += cpu_seconds(RUSAGE_CHILDREN) - cpu;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["decode_fps"] = static_cast<double>(frames) * runs / decode_seconds;
    state.counters["velt_track_fps"] = static_cast<double>(frames) * runs / command_seconds;
    state.counters["ratio"] = decode_seconds / command_seconds;
    state.counters["decode_cpu_s"] = decode_cpu / runs;
    state.counters["velt_track_cpu_s"] = command_cpu / runs;
    state.SetLabel("--background " + background);
}
BENCHMARK(BM_VeltTrackAgainstDecoding)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
