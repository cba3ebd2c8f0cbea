// The spread background (frames at 1/8, 3/8, 5/8 and 7/8 of the video), the
// choice between the rules, and several backgrounds read through one video.
#include <gtest/gtest.h>

#include <array>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/vid/background.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/ghost_check.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::BackgroundChoice;
using velt::SampleFrames;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::write_test_video;

namespace {

// Size and type are compared first because cv::norm throws on images that differ in either; &&
// stops before it. The infinity norm is the largest single difference, so 0.0 means no pixel
// differs.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// The arena and the backgrounds under test are compared in grey, so a BGR frame goes through this
// conversion before same_pixels can accept its type.
cv::Mat grey_of(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// What get_bg_custom makes of `frames`, its diagnostic line swallowed.
cv::Mat custom(const std::string& path, const SampleFrames& frames) {
    ::testing::internal::CaptureStdout();
    auto background = velt::get_bg_custom(path, frames);
    ::testing::internal::GetCapturedStdout();
    // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
    // value. After a failure the empty Mat goes back, and same_pixels then reports a size mismatch
    // instead of an error result being dereferenced.
    EXPECT_TRUE(background.ok()) << background.error();
    return background.ok() ? *background : cv::Mat();
}

}  // namespace

TEST(SpreadSampling, FramesAtOddEighthsTruncated) {
    struct Case {
        int frame_count;
        SampleFrames expected;
    };
    // The expected frames are n * 1/8, 3/8, 5/8 and 7/8 rounded down: 7 frames give 0.875, 2.625,
    // 4.375 and 6.125, hence 0, 2, 4, 6. Counts of zero or below give frame 0 four times. The last
    // row is the largest int, where multiplying by 3, 5 or 7 before dividing needs more than 32
    // bits.
    const Case cases[] = {
        {1000, {125, 375, 625, 875}},
        {7, {0, 2, 4, 6}},
        {3, {0, 1, 1, 2}},
        {1, {0, 0, 0, 0}},
        {0, {0, 0, 0, 0}},
        {-5, {0, 0, 0, 0}},
        {1800, {225, 675, 1125, 1575}},
        {2147483647, {268435455, 805306367, 1342177279, 1879048191}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velt::spread_sample_frames(c.frame_count), c.expected)
            << c.frame_count << " frames";
}

TEST(SpreadSampling, EachRuleChoosesItsFrames) {
    // A default choice takes the automatic rule, whose frames lie in the first fifth of the video:
    // for 1000 frames 0, 62, 125 and 187, which are sixteenths rounded down. The same object then
    // goes through the other rules. Frames named by hand come back as given, neither sorted nor
    // freed of the repeated 3.
    BackgroundChoice choice;
    EXPECT_EQ(velt::sample_frames_for(choice, 1000), (SampleFrames{0, 62, 125, 187}));
    choice.rule = BackgroundChoice::Rule::spread;
    EXPECT_EQ(velt::sample_frames_for(choice, 1000), (SampleFrames{125, 375, 625, 875}));
    choice.rule = BackgroundChoice::Rule::frames;
    choice.frames = {9, 3, 3, 0};
    EXPECT_EQ(velt::sample_frames_for(choice, 1000), (SampleFrames{9, 3, 3, 0}));
}

TEST(SpreadBackground, IsTheCombinationOfTheSpreadFrames) {
    TempDir dir;
    const TestVideo video =
        write_test_video(dir / "rest.mkv", velt::testing::resting_animal_recipe({96, 72}, 40, 1));
    const std::string path = video.path().string();
    BackgroundChoice spread;
    spread.rule = BackgroundChoice::Rule::spread;
    auto background = velt::get_bg_chosen(path, spread);
    ASSERT_TRUE(background.ok()) << background.error();
    // For 40 frames the odd eighths are exactly 5, 15, 25 and 35, so naming these by hand must
    // give the same picture as the rule.
    EXPECT_TRUE(same_pixels(*background, custom(path, {5, 15, 25, 35})));
    // The animal rests in the first sample only: the arena wins everywhere.
    EXPECT_TRUE(same_pixels(*background, grey_of(video.background())));
}

TEST(SpreadBackground, ReadingTwoBackgroundsTogetherGivesEachAsAlone) {
    TempDir dir;
    // Lossless, so that a frame read by seeking is the frame written.
    const TestVideo video =
        write_test_video(dir / "rest.mkv", velt::testing::resting_animal_recipe({120, 90}, 48, 2));
    const std::string path = video.path().string();
    // The sets overlap and are not all in order: for 48 frames the spread rule takes 6, 18, 30 and
    // 42, and the last set asks for 30 and 6 again, after 47 and 0. A frame shared by two
    // backgrounds has to reach both, and in the place its own set gives it.
    const std::array<SampleFrames, 3> frames{velt::background_sample_frames(48),
                                             velt::spread_sample_frames(48),
                                             SampleFrames{47, 0, 30, 6}};
    cv::VideoCapture capture;
    ASSERT_TRUE(velt::open_video(capture, path).ok());
    auto together = velt::estimate_backgrounds(capture, path, frames);
    ASSERT_TRUE(together.ok()) << together.error();
    ASSERT_EQ(together->size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(same_pixels((*together)[i], custom(path, frames[i]))) << "background " << i;
}

TEST(SpreadBackground, TheAutomaticBackgroundStaysAsItWas) {
    TempDir dir;
    const TestVideo video =
        write_test_video(dir / "rest.mkv", velt::testing::resting_animal_recipe({96, 72}, 40, 3));
    const std::string path = video.path().string();
    velt::BackgroundCache cache;
    // Three ways to the same picture: through the cache, through a default choice, and through the
    // variant that also checks the result. A change to the default rule in one of them alone shows
    // up here.
    auto automatic = velt::get_bg_mul(cache, path);
    ASSERT_TRUE(automatic.ok()) << automatic.error();
    auto first = velt::get_bg_chosen(path, {});
    ASSERT_TRUE(first.ok()) << first.error();
    auto checked = velt::background_with_check(path, {});
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_TRUE(same_pixels(*first, *automatic));
    EXPECT_TRUE(same_pixels(checked->background, *automatic));
    // The resting animal is in all four of its samples.
    EXPECT_FALSE(same_pixels(*automatic, grey_of(video.background())));
}

TEST(SpreadBackground, FramesBeyondTheVideoFail) {
    TempDir dir;
    const TestVideo video =
        write_test_video(dir / "short.mkv", velt::testing::moving_animal_recipe({96, 72}, 20, 1));
    BackgroundChoice choice;
    choice.rule = BackgroundChoice::Rule::frames;
    // Twenty frames are numbered 0 to 19, so 20 is the first one past the end while the other
    // three can be read.
    choice.frames = {0, 5, 10, 20};
    ::testing::internal::CaptureStdout();
    auto background = velt::get_bg_chosen(video.path().string(), choice);
    ::testing::internal::GetCapturedStdout();
    // Checked after the captured output has been taken back: an ASSERT returns at once, and before
    // that point it would leave the capture running for the next test.
    ASSERT_FALSE(background.ok());
    EXPECT_NE(background.error().find("frame 20"), std::string::npos) << background.error();
}
