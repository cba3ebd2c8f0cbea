// Background estimation on full-HD video: the per-byte combining pass beside
// the decode of one frame, and a whole estimation from four frames.

#include <benchmark/benchmark.h>

#include <memory>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "core/vid/background.hpp"
#include "core/vid/frames.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

namespace {

using velt::testing::VideoCodec;

const cv::Size full_hd{1920, 1080};

// One full-HD test video per codec, written once for the whole program.
struct Videos {
    velt::testing::TempDir dir;
    std::string mjpg;
    std::string ffv1;

    Videos() {
        velt::testing::VideoRecipe recipe;
        recipe.size = full_hd;
        recipe.frame_count = 12;
        recipe.blobs.push_back({.start = {200, 200}, .legs = {{{1700, 900}, 11}}, .radius = 30});
        recipe.codec = VideoCodec::mjpg_avi;
        mjpg = velt::testing::write_test_video(dir / "hd.avi", recipe).path().string();
        recipe.codec = VideoCodec::ffv1_mkv;
        ffv1 = velt::testing::write_test_video(dir / "hd.mkv", recipe).path().string();
    }
};

const Videos& videos() {
    static const Videos instance;
    return instance;
}

const std::string& video_for(int codec) { return codec == 0 ? videos().mjpg : videos().ffv1; }

// Decoding the next frame of an open video, rewinding (untimed) at the end.
void BM_DecodeOneFrame(benchmark::State& state) {
    const std::string& path = video_for(static_cast<int>(state.range(0)));
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    cv::Mat frame;
    for (auto _ : state) {
        if (!capture.read(frame)) {
            state.PauseTiming();
            capture.set(cv::CAP_PROP_POS_FRAMES, 0);
            state.ResumeTiming();
            capture.read(frame);
        }
        benchmark::DoNotOptimize(frame.data);
    }
    state.SetLabel(state.range(0) == 0 ? "MJPG" : "FFV1");
}
BENCHMARK(BM_DecodeOneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The combining pass alone over four decoded full-HD frames.
void BM_CombineSamples(benchmark::State& state) {
    velt::SamplePictures samples;
    for (int j = 0; j < 4; ++j) {
        samples[j] = cv::Mat(full_hd, CV_8UC3);
        cv::RNG(j + 1).fill(samples[j], cv::RNG::UNIFORM, 0, 256);
    }
    for (auto _ : state) {
        auto combined = velt::combine_samples(samples);
        benchmark::DoNotOptimize(combined->data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{4} * full_hd.area() * 3);
}
BENCHMARK(BM_CombineSamples)->Unit(benchmark::kMillisecond);

// The combining pass and the grey conversion, as an estimation runs them.
void BM_CombineAndGrey(benchmark::State& state) {
    velt::SamplePictures samples;
    for (int j = 0; j < 4; ++j) {
        samples[j] = cv::Mat(full_hd, CV_8UC3);
        cv::RNG(j + 1).fill(samples[j], cv::RNG::UNIFORM, 0, 256);
    }
    cv::Mat grey;
    for (auto _ : state) {
        auto combined = velt::combine_samples(samples);
        cv::cvtColor(*combined, grey, cv::COLOR_BGR2GRAY);
        benchmark::DoNotOptimize(grey.data);
    }
}
BENCHMARK(BM_CombineAndGrey)->Unit(benchmark::kMillisecond);

// A whole estimation without the cache: open, seek and decode four frames,
// combine, convert.
void BM_EstimateBackground(benchmark::State& state) {
    const std::string& path = video_for(static_cast<int>(state.range(0)));
    velt::BackgroundCache cache;
    for (auto _ : state) {
        cache.invalidate();
        auto background = velt::get_bg_mul(cache, path);
        benchmark::DoNotOptimize(background->data);
    }
    state.SetLabel(state.range(0) == 0 ? "MJPG" : "FFV1");
}
BENCHMARK(BM_EstimateBackground)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the background editor computes at each slider release: four chosen
// frames read by seeking, combined and turned grey.
void BM_CustomBackground(benchmark::State& state) {
    const std::string& path = video_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto background = velt::get_bg_custom(path, {2, 5, 8, 11});
        benchmark::DoNotOptimize(background->data);
    }
    state.SetLabel(state.range(0) == 0 ? "MJPG" : "FFV1");
}
BENCHMARK(BM_CustomBackground)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cached answer: one copy of the grey background.
void BM_CachedBackground(benchmark::State& state) {
    velt::BackgroundCache cache;
    cache.store(cv::Mat(full_hd, CV_8UC1, cv::Scalar(90)));
    for (auto _ : state) {
        auto background = velt::get_bg_mul(cache, "unused");
        benchmark::DoNotOptimize(background->data);
    }
}
BENCHMARK(BM_CachedBackground)->Unit(benchmark::kMicrosecond);

}  // namespace
