/*
 * Checks how four frames from the first quarter of a video become its grey background.
 * background_sample_frames picks the frame numbers, combine_samples merges the pictures byte by
 * byte, and get_bg and get_bg_mul return the result in grey and store it in a BackgroundCache,
 * which answers later calls while it is valid. get_bg_custom takes its four frames from the caller
 * and no cache. Expected pictures come from the fixture's own frames, and several tests compare
 * the printed lines exactly, so changed wording breaks them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>

#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;
using velt::testing::write_test_video;

namespace {

cv::Mat grey_of(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Size and type are compared first because cv::norm raises an error on pictures that do not match.
// The largest single difference must be zero, so one byte off is enough to fail.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// A blob that rests at (15, 15) up to frame 2, then darts across the arena,
// standing somewhere new in every later frame.
VideoRecipe resting_then_darting(int frame_count) {
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = frame_count;
    recipe.blobs.push_back(
        {.start = {15, 15},
         .legs = {{{15, 15}, 2}, {{80, 15}, 3}, {{80, 60}, 2}, {{15, 60}, 3}, {{50, 40}, 2}}});
    return recipe;
}

// The action hands its results out through captured references, since only the printed text is
// returned. GoogleTest allows one stdout capture at a time, so an action must not start another.
std::string captured_stdout_of(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(BackgroundSampling, FramesFollowTheQuarterRule) {
    struct Case {
        int frame_count;
        velt::SampleFrames expected;
    };
    // The table fits a whole-number quarter first, then steps of a quarter of that, rounded to the
    // nearest with halves going down. 1004 frames give 251, and 62.75, 125.5 and 188.25 become 63,
    // 125 and 188. 1003 frames give 250, the same as 1000, and fewer than four frames give 0
    // throughout.
    const Case cases[] = {
        {1000, {0, 62, 125, 187}}, {3, {0, 0, 0, 0}},         {0, {0, 0, 0, 0}},
        {4, {0, 0, 0, 1}},         {16, {0, 1, 2, 3}},        {40, {0, 2, 5, 7}},
        {1003, {0, 62, 125, 187}}, {1004, {0, 63, 125, 188}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velt::background_sample_frames(c.frame_count), c.expected)
            << "frame count " << c.frame_count;
}

// Videos so short that a sample frame repeats: each frame is read once and
// the background is made of the frames sampled. A video of one frame failed
// here with "Cannot read frame 0": seeking back to its only frame fails.
TEST(Background, ShortVideosGiveTheirSampledFrames) {
    struct Case {
        velt::testing::VideoCodec codec;
        int frame_count;
        const char* name;
    };
    // One and two frames sample frame 0 four times; four frames sample 0, 0, 0 and 1. The single
    // frame is tried in several containers and codecs because seeking depends on them.
    const Case cases[] = {
        {velt::testing::VideoCodec::ffv1_mkv, 1, "one.mkv"},
        {velt::testing::VideoCodec::ffv1_avi, 1, "one.avi"},
        {velt::testing::VideoCodec::png_avi, 1, "one_png.avi"},
        {velt::testing::VideoCodec::ffv1_mkv, 2, "two.mkv"},
        {velt::testing::VideoCodec::ffv1_mkv, 4, "four.mkv"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        VideoRecipe recipe = resting_then_darting(c.frame_count);
        recipe.codec = c.codec;
        const TestVideo video = write_test_video(dir / c.name, recipe);
        const velt::SampleFrames samples = velt::background_sample_frames(c.frame_count);
        velt::SamplePictures pictures;
        for (size_t j = 0; j < samples.size(); ++j) pictures[j] = video.frame(samples[j]);
        // Built with the same combine_samples, so this test pins which frames are read and in what
        // order. The combining rule itself is pinned by the BackgroundCombine tests.
        const cv::Mat expected = grey_of(*velt::combine_samples(pictures));

        velt::BackgroundCache cache;
        // Starts as an error, so a call that never assigned a result would fail the check below.
        velt::Result<cv::Mat> background = velt::Error{""};
        captured_stdout_of([&] { background = velt::get_bg_mul(cache, video.path().string()); });
        ASSERT_TRUE(background.ok()) << c.name << ": " << background.error();
        EXPECT_TRUE(same_pixels(*background, expected)) << c.name;
    }
}

TEST(BackgroundCombine, EachByteTakesTheSampleNearestTheTruncatedMean) {
    struct Case {
        std::array<int, 4> samples;
        int expected;
    };
    // The truncation decides some of these: for 0, 0, 255, 255 a mean rounded up to 128 would be
    // nearer to 255, and for 1, 2, 3, 4 a mean rounded up to 3 would pick 3 instead of 2.
    const Case cases[] = {
        {{10, 10, 200, 10}, 10},  // mean 57.5 -> 57; the first 10 is nearest
        {{90, 110, 0, 200}, 90},  // 90 and 110 tie at 10; the earlier wins
        {{200, 10, 10, 10}, 10},  // the second sample wins when the first strays
        {{0, 0, 255, 255}, 0},    // mean 127.5 -> 127: 0 is 127 away, 255 is 128
        {{1, 2, 3, 4}, 2},        // mean 2.5 -> 2
        {{255, 255, 255, 255}, 255}, {{7, 9, 8, 8}, 8},  // mean 8: the third sample is exact
        {{3, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        velt::SamplePictures samples;
        for (int j = 0; j < 4; ++j) samples[j] = cv::Mat(1, 1, CV_8UC1, cv::Scalar(c.samples[j]));
        auto combined = velt::combine_samples(samples);
        ASSERT_TRUE(combined.ok()) << combined.error();
        EXPECT_EQ(combined->at<uchar>(0, 0), c.expected)
            << c.samples[0] << "/" << c.samples[1] << "/" << c.samples[2] << "/" << c.samples[3];
    }
}

TEST(BackgroundCombine, AgreesWithTheRealValuedRuleOnEveryByteAndChannel) {
    cv::RNG rng(7);
    velt::SamplePictures samples;
    cv::Mat wide(40, 70, CV_8UC3);
    for (int j = 0; j < 4; ++j) {
        // wide is filled anew for each sample, so each one needs a clone; plain windows would
        // share its pixels and all show the last fill.
        rng.fill(wide, cv::RNG::UNIFORM, 0, 256);
        // A window into a wider picture: rows are not contiguous.
        samples[j] = wide(cv::Rect(3, 2, 50, 30)).clone()(cv::Rect(0, 0, 50, 30));
    }
    // Sample 1 becomes a window 50 pixels wide in a picture of 60, so ten foreign pixels lie
    // between its rows. The other samples are contiguous, which mixes both layouts in one call:
    // code that walks the pixels as a single run would read the wrong bytes here.
    samples[1] = cv::Mat(samples[1].rows, 60, CV_8UC3, cv::Scalar::all(0));
    rng.fill(samples[1], cv::RNG::UNIFORM, 0, 256);
    samples[1] = samples[1](cv::Rect(5, 0, 50, 30));
    ASSERT_FALSE(samples[1].isContinuous());

    auto combined = velt::combine_samples(samples);
    ASSERT_TRUE(combined.ok()) << combined.error();
    ASSERT_EQ(combined->size(), cv::Size(50, 30));
    ASSERT_EQ(combined->type(), CV_8UC3);
    int from_different_samples = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            std::array<int, 3> chosen{};
            for (int c = 0; c < 3; ++c) {
                // Quarters of whole numbers are exact in a double, so the sum carries no rounding
                // error that could tip the truncation.
                double mean = 0.0;
                for (int j = 0; j < 4; ++j) mean += samples[j].at<cv::Vec3b>(y, x)[c] / 4.0;
                const int m = static_cast<int>(std::trunc(mean));
                int best = 0;
                // The strict comparison keeps the earlier sample on a tie, as in the table of the
                // test above.
                for (int j = 1; j < 4; ++j)
                    if (std::abs(samples[j].at<cv::Vec3b>(y, x)[c] - m) <
                        std::abs(samples[best].at<cv::Vec3b>(y, x)[c] - m))
                        best = j;
                chosen[c] = best;
                ASSERT_EQ(combined->at<cv::Vec3b>(y, x)[c], samples[best].at<cv::Vec3b>(y, x)[c])
                    << "pixel (" << x << ", " << y << ") channel " << c;
            }
            // Counts pixels put together from more than one sample, which proves that the choice
            // is made per channel and not per pixel.
            if (chosen[0] != chosen[1] || chosen[1] != chosen[2]) ++from_different_samples;
        }
    // Random samples give pixels whose channels come from different samples.
    EXPECT_GT(from_different_samples, 0);
}

TEST(BackgroundCombine, RefusesEmptyOrMismatchedSamples) {
    const cv::Mat good(8, 10, CV_8UC3, cv::Scalar::all(50));
    struct Case {
        int index;
        cv::Mat sample;
        const char* what;
    };
    // The odd sample sits at different places, the first included, so comparing the others with
    // sample 0 alone must also catch a sample 0 that is itself unfit.
    const Case cases[] = {
        {2, cv::Mat(), "empty"},
        {3, cv::Mat(8, 11, CV_8UC3, cv::Scalar::all(50)), "wider"},
        {1, cv::Mat(9, 10, CV_8UC3, cv::Scalar::all(50)), "taller"},
        {2, cv::Mat(8, 10, CV_8UC1, cv::Scalar::all(50)), "grey among colour"},
        {0, cv::Mat(8, 10, CV_16UC3, cv::Scalar::all(50)), "16-bit"},
    };
    for (const Case& c : cases) {
        velt::SamplePictures samples{good, good, good, good};
        // Replaces one Mat header only; the other three still share the pixels of good, which
        // stays unchanged for the next case.
        samples[c.index] = c.sample;
        auto combined = velt::combine_samples(samples);
        EXPECT_FALSE(combined.ok()) << c.what;
        EXPECT_FALSE(combined.error().empty()) << c.what;
    }
}

TEST(Background, SamplesTheQuarterFramesOfTheVideo) {
    // Frames 0, 2, 5 and 7 are sampled from 40 frames. The blob rests at
    // (15, 15) in samples 0 and 2, so there the two dark samples tie with or
    // beat the two bright ones and the earliest, dark, one wins; in samples 5
    // and 7 it stands alone and the arena wins. The result is frame 0 in grey.
    TempDir dir;
    const TestVideo video = write_test_video(dir / "rest.mkv", resting_then_darting(40));
    velt::BackgroundCache cache;
    auto background = velt::get_bg(cache, video.path().string());
    ASSERT_TRUE(background.ok()) << background.error();
    EXPECT_TRUE(same_pixels(*background, grey_of(video.frame(0))));
    // Guards the check above: if the blob were missing from frame 0, both pictures would be equal
    // and the test would prove nothing.
    EXPECT_FALSE(same_pixels(*background, grey_of(video.background())));
}

TEST(Background, MovingBlobVanishesFromTheBackground) {
    TempDir dir;
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = 40;  // samples 0, 2, 5, 7: the blob is elsewhere in each
    recipe.blobs.push_back({.start = {10, 10}, .legs = {{{90, 65}, 8}}});
    const TestVideo video = write_test_video(dir / "walk.mkv", recipe);
    velt::BackgroundCache cache;
    auto background = velt::get_bg_mul(cache, video.path().string());
    ASSERT_TRUE(background.ok()) << background.error();
    ASSERT_EQ(background->type(), CV_8UC1);
    // Where the blob covers a pixel in just one sample, the other three agree and win. With an
    // arena of 200 and a blob of 40 the mean is 160, which is 40 from the arena and 120 from the
    // blob.
    EXPECT_TRUE(same_pixels(*background, grey_of(video.background())));
}

TEST(Background, VideoOfThreeFramesGivesItsFirstFrameInGrey) {
    TempDir dir;
    // A quarter of three frames is zero in whole numbers, so frame 0 is sampled four times and
    // comes through unchanged.
    const TestVideo video = write_test_video(dir / "short.mkv", resting_then_darting(3));
    velt::BackgroundCache cache;
    auto background = velt::get_bg(cache, video.path().string());
    ASSERT_TRUE(background.ok()) << background.error();
    EXPECT_TRUE(same_pixels(*background, grey_of(video.frame(0))));
}

TEST(Background, CachedAnswerNeedsNoVideo) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", resting_then_darting(20));
    const std::string path = video.path().string();
    velt::BackgroundCache cache;

    velt::Result<cv::Mat> first = velt::Error{""};
    EXPECT_EQ(captured_stdout_of([&] { first = velt::get_bg(cache, path); }),
              "Fname: " + path + "\n");
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(cache.valid());

    // Neither call opens anything: the other path does not even exist.
    const std::string elsewhere = (dir / "missing.mkv").string();
    velt::Result<cv::Mat> again = velt::Error{""};
    velt::Result<cv::Mat> other = velt::Error{""};
    // The cache does not know which video its image belongs to: a valid one answers for any path,
    // without even the Fname line. Whoever switches videos has to invalidate it first.
    EXPECT_EQ(captured_stdout_of([&] {
                  again = velt::get_bg(cache, path);
                  other = velt::get_bg_mul(cache, elsewhere);
              }),
              "");
    ASSERT_TRUE(again.ok()) << again.error();
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_TRUE(same_pixels(*again, *first));
    EXPECT_TRUE(same_pixels(*other, *first));

    // Each answer is the caller's own copy.
    other->setTo(0);
    EXPECT_TRUE(same_pixels(*cache.valid_image(), *first));
}

TEST(Background, AnotherVideoIsEstimatedAfresh) {
    TempDir dir;
    const TestVideo a = write_test_video(dir / "a.mkv", resting_then_darting(20));
    VideoRecipe recipe_b = resting_then_darting(20);
    // Only the arena's texture differs between the two videos, so a background left over from the
    // first cannot pass for that of the second.
    recipe_b.texture_seed = 9;
    const TestVideo b = write_test_video(dir / "b.mkv", recipe_b);
    velt::BackgroundCache cache;
    auto first = velt::get_bg(cache, a.path().string());
    ASSERT_TRUE(first.ok()) << first.error();

    // Without this the next call would return the first video's background.
    cache.invalidate();
    auto second = velt::get_bg(cache, b.path().string());
    ASSERT_TRUE(second.ok()) << second.error();
    // The blob rests up to frame 2 and the samples fall early in the video, so it stays in the
    // background and frame 0 is the expected picture.
    EXPECT_TRUE(same_pixels(*second, grey_of(b.frame(0))));
    EXPECT_FALSE(same_pixels(*second, *first));
    EXPECT_TRUE(same_pixels(*cache.valid_image(), *second));
}

TEST(Background, FailureLeavesTheCacheAsItWas) {
    TempDir dir;
    const std::string missing = (dir / "missing.mkv").string();
    velt::BackgroundCache cache;
    const cv::Mat old(4, 4, CV_8UC1, cv::Scalar(77));
    cache.store(old);
    // Leaves an image that is present but not valid, so the call has to try the video, and the 77
    // shows whether the failure touched the cache.
    cache.invalidate();

    // Both calls use the same cache, so the second pass also starts from what the first failure
    // left behind.
    for (bool mul : {false, true}) {
        velt::Result<cv::Mat> background = velt::Error{""};
        const std::string out = captured_stdout_of([&] {
            background = mul ? velt::get_bg_mul(cache, missing) : velt::get_bg(cache, missing);
        });
        ASSERT_FALSE(background.ok());
        EXPECT_EQ(background.error(), "Error opening file: " + missing + " (no such file)");
        const std::string opening_line = "Error opening file: " + missing + " (no such file)\n";
        // get_bg names the file before it tries to open it, while get_bg_mul prints the error
        // alone.
        EXPECT_EQ(out, mul ? opening_line : "Fname: " + missing + "\n" + opening_line);
        EXPECT_FALSE(cache.valid());
        EXPECT_TRUE(same_pixels(cache.image(), old));
    }
}

TEST(BackgroundCustom, FourEqualFramesGiveThatFrameInGrey) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", resting_then_darting(20));
    const std::string path = video.path().string();
    velt::BackgroundCache cache;
    // Four equal samples have their own value as mean, so the frame comes back as it is. Frame 13
    // lies beyond the first quarter of 20 frames, which shows that frames given by the caller are
    // not held to the quarter rule.
    for (int n : {0, 4, 13}) {
        velt::Result<cv::Mat> background = velt::Error{""};
        EXPECT_EQ(captured_stdout_of([&] {
                      background = velt::get_bg_custom(path, {n, n, n, n});
                  }),
                  "Fname: " + path + "\n");
        ASSERT_TRUE(background.ok()) << background.error();
        EXPECT_TRUE(same_pixels(*background, grey_of(video.frame(n)))) << "frame " << n;
    }
}

TEST(BackgroundCustom, UsesTheGivenFramesAndLeavesTheCacheAlone) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", resting_then_darting(20));
    const velt::SampleFrames frames{1, 4, 7, 9};
    // A condition of the test's own footage: the arena wins at a pixel only while the blob covers
    // it in few of the samples. Should the blob's path change, this fails first and says why.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            ASSERT_GT(cv::norm(video.position(frames[i]) - video.position(frames[j])), 9.0)
                << "the blob must stand apart in frames " << frames[i] << " and " << frames[j];
    auto background = velt::get_bg_custom(video.path().string(), frames);
    ASSERT_TRUE(background.ok()) << background.error();
    EXPECT_TRUE(same_pixels(*background, grey_of(video.background())));

    velt::BackgroundCache cache;
    EXPECT_FALSE(cache.valid());
    EXPECT_TRUE(cache.image().empty());
}

TEST(BackgroundCustom, UnreadableSampleFails) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", resting_then_darting(20));
    const std::string path = video.path().string();
    velt::Result<cv::Mat> background = velt::Error{""};
    const std::string out = captured_stdout_of([&] {
        // Frames count from 0, so 20 is one past the last of 20 frames. It stands third, after two
        // readable ones, and the error must name it.
        background = velt::get_bg_custom(path, {0, 5, 20, 3});
    });
    ASSERT_FALSE(background.ok());
    EXPECT_NE(background.error().find("frame 20"), std::string::npos) << background.error();
    // The video did open before the sample failed, so the closing line is expected on this failing
    // path as well.
    EXPECT_EQ(out, "Fname: " + path + "\nDevice closed: " + path + "\n");
}
