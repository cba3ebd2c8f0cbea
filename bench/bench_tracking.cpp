// Tracking speed against the speed of decoding alone, on lossy MJPG videos
// like the ones cameras write, two minutes of 640 x 480 and half a minute of
// 1920 x 1080 at 25 frames per second: long enough that what a run does once
// (starting the program, estimating the background) weighs as it does on a
// real trial. Per iteration, on the same video: a loop that
// only decodes every frame with OpenCV, the velt-track command on the video
// (a process of its own, as researchers run it), and the absolute tracker
// called in this process. Counters: frames per second of each and the ratios
// to decoding alone.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/videoio.hpp>

#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velt::testing::TestVideo;
using velt::testing::VideoSpec;
using Clock = std::chrono::steady_clock;

// One blob walking around the arena, written once per size and kept for the
// whole program.
const TestVideo& mjpg_video(cv::Size size, int frames) {
    static velt::testing::TempDir dir;
    static std::map<std::pair<int, int>, std::unique_ptr<TestVideo>> videos;
    auto& video = videos[{size.width, size.height}];
    if (!video) {
        VideoSpec spec;
        spec.size = size;
        spec.frame_count = frames;
        spec.fps = 25.0;
        spec.codec = velt::testing::VideoCodec::mjpg_avi;
        const int w = size.width;
        const int h = size.height;
        const int step = frames / 4;
        spec.blobs.push_back({.start = {w / 8, h / 8},
                              .legs = {{{7 * w / 8, h / 8}, step},
                                       {{7 * w / 8, 7 * h / 8}, step},
                                       {{w / 8, 7 * h / 8}, step},
                                       {{w / 8, h / 8}, frames - 3 * step}},
                              .radius = std::max(4, w / 80)});
        video = std::make_unique<TestVideo>(velt::testing::write_test_video(
            dir / ("arena-" + std::to_string(w) + "x" + std::to_string(h) + ".avi"), spec));
    }
    return *video;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int64_t decode_only(const std::string& path) {
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened()) throw std::runtime_error("cannot open " + path);
    cv::Mat frame;
    int64_t frames = 0;
    while (capture.read(frame)) ++frames;
    return frames;
}

// velt-track is built beside this program's folder: <build>/src/velt-track.
fs::path velt_track_path() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "velt-track";
}

void run_velt_track(const fs::path& program, const std::string& video) {
    std::vector<std::string> args{program.string(), "--quiet", video};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + program.string());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("velt-track failed on " + video);
    }
}

int64_t track_in_process(const std::string& video) {
    velt::RunInput input;
    input.video_path = video;
    const velt::RunResult result = velt::process2(
        input,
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
    double command_seconds = 0.0;
    double in_process_seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        frames = decode_only(video);
        decode_seconds += seconds_since(start);

        start = Clock::now();
        run_velt_track(program, video);
        command_seconds += seconds_since(start);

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
}

BENCHMARK(BM_TrackingAgainstDecoding)
    ->Args({640, 480, 3000})
    ->Args({1920, 1080, 750})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
