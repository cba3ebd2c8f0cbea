/*
 * Checks the decoding of a pointer marker from PNG bytes and its overlay on a picture.
 * decode_pointer must give four channels whatever the PNG held, and overlay_pointer places such a
 * marker with its centre on the given point, clips it at the edges and returns a new four-channel
 * picture. Most overlay tests use a marker 56 wide and 40 high, so its top left corner lies 28
 * left of and 20 above the centre, and they work out each expected pixel from that offset.
 */
#include "core/tracking/pointer.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace {

// The marker as drawn: white square brackets framing a 40 x 24 window.
cv::Mat bracket_marker() {
    cv::Mat marker(40, 56, CV_8UC4, cv::Scalar::all(0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 56; ++x) {
            // The uprights are columns 0 to 7 and 48 to 55; the arms, in the top and bottom eight
            // rows, reach in to columns 15 and 40. Columns 8 to 47 and rows 8 to 31 form the
            // window.
            const bool opaque = x < 8 || x >= 48 || ((y < 8 || y > 31) && (x < 16 || x > 39));
            if (opaque) marker.at<cv::Vec4b>(y, x) = cv::Vec4b(255, 255, 255, 255);
        }
    return marker;
}

std::vector<std::uint8_t> png_of(const cv::Mat& m) {
    std::vector<std::uint8_t> bytes;
    // ASSERT_TRUE would not compile here, since it returns without a value and this function has
    // to return the bytes.
    EXPECT_TRUE(cv::imencode(".png", m, bytes));
    return bytes;
}

}  // namespace

TEST(DecodePointer, KeepsTheColoursAndAlphaOfThePicture) {
    cv::Mat picture(5, 7, CV_8UC4);
    // The upper bound is excluded, so values run from 0 to 255. Alpha is random too, and the
    // colours must survive under any alpha; PNG is lossless, so the comparison can be exact.
    cv::randu(picture, 0, 256);
    auto decoded = velt::decode_pointer(png_of(picture));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_EQ(decoded->type(), CV_8UC4);
    EXPECT_EQ(cv::norm(*decoded, picture, cv::NORM_INF), 0.0);
}

TEST(DecodePointer, PictureWithoutAlphaIsOpaque) {
    struct Case {
        cv::Mat picture;
        cv::Vec4b expected;
    };
    const Case cases[] = {
        {cv::Mat(3, 4, CV_8UC3, cv::Scalar(10, 20, 30)), {10, 20, 30, 255}},
        {cv::Mat(3, 4, CV_8UC1, cv::Scalar(90)), {90, 90, 90, 255}},
    };
    for (const Case& c : cases) {
        auto decoded = velt::decode_pointer(png_of(c.picture));
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        ASSERT_EQ(decoded->type(), CV_8UC4);
        EXPECT_EQ(decoded->at<cv::Vec4b>(2, 3), c.expected) << c.picture.channels() << " channels";
    }
}

TEST(DecodePointer, BytesThatAreNoPictureFail) {
    const std::vector<std::uint8_t> garbage(100, 'x');
    std::vector<std::uint8_t> cut = png_of(bracket_marker());
    // Twenty bytes keep the PNG signature and the header only as far as the width, so the data
    // starts like a picture but cannot be decoded.
    cut.resize(20);
    for (const auto& bytes : {garbage, cut, std::vector<std::uint8_t>{}}) {
        auto decoded = velt::decode_pointer(bytes);
        EXPECT_FALSE(decoded.ok()) << bytes.size() << " bytes";
        EXPECT_FALSE(decoded.error().empty());
    }
}

TEST(OverlayPointer, AtTheOriginOnlyTheLowerRightQuarterShows) {
    const cv::Mat marker = bracket_marker();
    const cv::Mat image(60, 80, CV_8UC1, cv::Scalar(50));
    const cv::Mat shown = velt::overlay_pointer(image, marker, 0, 0);
    ASSERT_EQ(shown.type(), CV_8UC4);
    ASSERT_EQ(shown.size(), image.size());
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool under = x < 28 && y < 20;
            // `under` is tested first so that the marker is read only inside its bounds: picture
            // pixel (0, 0) shows marker pixel (28, 20), and 28 x 20 pixels remain in view.
            const bool white = under && marker.at<cv::Vec4b>(y + 20, x + 28)[3] == 255;
            const cv::Vec4b expected =
                white ? cv::Vec4b(255, 255, 255, 255) : cv::Vec4b(50, 50, 50, 255);
            ASSERT_EQ(shown.at<cv::Vec4b>(y, x), expected) << "at (" << x << ", " << y << ")";
        }
    EXPECT_EQ(cv::countNonZero(image != 50), 0);  // the input is not changed
}

TEST(OverlayPointer, MarkerIsCentredAndClippedAtEveryEdge) {
    const cv::Mat marker = bracket_marker();
    cv::Mat image(48, 64, CV_8UC3);
    cv::randu(image, 0, 200);  // below 255, so white pixels are the marker's
    // The first centre keeps the whole marker inside, columns 4 to 59 and rows 4 to 43; (-100,
    // -100) puts it wholly outside, and the others cut it at one or two edges.
    const cv::Point centres[] = {{32, 24}, {63, 47}, {-20, 10}, {70, -5}, {-100, -100}, {5, 46}};
    for (cv::Point c : centres) {
        const cv::Mat shown = velt::overlay_pointer(image, marker, c.x, c.y);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // Goes back from a picture pixel to the marker pixel over it; the result may lie
                // outside the marker, so the range is checked before at().
                const int mx = x - (c.x - 28), my = y - (c.y - 20);
                const bool white = mx >= 0 && mx < 56 && my >= 0 && my < 40 &&
                                   marker.at<cv::Vec4b>(my, mx)[3] == 255;
                const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
                const cv::Vec4b expected =
                    white ? cv::Vec4b(255, 255, 255, 255) : cv::Vec4b(p[0], p[1], p[2], 255);
                ASSERT_EQ(shown.at<cv::Vec4b>(y, x), expected)
                    << "centre (" << c.x << ", " << c.y << "), pixel (" << x << ", " << y << ")";
            }
    }
}

TEST(OverlayPointer, CompositesPartialAlphaOverTheImage) {
    // The transparent pixels are white, so an overlay that ignored alpha would show at once.
    cv::Mat marker(2, 2, CV_8UC4, cv::Scalar(255, 255, 255, 0));
    marker.at<cv::Vec4b>(0, 0) = cv::Vec4b(255, 255, 255, 102);  // 40 % white
    marker.at<cv::Vec4b>(1, 1) = cv::Vec4b(0, 0, 255, 255);      // opaque red
    cv::Mat image(4, 4, CV_8UC4, cv::Scalar(100, 0, 50, 255));
    image.at<cv::Vec4b>(2, 2) = cv::Vec4b(100, 0, 50, 0);  // a transparent pixel below the red
    const cv::Mat shown = velt::overlay_pointer(image, marker, 2, 2);  // corner at (1, 1)
    // Alpha 102 / 255 is 0.4, so blue is 0.4 * 255 + 0.6 * 100 = 162, green 102 + 0 and red 102 +
    // 30 = 132.
    EXPECT_EQ(shown.at<cv::Vec4b>(1, 1), cv::Vec4b(162, 102, 132, 255));
    EXPECT_EQ(shown.at<cv::Vec4b>(1, 2), cv::Vec4b(100, 0, 50, 255));
    // Opaque red over a fully transparent pixel must come out opaque, with nothing of the colour
    // below.
    EXPECT_EQ(shown.at<cv::Vec4b>(2, 2), cv::Vec4b(0, 0, 255, 255));
    EXPECT_EQ(shown.at<cv::Vec4b>(0, 0), cv::Vec4b(100, 0, 50, 255));
}
