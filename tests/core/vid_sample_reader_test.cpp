// Reading the clean background's samples: by packets where every packet is a
// picture, by seeks otherwise; either way each sample is the frame asked for.
#include <gtest/gtest.h>

#include <atomic>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/vid/clean_background.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/sample_reader.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;

namespace {

struct CodecCase {
    VideoCodec codec;
    const char* file;
    // The largest difference from the frame written, after a 5 x 5 box blur:
    // 0 or 1 for the lossless codecs (rounding of the grey conversion),
    // Motion JPEG's noise otherwise. A neighbouring frame differs by the
    // animal's contrast, over 100.
    double tolerance;
};

class SampleReader : public ::testing::TestWithParam<CodecCase> {};

TEST_P(SampleReader, EverySampleIsTheFrameAskedFor) {
    const CodecCase c = GetParam();
    TempDir dir;
    const TestVideo video = velt::testing::write_test_video(
        dir / c.file, velt::testing::moving_animal_recipe({160, 120}, 90, 4, c.codec));
    cv::VideoCapture capture;
    ASSERT_TRUE(velt::open_video(capture, video.path().string()).ok());
    const std::vector<int> frames = velt::clean_sample_frames(90);
    std::vector<int> progress;
    velt::SampleHooks hooks;
    hooks.progress = [&](int read, int wanted) {
        EXPECT_EQ(wanted, static_cast<int>(frames.size()));
        progress.push_back(read);
    };
    int handed = 0;
    const velt::Status read = velt::read_grey_samples(
        capture, video.path().string(), {160, 120}, frames, {}, hooks,
        [&](int k, const cv::Mat& grey) -> velt::Status {
            EXPECT_EQ(k, handed++);
            EXPECT_EQ(grey.type(), CV_8UC1);
            cv::Mat written;
            cv::cvtColor(video.frame(frames[static_cast<size_t>(k)]), written, cv::COLOR_BGR2GRAY);
            cv::Mat difference;
            cv::absdiff(grey, written, difference);
            cv::blur(difference, difference, cv::Size(5, 5));
            EXPECT_LE(cv::norm(difference, cv::NORM_INF), c.tolerance)
                << "sample " << k << ", frame " << frames[static_cast<size_t>(k)];
            return {};
        });
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(handed, static_cast<int>(frames.size()));
    ASSERT_EQ(progress.size(), frames.size());
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], static_cast<int>(i + 1));
}

INSTANTIATE_TEST_SUITE_P(Codecs, SampleReader,
                         ::testing::Values(CodecCase{VideoCodec::mjpg_avi, "v.avi", 8.0},
                                           CodecCase{VideoCodec::png_avi, "v.avi", 1.0},
                                           CodecCase{VideoCodec::ffv1_mkv, "v.mkv", 1.0}));

TEST(SampleReaderHooks, CancelStopsTheReading) {
    TempDir dir;
    const TestVideo video = velt::testing::write_test_video(
        dir / "v.avi",
        velt::testing::moving_animal_recipe({160, 120}, 90, 5, VideoCodec::mjpg_avi));
    std::atomic<bool> cancel = false;
    velt::SampleHooks hooks;
    hooks.cancel = &cancel;
    // Stopped after the third sample.
    hooks.progress = [&](int read, int) {
        if (read == 3) cancel = true;
    };
    auto clean = velt::get_clean_background(video.path().string(), hooks);
    ASSERT_FALSE(clean.ok());
    EXPECT_EQ(clean.error(), "Cancelled");
}

}  // namespace
