/*
 * Checks how masks are drawn from polygons, fitted to a picture size and read from a PNG file. The
 * file tests write a picture into a temporary directory and pass its path to read_zone_mask, while
 * the polygon tests compare a drawn mask with pixel counts worked out by hand. Drawn masks hold 0
 * and 1, but a mask read from a file is expected to hold 255 where it is set, so the counting
 * helpers suit only the drawn ones.
 */
#include "core/tracking/masks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/study_zones.hpp"
#include "fixtures/temp_dir.hpp"

using velt::Polygon;

namespace {

// The comparison gives 255 where it holds and 0 elsewhere, so countNonZero counts the matching
// pixels. A pixel of 255 counts neither as a one nor as a zero.
int ones(const cv::Mat& m) { return cv::countNonZero(m == 1); }
int zeros(const cv::Mat& m) { return cv::countNonZero(m == 0); }

// Bytes this process has read from files so far, as the kernel counts them;
// none where it does not.
std::optional<int64_t> bytes_read() {
    // Where this file cannot be opened, the first extraction fails, the loop body is skipped and
    // the caller gets nullopt.
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        // rchar grows with every read call, even one served from the page cache, so a file written
        // a moment ago still counts when it is read.
        if (key == "rchar:") return value;
    }
    return std::nullopt;
}

// The opening of a PNG file: its signature and an IHDR chunk of a
// `width` x `height` grey picture (the chunk's checksum left zero).
std::string png_opening(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    // The length is given because the literal starts with zero bytes, at which a plain conversion
    // would stop. The chunk's data is 0x0d = 13 bytes: two sides of 4 and the 5 that follow them.
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t side : {width, height}) {
        // PNG numbers are big-endian, so the highest byte goes first: 100 becomes 0, 0, 0, 0x64.
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(side >> shift);
    }
    bytes += std::string("\x08\0\0\0\0", 5) + std::string(4, '\0');
    return bytes;
}

// One refusal: `what` names the case in failure messages, `opening` is written before the hole,
// and `reason` must appear in the error.
struct HugeMask {
    std::string what;
    std::string opening;
    std::string reason;
};

}  // namespace

// A mask file of a gigabyte, mostly a hole in the file system so that it
// costs nothing to make, is refused from its first bytes: read whole, it
// would take seconds and a gigabyte of memory.
TEST(MaskFile, AHugeFileIsRefusedWithoutBeingRead) {
    // The loop below dereferences bytes_read() unchecked, so the test has to stop here when there
    // is no count.
    ASSERT_TRUE(bytes_read().has_value()) << "the kernel counts no bytes read";
    const std::vector<HugeMask> cases = {
        {"no picture at all", "", "cannot be read as a picture (not a PNG file)"},
        {"the opening of a 100x100 picture", png_opening(100, 100),
         "is too large for a picture of 100x100 pixels"},
    };
    constexpr uintmax_t gigabyte = uintmax_t{1} << 30;
    for (const HugeMask& huge : cases) {
        velt::testing::TempDir dir;
        const std::filesystem::path path = dir / "huge.png";
        // The unnamed stream is closed at the end of this statement, so the opening is on file
        // before resize_file extends it with zeros.
        std::ofstream(path, std::ios::binary) << huge.opening;
        std::filesystem::resize_file(path, gigabyte);
        const int64_t before = *bytes_read();
        auto mask = velt::read_zone_mask(path.string());
        // The difference also takes in reads of the counter file itself; the limit of 1 MiB below,
        // a 1024th of the file, leaves room for them.
        const int64_t read = *bytes_read() - before;
        ASSERT_FALSE(mask.ok()) << huge.what;
        EXPECT_NE(mask.error().find(path.string() + ": "), std::string::npos) << mask.error();
        EXPECT_NE(mask.error().find(huge.reason), std::string::npos) << mask.error();
        EXPECT_LT(read, int64_t{1} << 20) << huge.what << ": bytes read";
    }
}

TEST(MaskFile, APictureIsReadWhole) {
    velt::testing::TempDir dir;
    cv::Mat picture(30, 40, CV_8UC1, cv::Scalar(0));
    // Sets columns 5 to 14 and rows 5 to 12. The value 200 differs from the 255 expected later,
    // which shows that set pixels are brought to one value.
    picture(cv::Rect(5, 5, 10, 8)).setTo(200);
    std::vector<uchar> png;
    ASSERT_TRUE(cv::imencode(".png", picture, png));
    const std::filesystem::path path = dir / "mask.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    auto mask = velt::read_zone_mask(path.string());
    ASSERT_TRUE(mask.ok()) << mask.error();
    EXPECT_EQ(mask->size(), cv::Size(40, 30));
    EXPECT_EQ(cv::countNonZero(*mask), 10 * 8);
    EXPECT_EQ(mask->at<uchar>(5, 5), 255);
    // at() takes the row first: this is row 4, just above the rectangle.
    EXPECT_EQ(mask->at<uchar>(4, 5), 0);
}

TEST(PolygonMask, TriangleIsOneOnAndInsideItsBorder) {
    const cv::Mat mask = velt::polygon_mask({200, 200}, {{{10, 10}, {100, 10}, {10, 100}}});
    ASSERT_EQ(mask.type(), CV_8UC1);
    ASSERT_EQ(mask.size(), cv::Size(200, 200));
    struct Probe {
        cv::Point at;
        int expected;
    };
    // (55, 55) lies on the slanted side, as 55 + 55 = 110, and (56, 55) is one step beyond it. (9,
    // 10) and (10, 9) are one step outside the straight sides.
    const Probe probes[] = {
        {{30, 30}, 1},   {{10, 10}, 1}, {{100, 10}, 1}, {{10, 100}, 1}, {{55, 55}, 1},
        {{150, 150}, 0}, {{9, 10}, 0},  {{10, 9}, 0},   {{56, 55}, 0},  {{0, 0}, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(mask.at<uchar>(p.at), p.expected) << "at (" << p.at.x << ", " << p.at.y << ")";
    // Exactly the lattice points x >= 10, y >= 10, x + y <= 110, and nothing but 0 and 1.
    EXPECT_EQ(ones(mask), 91 * 92 / 2);
    // The rows hold 91, 90, down to 1 ones, 4186 in all. The other 35814 pixels must be exactly 0,
    // so a stray third value breaks this sum.
    EXPECT_EQ(ones(mask) + zeros(mask), 200 * 200);
}

TEST(PolygonMask, InvertedSquareIsClippedAtTheCorner) {
    const cv::Mat mask =
        velt::polygon_mask_inverted({20, 16}, {{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
    ASSERT_EQ(mask.type(), CV_8UC1);
    ASSERT_EQ(mask.size(), cv::Size(20, 16));
    // Only the part of the square inside the picture counts, border included: 6 x 6 = 36 pixels
    // are 0 and the other 284 are 1.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(mask.at<uchar>(y, x), (x <= 5 && y <= 5) ? 0 : 1)
                << "at (" << x << ", " << y << ")";
}

TEST(PolygonMask, SeveralPolygonsAndNone) {
    // The empty polygon in the middle must add nothing and must not keep the one after it from
    // being drawn.
    const std::vector<Polygon> two{
        {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {}, {{10, 5}, {12, 5}, {12, 6}}};
    const cv::Mat mask = velt::polygon_mask({16, 8}, two);
    EXPECT_EQ(ones(mask), 9 + 3 + 1);  // a 3 x 3 square, the row y = 5 from x = 10 to 12, (12, 6)
    EXPECT_EQ(mask.at<uchar>(5, 11), 1);
    EXPECT_EQ(mask.at<uchar>(6, 12), 1);
    EXPECT_EQ(mask.at<uchar>(6, 10), 0);

    EXPECT_EQ(ones(velt::polygon_mask({16, 8}, {})), 0);
    EXPECT_EQ(zeros(velt::polygon_mask({16, 8}, {})), 16 * 8);
    EXPECT_EQ(ones(velt::polygon_mask_inverted({16, 8}, {})), 16 * 8);
    EXPECT_EQ(ones(velt::polygon_mask_inverted({16, 8}, two)), 16 * 8 - 13);
}

TEST(PrepareMask, AbsentMaskLetsTheWholePictureCount) {
    auto prepared = velt::prepare_mask(cv::Mat(), {64, 48});
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    // An absent mask is a success with an empty Mat, not a mask full of ones, so code using the
    // result must take empty to mean no restriction.
    EXPECT_TRUE(prepared->empty());
}

TEST(PrepareMask, GreyMaskIsUsedAsItIsAndColourOneTurnsGrey) {
    const cv::Mat grey = velt::polygon_mask({64, 48}, {{{5, 5}, {40, 5}, {40, 30}}});
    auto same = velt::prepare_mask(grey, {64, 48});
    ASSERT_TRUE(same.ok()) << same.error();
    // Equal data pointers mean that no copy was made: writing into the result would change the
    // caller's mask.
    EXPECT_EQ(same->data, grey.data);

    for (int channels : {3, 4}) {
        cv::Mat colour;
        // All planes share the grey mask's buffer; with equal colour channels, turning the merged
        // picture grey must give back the same values.
        std::vector<cv::Mat> planes(channels, grey);
        cv::merge(planes, colour);
        auto prepared = velt::prepare_mask(colour, {64, 48});
        ASSERT_TRUE(prepared.ok()) << prepared.error();
        ASSERT_EQ(prepared->type(), CV_8UC1);
        EXPECT_EQ(cv::norm(*prepared, grey, cv::NORM_INF), 0.0) << channels << " channels";
    }
}

TEST(PrepareMask, MaskOfAnotherSizeIsRefusedWithItsSizes) {
    const cv::Mat mask = velt::polygon_mask({80, 60}, {{{5, 5}, {40, 5}, {40, 30}}});
    // The last two sizes differ from the mask by one pixel in height only and in width only, so
    // each side has to be compared.
    for (cv::Size frame : {cv::Size(64, 48), cv::Size(80, 59), cv::Size(81, 60)}) {
        auto prepared = velt::prepare_mask(mask, frame);
        ASSERT_FALSE(prepared.ok());
        const std::string& message = prepared.error();
        EXPECT_NE(message.find("80 x 60"), std::string::npos) << message;
        EXPECT_NE(message.find(std::to_string(frame.width) + " x " + std::to_string(frame.height)),
                  std::string::npos)
            << message;
    }
}

TEST(PrepareMask, MaskThatIsNotEightBitIsRefused) {
    // The size fits, 48 rows by 64 columns, so only the 16-bit type can be the ground for refusal.
    auto prepared = velt::prepare_mask(cv::Mat(48, 64, CV_16UC1, cv::Scalar(1)), {64, 48});
    EXPECT_FALSE(prepared.ok());
}
