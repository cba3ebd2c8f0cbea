// Videos whose length is out of the ordinary.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/track/coordinate_reader.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::RunInput;
using velt::RunResult;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;
using velt::testing::VideoSpec;
using velt::testing::write_test_video;

namespace {

enum class Method { absolute, differential };

VideoSpec blob_video(int frames, VideoCodec codec) {
    VideoSpec recipe;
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

TEST(OneFrameVideo, IsTrackedByBothMethods) {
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
    TempDir dir;
    for (const Case& c : cases) {
        const TestVideo video = write_test_video(dir / c.name, blob_video(1, c.codec));
        const RunResult result = track(c.method, video.path().string());
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.failure();
        EXPECT_EQ(result.frames, 1) << c.name;
        EXPECT_EQ(result.data_text.rfind("Frames: 1\nDuration: 0.040\n", 0), 0u) << c.name;
        const velt::Track lines = velt::read_first_block(result.data_text);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].Frame_N, 1) << c.name;
    }
}
