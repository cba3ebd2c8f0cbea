// The clean background: the arena without its animals, also where an animal
// rests at one place for most of the video.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/vid/clean_background.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::AnimalContrast;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;
using velt::testing::VideoRecipe;

namespace {

cv::Mat grey_of(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The largest difference between two grey pictures after a 5 x 5 box blur:
// what an animal left in a background shows as, while lone noisy pixels
// of a lossy codec do not.
double blurred_difference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    cv::blur(difference, difference, cv::Size(5, 5));
    return cv::norm(difference, cv::NORM_INF);
}

// The per-pixel median of the clean background's samples of `video`: what
// the simplest estimator would give.
cv::Mat median_of_samples(const TestVideo& video) {
    std::vector<cv::Mat> samples;
    for (int n : velt::clean_sample_frames(video.recipe().frame_count))
        samples.push_back(grey_of(video.frame(n)));
    cv::Mat median(samples.front().size(), CV_8UC1);
    std::vector<uchar> values(samples.size());
    for (int y = 0; y < median.rows; ++y)
        for (int x = 0; x < median.cols; ++x) {
            for (size_t k = 0; k < samples.size(); ++k) values[k] = samples[k].at<uchar>(y, x);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            median.at<uchar>(y, x) = values[values.size() / 2];
        }
    return median;
}

struct RestCase {
    cv::Size size;
    int frames;
    unsigned seed;
    VideoCodec codec;
    int rest_percent;  // 0: walks from the first frame
    bool light = false;
};

std::string name_of(const RestCase& c) {
    return std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + ", " +
           std::to_string(c.frames) + " frames, seed " + std::to_string(c.seed) +
           (c.codec == VideoCodec::mjpg_avi ? ", MJPG" : ", FFV1") + ", resting " +
           std::to_string(c.rest_percent) + "%" + (c.light ? ", light animal" : "");
}

VideoRecipe recipe_of(const RestCase& c) {
    VideoRecipe recipe =
        c.rest_percent > 0 ? velt::testing::resting_animal_recipe(c.size, c.frames, c.seed, c.codec,
                                                                  c.rest_percent)
                           : velt::testing::moving_animal_recipe(c.size, c.frames, c.seed, c.codec);
    // Lighter than every pixel of the arena.
    if (c.light) recipe.blobs.front().colour = cv::Scalar(250, 250, 250);
    return recipe;
}

class CleanBackgroundOfVideo : public ::testing::TestWithParam<RestCase> {};

}  // namespace

TEST(CleanBackground, SamplesAFewDozenFramesSpreadOverTheVideo) {
    EXPECT_EQ(velt::clean_sample_count(0), 0);
    EXPECT_EQ(velt::clean_sample_count(5), 5);
    EXPECT_EQ(velt::clean_sample_count(40), 32);
    EXPECT_EQ(velt::clean_sample_count(3200), 32);
    EXPECT_EQ(velt::clean_sample_count(4800), 48);
    EXPECT_EQ(velt::clean_sample_count(100000), 64);
    const std::vector<int> frames = velt::clean_sample_frames(1000);
    ASSERT_EQ(frames.size(), 32u);
    EXPECT_EQ(frames.front(), 15);
    EXPECT_EQ(frames[1], 46);
    EXPECT_EQ(frames.back(), 984);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    // Four parts are the spread frames.
    const velt::SampleFrames spread = velt::spread_sample_frames(4);
    EXPECT_EQ(velt::clean_sample_frames(4), std::vector<int>(spread.begin(), spread.end()));
}

TEST(CleanBackground, RefusesSamplesThatDoNotMatch) {
    EXPECT_FALSE(velt::clean_background_of({}).ok());
    const cv::Mat grey(30, 40, CV_8UC1, cv::Scalar(100));
    const std::vector<cv::Mat> other_size{grey, cv::Mat(30, 41, CV_8UC1, cv::Scalar(100))};
    EXPECT_FALSE(velt::clean_background_of(other_size).ok());
    const std::vector<cv::Mat> colour{grey, cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3))};
    EXPECT_FALSE(velt::clean_background_of(colour).ok());
    const std::vector<cv::Mat> empty{grey, cv::Mat()};
    EXPECT_FALSE(velt::clean_background_of(empty).ok());
}

TEST(CleanBackground, SamplesThatAgreeAreTheirOwnBackground) {
    const cv::Mat arena = grey_of(velt::testing::textured_background({64, 48}, 5));
    const std::vector<cv::Mat> samples(9, arena);
    auto clean = velt::clean_background_of(samples);
    ASSERT_TRUE(clean.ok()) << clean.error();
    EXPECT_EQ(clean->contrast, AnimalContrast::unknown);
    EXPECT_EQ(cv::norm(clean->picture, arena, cv::NORM_INF), 0.0);
}

// Where anything moved: nowhere in samples that agree (a still video, or a
// single frame), also with noise below a still picture's; where an animal
// stood in some samples and not in others.
TEST(CleanBackground, MovedMapsWhereTheSamplesDisagree) {
    const cv::Mat arena = grey_of(velt::testing::textured_background({64, 48}, 5));
    cv::Mat noisy = arena.clone();
    cv::add(noisy, cv::Scalar(6), noisy);
    cv::Mat animal = arena.clone();
    cv::circle(animal, {40, 20}, 4, cv::Scalar(20), cv::FILLED);
    struct Case {
        const char* name;
        std::vector<cv::Mat> samples;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"still", std::vector<cv::Mat>(9, arena), false},
        {"one sample", {arena}, false},
        {"noise", {arena, noisy, arena, noisy, arena}, false},
        {"animal in one sample", {arena, arena, animal, arena, arena}, true},
        {"animal in one of two", {animal, arena}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clean = velt::clean_background_of(c.samples);
        ASSERT_TRUE(clean.ok()) << clean.error();
        ASSERT_EQ(clean->moved.size(), arena.size());
        ASSERT_EQ(clean->moved.type(), CV_8UC1);
        const cv::Rect whole({}, arena.size());
        EXPECT_EQ(velt::moved_inside(clean->moved, whole), c.moved);
        if (!c.moved) continue;
        // Around the animal only: not in a box beside it, nor where a mask
        // leaves its place out.
        EXPECT_GT(clean->moved.at<uchar>(20, 40), 0);
        EXPECT_TRUE(velt::moved_inside(clean->moved, cv::Rect(32, 12, 16, 16)));
        EXPECT_FALSE(velt::moved_inside(clean->moved, cv::Rect(0, 0, 24, 48)));
        cv::Mat mask(16, 16, CV_8UC1, cv::Scalar(1));
        EXPECT_TRUE(velt::moved_inside(clean->moved, cv::Rect(32, 12, 16, 16), mask));
        mask(cv::Rect(0, 0, 16, 16)).setTo(0);
        EXPECT_FALSE(velt::moved_inside(clean->moved, cv::Rect(32, 12, 16, 16), mask));
        EXPECT_FALSE(velt::moved_inside(clean->moved, cv::Rect(70, 0, 10, 10)));
    }
}

// Each pixel's floor by the rule, one pixel at a time: its samples sorted,
// an anchor a sixteenth of them from the floor's end (the middle when
// nothing moved), and the median of the samples within 12 of the anchor.
cv::Mat floor_by_the_rule(const std::vector<cv::Mat>& samples, AnimalContrast contrast) {
    const int n = static_cast<int>(samples.size());
    int anchor = n / 2;
    if (contrast == AnimalContrast::darker) anchor = n - 1 - n / 16;
    if (contrast == AnimalContrast::lighter) anchor = n / 16;
    cv::Mat floor(samples.front().size(), CV_8UC1);
    std::vector<int> values(samples.size());
    for (int y = 0; y < floor.rows; ++y)
        for (int x = 0; x < floor.cols; ++x) {
            for (size_t k = 0; k < samples.size(); ++k) values[k] = samples[k].at<uchar>(y, x);
            std::sort(values.begin(), values.end());
            const int value = values[static_cast<size_t>(anchor)];
            const auto from = std::lower_bound(values.begin(), values.end(), value - 12);
            const auto to = std::upper_bound(values.begin(), values.end(), value + 12);
            floor.at<uchar>(y, x) = static_cast<uchar>(*(from + (to - from - 1) / 2));
        }
    return floor;
}

TEST(CleanBackground, EveryPixelFollowsTheRule) {
    cv::RNG rng(11);
    for (int count : {1, 2, 5, 16, 32, 37, 64}) {
        std::vector<cv::Mat> samples;
        for (int k = 0; k < count; ++k) {
            cv::Mat sample(23, 31, CV_8UC1);
            // Values bunched near the ends and the middle, so that many
            // pixels have neighbours within the tolerance.
            rng.fill(sample, cv::RNG::UNIFORM, 0, 256);
            if (k % 3 == 0) sample = sample / 8 + 100;
            samples.push_back(sample);
        }
        auto clean = velt::clean_background_of(samples);
        ASSERT_TRUE(clean.ok()) << count << ": " << clean.error();
        EXPECT_EQ(
            cv::norm(clean->picture, floor_by_the_rule(samples, clean->contrast), cv::NORM_INF),
            0.0)
            << count << " samples";
    }
}

TEST_P(CleanBackgroundOfVideo, HoldsNoAnimal) {
    const RestCase c = GetParam();
    TempDir dir;
    const TestVideo video = velt::testing::write_test_video(dir / "clip.avi", recipe_of(c));
    auto clean = velt::get_clean_background(video.path().string());
    ASSERT_TRUE(clean.ok()) << name_of(c) << ": " << clean.error();
    EXPECT_EQ(clean->contrast, c.light ? AnimalContrast::lighter : AnimalContrast::darker)
        << name_of(c);
    const cv::Mat floor = grey_of(video.background());
    // Lossless frames give the floor back exactly; Motion JPEG's noise
    // stays far below an animal's contrast (over 60 grey levels here).
    const double allowed = c.codec == VideoCodec::mjpg_avi ? 8.0 : 0.0;
    EXPECT_LE(blurred_difference(clean->picture, floor), allowed) << name_of(c);
    // Where the animal rests for more than half of the video, the median of
    // the same samples keeps it.
    if (c.rest_percent > 50) {
        EXPECT_GT(blurred_difference(median_of_samples(video), floor), 40.0) << name_of(c);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RestingAndWalking, CleanBackgroundOfVideo,
    ::testing::Values(RestCase{{120, 90}, 60, 1, VideoCodec::ffv1_mkv, 0},
                      RestCase{{120, 90}, 60, 2, VideoCodec::ffv1_mkv, 20},
                      RestCase{{120, 90}, 60, 3, VideoCodec::ffv1_mkv, 40},
                      RestCase{{160, 120}, 80, 4, VideoCodec::ffv1_mkv, 60},
                      RestCase{{160, 120}, 80, 5, VideoCodec::ffv1_mkv, 80},
                      RestCase{{320, 240}, 80, 6, VideoCodec::mjpg_avi, 40},
                      RestCase{{320, 240}, 80, 7, VideoCodec::mjpg_avi, 80},
                      RestCase{{120, 90}, 60, 8, VideoCodec::ffv1_mkv, 0, true},
                      RestCase{{160, 120}, 80, 9, VideoCodec::ffv1_mkv, 80, true}));
