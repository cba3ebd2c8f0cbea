/*
 * Draws tracks over small synthetic backgrounds and reads single pixels back to check the colour,
 * place and extent of the lines, then checks how a drawing is named and written as PNG. The
 * drawing functions return either an image or an error, so ok() is asserted before the image is
 * used. Points are given as x, y, while cv::Mat::at takes row, column: at(20, 40) is the pixel at
 * x 40, y 20.
 */
#include "core/analysis/track_image.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/analysis/png_path.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::track_of;

namespace {

using velt::Coordinate;
using velt::Track;

cv::Mat grey_background() { return cv::Mat(48, 64, CV_8UC1, cv::Scalar(100)); }

cv::Vec3b bgr(int b, int g, int r) {
    return {static_cast<uchar>(b), static_cast<uchar>(g), static_cast<uchar>(r)};
}

// Size and type are compared first because cv::norm throws when they differ; a largest difference
// of zero then means equal pixels in all channels.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

struct RampCase {
    size_t segment;
    size_t count;
    cv::Vec3b colour;
};

class RampColour : public testing::TestWithParam<RampCase> {};

// Segment s of n entries gets blue 255 * (1 - s / n) and red 255 * s / n, cut to whole numbers: 1
// of 4 gives 191.25 and 63.75, so 191 and 63. Since n entries have n - 1 segments, pure red is not
// reached; the last segment of 1000 entries is 998, with red 254.
TEST_P(RampColour, RunsFromBlueTowardsRedOverTheEntryCount) {
    const auto& c = GetParam();
    const cv::Scalar colour = velt::ramp_colour(c.segment, c.count);
    EXPECT_EQ(
        bgr(static_cast<int>(colour[0]), static_cast<int>(colour[1]), static_cast<int>(colour[2])),
        c.colour)
        << "segment " << c.segment << " of " << c.count;
}

INSTANTIATE_TEST_SUITE_P(
    TrackImage, RampColour,
    testing::Values(RampCase{0, 2, bgr(255, 0, 0)}, RampCase{0, 1000, bgr(255, 0, 0)},
                    RampCase{1, 2, bgr(127, 0, 127)}, RampCase{1, 4, bgr(191, 0, 63)},
                    RampCase{3, 4, bgr(63, 0, 191)}, RampCase{2, 10, bgr(204, 0, 51)},
                    RampCase{998, 1000, bgr(0, 0, 254)}));

// The first segment runs along y 10, the second along x 40. With three entries the second is 1 of
// 3, or 170 and 85; a fourth entry makes it 1 of 4, so a colour depends on the length of the whole
// track.
TEST(TrackImage, DrawsEachSegmentInItsRampColourOverACopyOfTheBackground) {
    const cv::Mat background = grey_background();
    const cv::Mat untouched = background.clone();
    auto image = velt::draw_track(background, track_of({{5, 10}, {40, 10}, {40, 30}}));
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_EQ(image->type(), CV_8UC3);
    EXPECT_EQ(image->at<cv::Vec3b>(10, 20), bgr(255, 0, 0));
    EXPECT_EQ(image->at<cv::Vec3b>(20, 40), bgr(170, 0, 85));  // 1 / 3 of the way
    EXPECT_EQ(image->at<cv::Vec3b>(30, 10), bgr(100, 100, 100));
    EXPECT_TRUE(same_pixels(background, untouched));

    // The same segment changes colour when more entries are drawn.
    auto longer = velt::draw_track(background, track_of({{5, 10}, {40, 10}, {40, 30}, {60, 30}}));
    ASSERT_TRUE(longer.ok()) << longer.error();
    EXPECT_EQ(longer->at<cv::Vec3b>(20, 40), bgr(191, 0, 63));
}

TEST(TrackImage, NoLineFromTheCornerToWhereTheAnimalWasFirstFound) {
    const cv::Mat background = grey_background();
    // Records at 0, 0 before the first found position are left out. If they were drawn, a line
    // from the corner to 20, 20 would cross 10, 10, and the segment at x 30 would be 3 of 5
    // instead of 0 of 2.
    const Track track = track_of({{0, 0}, {0, 0}, {0, 0}, {20, 20}, {40, 20}});
    const cv::Vec3b grey = bgr(100, 100, 100);
    auto image = velt::draw_track(background, track);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->at<cv::Vec3b>(10, 10), grey);
    EXPECT_EQ(image->at<cv::Vec3b>(0, 0), grey);
    // The ramp runs over the two found records: the one segment is blue.
    EXPECT_EQ(image->at<cv::Vec3b>(20, 30), bgr(255, 0, 0));

    auto big = velt::draw_track_big(background, track);
    ASSERT_TRUE(big.ok()) << big.error();
    EXPECT_EQ(big->at<cv::Vec3b>(10, 10), grey);
    EXPECT_NE(big->at<cv::Vec3b>(20, 30), grey);

    auto both = velt::draw_tracks(background, {track, track_of({{5, 40}, {50, 40}})});
    ASSERT_TRUE(both.ok()) << both.error();
    EXPECT_EQ(both->at<cv::Vec3b>(10, 10), grey);
    EXPECT_EQ(both->at<cv::Vec3b>(40, 30), bgr(255, 0, 0));
}

// A line needs two entries. With fewer, the result is the background turned into three channels,
// which still counts as success.
TEST(TrackImage, FewerThanTwoEntriesDrawNothing) {
    cv::Mat plain;
    cv::cvtColor(grey_background(), plain, cv::COLOR_GRAY2BGR);
    for (const Track& track : {Track{}, track_of({{20, 20}})}) {
        auto image = velt::draw_track(grey_background(), track);
        ASSERT_TRUE(image.ok()) << image.error();
        EXPECT_TRUE(same_pixels(*image, plain)) << track.size() << " entries";
        auto big = velt::draw_track_big(grey_background(), track);
        ASSERT_TRUE(big.ok()) << big.error();
        EXPECT_TRUE(same_pixels(*big, plain)) << track.size() << " entries, enlarged";
    }
}

TEST(TrackImage, UnusableBackgroundsAreReported) {
    for (const cv::Mat& background : {cv::Mat(), cv::Mat(48, 64, CV_32FC1, cv::Scalar(0.5))}) {
        EXPECT_FALSE(velt::draw_track(background, track_of({{1, 1}, {5, 5}})).ok());
        EXPECT_FALSE(velt::draw_track_big(background, track_of({{1, 1}, {5, 5}})).ok());
    }
    // A background that already has three channels is accepted, and its pixels off the line keep
    // their colour.
    cv::Mat colour(48, 64, CV_8UC3, cv::Scalar(1, 2, 3));
    auto image = velt::draw_track(colour, track_of({{1, 1}, {5, 5}}));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->at<cv::Vec3b>(40, 40), bgr(1, 2, 3));
}

TEST(TrackImage, EnlargedDrawingLandsAtTheTrackAndKeepsTheBackgroundSize) {
    auto image = velt::draw_track_big(grey_background(), track_of({{5, 10}, {40, 10}}));
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_EQ(image->size(), grey_background().size());
    ASSERT_EQ(image->type(), CV_8UC3);
    const cv::Vec3b on_line = image->at<cv::Vec3b>(10, 20);
    // Scaling may blend the line with the grey around it, so the bounds ask only for clearly more
    // blue and less red than the background's 100. The pixels 20 rows below and 8 above must be
    // exactly grey, which limits how wide the line may get.
    EXPECT_GT(on_line[0], 150) << on_line;
    EXPECT_LT(on_line[2], 80) << on_line;
    EXPECT_EQ(image->at<cv::Vec3b>(30, 20), bgr(100, 100, 100));
    EXPECT_EQ(image->at<cv::Vec3b>(2, 20), bgr(100, 100, 100));
}

// Ramps count a track's own entries: the third has three, so x 50 lies on its segment 1 of 3,
// whatever the other tracks hold.
TEST(TrackImage, EveryTrackGetsItsOwnRamp) {
    const std::vector<Track> animals{track_of({{5, 5}, {60, 5}}), track_of({{5, 20}, {60, 20}}),
                                     track_of({{5, 40}, {30, 40}, {60, 40}})};
    auto image = velt::draw_tracks(grey_background(), animals);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->at<cv::Vec3b>(5, 30), bgr(255, 0, 0));
    EXPECT_EQ(image->at<cv::Vec3b>(20, 30), bgr(255, 0, 0));
    EXPECT_EQ(image->at<cv::Vec3b>(40, 10), bgr(255, 0, 0));
    EXPECT_EQ(image->at<cv::Vec3b>(40, 50), bgr(170, 0, 85));
}

struct PngNameCase {
    std::string given;
    std::string written;
};

class PngName : public testing::TestWithParam<PngNameCase> {};

TEST_P(PngName, AppendsTheExtensionUnlessTheNameEndsInLowerCasePng) {
    EXPECT_EQ(velt::png_path(GetParam().given), GetParam().written);
}

// The match is case-sensitive and includes the dot: "png" becomes "png.png", but ".png" stays.
INSTANTIATE_TEST_SUITE_P(TrackImage, PngName,
                         testing::Values(PngNameCase{"track", "track.png"},
                                         PngNameCase{"track.png", "track.png"},
                                         PngNameCase{"track.PNG", "track.PNG.png"},
                                         PngNameCase{"/a/b.png.bak", "/a/b.png.bak.png"},
                                         PngNameCase{"png", "png.png"}, PngNameCase{".png", ".png"},
                                         PngNameCase{"", ".png"}));

TEST(TrackImage, WritesTheDrawingAsPng) {
    velt::testing::TempDir dir;
    auto image = velt::draw_track(grey_background(), track_of({{5, 10}, {40, 10}, {40, 30}}));
    ASSERT_TRUE(image.ok()) << image.error();
    const auto path = dir / velt::png_path("track");
    ASSERT_TRUE(velt::write_png(path, *image));

    const cv::Mat back = cv::imread(path.string(), cv::IMREAD_UNCHANGED);
    EXPECT_TRUE(same_pixels(back, *image));
    // umask can be read only by setting it, so it is set to 0 and restored at once. It belongs to
    // the whole process. With a mask of 022 the written file must have mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(TrackImage, PngFailuresAreReportedAndWriteNothing) {
    velt::testing::TempDir dir;
    EXPECT_FALSE(velt::write_png(dir / "missing" / "a.png", cv::Mat(4, 4, CV_8UC3)).ok());
    EXPECT_FALSE(velt::write_png(dir / "empty.png", cv::Mat()).ok());
    EXPECT_FALSE(velt::write_png(dir / "two.png", cv::Mat(4, 4, CV_8UC2, cv::Scalar(1, 2))).ok());
    // A failed write may leave neither the target nor a temporary file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
