// Several arenas in one video against decoding alone: a 1920 x 1080 MJPG
// video of 1500 frames (a minute at 25 frames per second) holding a grid of
// 4 (2 x 2) or 12 (4 x 3) arenas, one animal walking rounds in each. Per
// iteration, on the same video: a loop that only decodes every frame with
// one OpenCV decoder, then the velt-track command (a process of its own, so
// that starting it and estimating the background count) with --arenas and
// --threads 1 and 2. Counters: frames per second of each and their ratios
// to decoding alone, the processor time per frame of each, and the load of
// the machine when the iteration began.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "velt_track_process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velt::bench;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;

const cv::Size picture(1920, 1080);
constexpr int frame_count = 1500;

struct ArenaVideo {
    std::unique_ptr<TestVideo> video;
    std::string arenas_file;
};

// A grid of `columns` x `rows` arenas, each with an animal walking a round
// in it, and the arenas file that names them; written once per grid.
const ArenaVideo& arena_video(int columns, int rows) {
    static velt::testing::TempDir dir;
    static std::map<std::pair<int, int>, ArenaVideo> videos;
    ArenaVideo& made = videos[{columns, rows}];
    if (made.video) return made;
    VideoRecipe recipe;
    recipe.size = picture;
    recipe.frame_count = frame_count;
    recipe.codec = velt::testing::VideoCodec::mjpg_avi;
    const int w = picture.width / columns;
    const int h = picture.height / rows;
    const int step = frame_count / 4;
    std::string name = "grid";
    name += std::to_string(columns * rows);
    std::ofstream arenas(dir / (name + ".arenas"));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int x = c * w;
            const int y = r * h;
            arenas << "A" << r << c << "=" << x + 4 << "," << y + 4 << " " << x + w - 5 << ","
                   << y + 4 << " " << x + w - 5 << "," << y + h - 5 << " " << x + 4 << ","
                   << y + h - 5 << "\n";
            const cv::Point a(x + w / 4, y + h / 4);
            const cv::Point b(x + 3 * w / 4, y + 3 * h / 4);
            recipe.blobs.push_back({.start = a,
                                    .legs = {{{b.x, a.y}, step},
                                             {b, step},
                                             {{a.x, b.y}, step},
                                             {a, frame_count - 3 * step}},
                                    .radius = std::max(5, w / 40)});
        }
    }
    made.arenas_file = (dir / (name + ".arenas")).string();
    made.video =
        std::make_unique<TestVideo>(velt::testing::write_test_video(dir / (name + ".avi"), recipe));
    return made;
}

// Arguments: columns, rows.
void BM_ArenasAgainstDecoding(benchmark::State& state) {
    const ArenaVideo& made =
        arena_video(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string video = made.video->path().string();
    const fs::path program = velt_track_path();
    if (!fs::exists(program)) {
        state.SkipWithError(("velt-track is not built at " + program.string()).c_str());
        return;
    }
    cv::setNumThreads(1);
    const std::vector<int> thread_counts{1, 2};
    std::vector<double> seconds(thread_counts.size(), 0.0);
    std::vector<double> cpu(thread_counts.size(), 0.0);
    double decode_seconds = 0.0;
    double decode_cpu = 0.0;
    double load = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        load += load_average();
        auto start = Clock::now();
        double used = cpu_seconds(RUSAGE_SELF);
        frames = decode_only(video);
        decode_seconds += seconds_since(start);
        decode_cpu += cpu_seconds(RUSAGE_SELF) - used;
        for (size_t i = 0; i < thread_counts.size(); ++i) {
            start = Clock::now();
            used = cpu_seconds(RUSAGE_CHILDREN);
            run_velt_track(
                program, video,
                {"--arenas", made.arenas_file, "--threads", std::to_string(thread_counts[i])});
            seconds[i] += seconds_since(start);
            cpu[i] += cpu_seconds(RUSAGE_CHILDREN) - used;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    const double decode_fps = frames * runs / decode_seconds;
    state.counters["decode_fps"] = decode_fps;
    state.counters["decode_cpu_ms"] = decode_cpu * 1e3 / (frames * runs);
    for (size_t i = 0; i < thread_counts.size(); ++i) {
        std::string t = "t";
        t += std::to_string(thread_counts[i]);
        const double fps = frames * runs / seconds[i];
        state.counters[t + "_fps"] = fps;
        state.counters[t + "_ratio"] = fps / decode_fps;
        state.counters[t + "_cpu_ms"] = cpu[i] * 1e3 / (frames * runs);
    }
    state.counters["load"] = load / runs;
}

BENCHMARK(BM_ArenasAgainstDecoding)
    ->Args({2, 2})
    ->Args({4, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
