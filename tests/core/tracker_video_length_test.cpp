// Videos whose length is out of the ordinary: a single frame, and videos that
// end before the frame count their header promises.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <opencv2/videoio.hpp>
#include <string>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/format_time.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::RunInput;
using velt::RunResult;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;
using velt::testing::VideoRecipe;
using velt::testing::write_test_video;

namespace {

enum class Method { absolute, differential };

VideoRecipe blob_video(int frames, VideoCodec codec) {
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = frames;
    recipe.codec = codec;
    recipe.blobs.push_back({.start = {15, 20}, .legs = {{{80, 50}, 150}}});
    return recipe;
}

RunResult track(Method method, const std::string& path) {
    RunInput input;
    input.video_path = path;
    input.params.buffer = 10;
    ::testing::internal::CaptureStdout();  // diagnostic lines
    const RunResult result = method == Method::absolute
                                 ? velt::process2(input,
                                                  [&path] {
                                                      velt::BackgroundCache cache;
                                                      return velt::get_bg_mul(cache, path);
                                                  },
                                                  {})
                                 : velt::process_diff(input, {});
    ::testing::internal::GetCapturedStdout();
    return result;
}

}  // namespace

// The one frame is its own background and its own reference: the animal is
// found nowhere, so the run fails, and its line is written as the video had
// no data file.
TEST(OneFrameVideo, IsWrittenByBothMethodsThoughNothingIsFound) {
    struct Case {
        VideoCodec codec;
        Method method;
        const char* name;
    };
    const Case cases[] = {
        {VideoCodec::ffv1_mkv, Method::absolute, "absolute.mkv"},
        {VideoCodec::ffv1_avi, Method::absolute, "absolute.avi"},
        {VideoCodec::png_avi, Method::absolute, "absolute_png.avi"},
        {VideoCodec::ffv1_mkv, Method::differential, "differential.mkv"},
        {VideoCodec::png_avi, Method::differential, "differential_png.avi"},
    };
    for (const Case& c : cases) {
        // A folder each: absolute.mkv and absolute.avi share a data file.
        TempDir dir;
        const TestVideo video = write_test_video(dir / c.name, blob_video(1, c.codec));
        const RunResult result = track(c.method, video.path().string());
        ASSERT_EQ(result.outcome, velt::RunOutcome::failed) << c.name;
        EXPECT_EQ(result.error, "The animal was not found in any frame of " +
                                    video.path().string() +
                                    ". The track written holds no position.")
            << c.name;
        const auto written = velt::read_file(velt::fname_to_data(video.path().string()));
        ASSERT_TRUE(written.ok()) << c.name;
        EXPECT_EQ(*written, result.data_text) << c.name;
        EXPECT_EQ(result.frames, 1) << c.name;
        EXPECT_EQ(result.warning, "") << c.name;
        EXPECT_EQ(result.data_text.rfind("Frames: 1\nDuration: 0.040\n", 0), 0u) << c.name;
        const velt::Track lines = velt::read_first_block(result.data_text);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].Frame_N, 1) << c.name;
    }
}

namespace {

// The frames that decode one after the other from the start, counted with
// OpenCV alone.
int decodable_frames(const std::string& path) {
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    int frames = 0;
    cv::Mat frame;
    while (capture.grab() && capture.retrieve(frame) && !frame.empty()) ++frames;
    return frames;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

struct EarlyEnd {
    const char* name;
    Method method;
    // Writes a damaged video of 25 frames per second and returns its path.
    std::function<std::string(const std::filesystem::path& dir)> make;
    int promised;
};

std::string half_copied(const std::filesystem::path& dir) {
    const TestVideo video =
        write_test_video(dir / "half.avi", blob_video(200, VideoCodec::png_avi));
    std::filesystem::resize_file(video.path(), std::filesystem::file_size(video.path()) / 2);
    return video.path().string();
}

}  // namespace

// The track is written for the frames read, the run warns how many of how
// many promised, and the header's Frames and Duration are those of the
// frames read: Duration is the time the track covers.
TEST(VideoEndingEarly, IsTrackedWithAWarningAndTheTimeOfTheFramesRead) {
    const EarlyEnd cases[] = {
        {"HalfCopiedAbsolute", Method::absolute, half_copied, 200},
        {"HalfCopiedDifferential", Method::differential, half_copied, 200},
    };
    for (const EarlyEnd& c : cases) {
        TempDir dir;
        const std::string path = c.make(dir.path());
        const int read = decodable_frames(path);
        ASSERT_GT(read, 0) << c.name;
        ASSERT_LT(read, c.promised) << c.name;

        RunResult result = track(c.method, path);
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.failure();
        EXPECT_EQ(result.warning, path + ": the video ended after " + std::to_string(read) +
                                      " of " + std::to_string(c.promised) + " frames")
            << c.name;
        EXPECT_EQ(result.frames, read) << c.name;
        EXPECT_EQ(result.header.frame_count, read) << c.name;
        EXPECT_EQ(result.data_text.rfind("Frames: " + std::to_string(read) +
                                             "\nDuration: " + seconds(read / 25.0) + "\n",
                                         0),
                  0u)
            << c.name << "\n"
            << result.data_text.substr(0, 40);
        EXPECT_EQ(velt::read_first_block(result.data_text).size(), static_cast<size_t>(read))
            << c.name;
    }
}

// Frame times stay those of the video: the last frame read is at
// (read - 1) / 25 seconds, whatever the header then says.
TEST(VideoEndingEarly, FrameTimesAreTheVideosOwn) {
    TempDir dir;
    const std::string path = half_copied(dir.path());
    const int read = decodable_frames(path);
    RunInput input;
    input.video_path = path;
    input.params.coord_template = "{frame_n} {frame_time} {x} {y}";
    velt::BackgroundCache cache;
    ::testing::internal::CaptureStdout();
    const RunResult result =
        velt::process2(input, [&] { return velt::get_bg_mul(cache, path); }, {});
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.ok()) << result.failure();
    const velt::Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), static_cast<size_t>(read));
    EXPECT_EQ(lines.back().Frame_Time, velt::format_time(read - 1, 200, 8.0));
}
