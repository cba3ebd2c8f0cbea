// Tracking speed against the speed of decoding alone, on lossy MJPG videos
// like the ones cameras write: five minutes of 640 x 480 and one minute of
// 1920 x 1080 at 25 frames per second, long enough that what a run does once
// (starting the program, estimating the background) weighs as it does on a
// real trial. Per iteration, on the same video: a loop that only decodes
// every frame with OpenCV, the velt-track command on the video (a process of
// its own, as researchers run it), and the absolute tracker called in this
// process. Counters: frames per second of each, their ratios to decoding
// alone, and the processor time per frame of decoding alone and of
// velt-track. Tracking overlaps decoding on a second core, so its speed
// approaches decoding's only while a second core is free; when other
// programs keep the cores busy, the ratio of processor times bounds it.
//
// The multi-animal tracker is measured the same way on a 640 x 480 video of
// five animals: decoding alone, then velt-track with --animals 1 (the
// single-animal tracker, for comparison), 2 and 5, side by side in each
// iteration.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/videoio.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "velt_track_process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velt::bench;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;

// One blob walking around the arena, written once per size and kept for the
// whole program.
const TestVideo& mjpg_video(cv::Size size, int frames) {
    static velt::testing::TempDir dir;
    static std::map<std::pair<int, int>, std::unique_ptr<TestVideo>> videos;
    auto& video = videos[{size.width, size.height}];
    if (!video) {
        VideoRecipe recipe;
        recipe.size = size;
        recipe.frame_count = frames;
        recipe.fps = 25.0;
        recipe.codec = velt::testing::VideoCodec::mjpg_avi;
        const int w = size.width;
        const int h = size.height;
        const int step = frames / 4;
        recipe.blobs.push_back({.start = {w / 8, h / 8},
                                .legs = {{{7 * w / 8, h / 8}, step},
                                         {{7 * w / 8, 7 * h / 8}, step},
                                         {{w / 8, 7 * h / 8}, step},
                                         {{w / 8, h / 8}, frames - 3 * step}},
                                .radius = std::max(4, w / 80)});
        video = std::make_unique<TestVideo>(velt::testing::write_test_video(
            dir / ("arena-" + std::to_string(w) + "x" + std::to_string(h) + ".avi"), recipe));
    }
    return *video;
}

int64_t track_in_process(const std::string& video) {
    velt::RunInput input;
    input.video_path = video;
    const velt::RunResult result = velt::process2(input,
                                                  [&video] {
                                                      velt::BackgroundCache cache;
                                                      return velt::get_bg_mul(cache, video);
                                                  },
                                                  {});
    if (!result.ok()) throw std::runtime_error(result.failure());
    return result.frames;
}

void BM_TrackingAgainstDecoding(benchmark::State& state) {
    const cv::Size size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string video = mjpg_video(size, static_cast<int>(state.range(2))).path().string();
    const fs::path program = velt_track_path();
    if (!fs::exists(program)) {
        state.SkipWithError(("velt-track is not built at " + program.string()).c_str());
        return;
    }

    // As in velt-track: the reader and tracker threads are the parallelism.
    cv::setNumThreads(1);
    double decode_seconds = 0.0;
    double decode_cpu = 0.0;
    double command_seconds = 0.0;
    double command_cpu = 0.0;
    double in_process_seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = cpu_seconds(RUSAGE_SELF);
        frames = decode_only(video);
        decode_seconds += seconds_since(start);
        decode_cpu += cpu_seconds(RUSAGE_SELF) - cpu;

        start = Clock::now();
        cpu = cpu_seconds(RUSAGE_CHILDREN);
        run_velt_track(program, video);
        command_seconds += seconds_since(start);
        command_cpu += cpu_seconds(RUSAGE_CHILDREN) - cpu;

        start = Clock::now();
        if (track_in_process(video) != frames) state.SkipWithError("the tracker lost frames");
        in_process_seconds += seconds_since(start);
    }
    const double runs = static_cast<double>(state.iterations());
    const double decode_fps = frames * runs / decode_seconds;
    const double command_fps = frames * runs / command_seconds;
    const double in_process_fps = frames * runs / in_process_seconds;
    state.counters["decode_fps"] = decode_fps;
    state.counters["velt_track_fps"] = command_fps;
    state.counters["in_process_fps"] = in_process_fps;
    state.counters["ratio"] = command_fps / decode_fps;
    state.counters["ratio_in_process"] = in_process_fps / decode_fps;
    state.counters["decode_cpu_ms"] = decode_cpu * 1e3 / (frames * runs);
    state.counters["velt_track_cpu_ms"] = command_cpu * 1e3 / (frames * runs);
}

BENCHMARK(BM_TrackingAgainstDecoding)
    ->Args({640, 480, 7500})
    ->Args({1920, 1080, 1500})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Five animals walking rounds of their own in a 640 x 480 arena, written
// once for the whole program.
const TestVideo& five_animal_video(int frames) {
    static velt::testing::TempDir dir;
    static std::unique_ptr<TestVideo> video;
    if (!video) {
        VideoRecipe recipe;
        recipe.size = {640, 480};
        recipe.frame_count = frames;
        recipe.fps = 25.0;
        recipe.codec = velt::testing::VideoCodec::mjpg_avi;
        const int step = frames / 4;
        for (int k = 0; k < 5; ++k) {
            const int x0 = 60 + 25 * k;
            const int y0 = 50 + 20 * k;
            const int x1 = 580 - 25 * k;
            const int y1 = 430 - 20 * k;
            recipe.blobs.push_back({.start = {x0, y0},
                                    .legs = {{{x1, y0}, step + 7 * k},
                                             {{x1, y1}, step - 7 * k},
                                             {{x0, y1}, step},
                                             {{x0, y0}, frames - 3 * step}},
                                    .radius = 8});
        }
        video = std::make_unique<TestVideo>(
            velt::testing::write_test_video(dir / "five-animals-640x480.avi", recipe));
    }
    return *video;
}

void BM_MultiTrackingAgainstDecoding(benchmark::State& state) {
    const std::string video = five_animal_video(static_cast<int>(state.range(0))).path().string();
    const fs::path program = velt_track_path();
    if (!fs::exists(program)) {
        state.SkipWithError(("velt-track is not built at " + program.string()).c_str());
        return;
    }
    cv::setNumThreads(1);
    double decode_seconds = 0.0;
    double decode_cpu = 0.0;
    const std::vector<int> animal_counts{1, 2, 5};
    std::vector<double> seconds(animal_counts.size(), 0.0);
    std::vector<double> cpu(animal_counts.size(), 0.0);
    int64_t frames = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double used = cpu_seconds(RUSAGE_SELF);
        frames = decode_only(video);
        decode_seconds += seconds_since(start);
        decode_cpu += cpu_seconds(RUSAGE_SELF) - used;
        for (size_t i = 0; i < animal_counts.size(); ++i) {
            start = Clock::now();
            used = cpu_seconds(RUSAGE_CHILDREN);
            run_velt_track(program, video, {"--animals", std::to_string(animal_counts[i])});
            seconds[i] += seconds_since(start);
            cpu[i] += cpu_seconds(RUSAGE_CHILDREN) - used;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    const double decode_fps = frames * runs / decode_seconds;
    state.counters["decode_fps"] = decode_fps;
    state.counters["decode_cpu_ms"] = decode_cpu * 1e3 / (frames * runs);
    for (size_t i = 0; i < animal_counts.size(); ++i) {
        const std::string n = std::to_string(animal_counts[i]);
        const double fps = frames * runs / seconds[i];
        state.counters["animals" + n + "_fps"] = fps;
        state.counters["animals" + n + "_ratio"] = fps / decode_fps;
        state.counters["animals" + n + "_cpu_ms"] = cpu[i] * 1e3 / (frames * runs);
    }
}

BENCHMARK(BM_MultiTrackingAgainstDecoding)->Arg(7500)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
