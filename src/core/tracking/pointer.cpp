/*
 * Decodes a marker picture and blends it pixel by pixel into a frame. Both entry points pass their
 * picture through to_bgra, so the blending loop can read four-byte pixels on either side. Bytes
 * that cannot be decoded come back as an Error, while an unsuitable depth or channel count raises
 * cv::Exception.
 */
#include "core/tracking/pointer.hpp"

#include <cmath>
#include <opencv2/imgcodecs.hpp>

#include "core/vid/picture_channels.hpp"

namespace velt {

namespace {

cv::Mat to_bgra(const cv::Mat& image) {
    CV_Assert(image.depth() == CV_8U);
    auto bgra = as_bgra(image);
    if (!bgra) CV_Error(cv::Error::BadNumChannels, "a picture needs 1, 3 or 4 channels");
    return *bgra;
}

// Source pixel `s` over destination pixel `d`, both BGRA with straight alpha.
cv::Vec4b over(const cv::Vec4b& s, const cv::Vec4b& d) {
    const double as = s[3] / 255.0;
    const double ad = d[3] / 255.0;
    const double ao = as + ad * (1.0 - as);
    cv::Vec4b out;
    for (int c = 0; c < 3; ++c) {
        // Dividing by `ao` takes the alpha weighting out again; two fully transparent pixels would
        // give 0/0, hence the test. Colour 200 at alpha 128 over an opaque 100 gives about 150.
        const double value = ao > 0.0 ? (s[c] * as + d[c] * ad * (1.0 - as)) / ao : 0.0;
        out[c] = cv::saturate_cast<std::uint8_t>(std::lround(value));
    }
    out[3] = cv::saturate_cast<std::uint8_t>(std::lround(ao * 255.0));
    return out;
}

}  // namespace

Result<cv::Mat> decode_pointer(std::span<const std::uint8_t> png) {
    if (png.empty()) return Error{"The position marker is missing"};
    const cv::Mat bytes(1, static_cast<int>(png.size()), CV_8UC1,
                        const_cast<std::uint8_t*>(png.data()));
    cv::Mat decoded;
    try {
        decoded = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        return Error{std::string("The position marker cannot be decoded: ") + e.what()};
    }
    if (decoded.empty()) return Error{"The position marker cannot be decoded"};
    // 65535 / 257 is 255, so full 16-bit range maps onto full 8-bit range.
    if (decoded.depth() != CV_8U) decoded.convertTo(decoded, CV_8U, 1.0 / 257.0);
    return to_bgra(decoded);
}

cv::Mat overlay_pointer(const cv::Mat& image, const cv::Mat& pointer, int x, int y) {
    CV_Assert(pointer.type() == CV_8UC4);
    cv::Mat result = to_bgra(image);
    const cv::Point corner(x - pointer.cols / 2, y - pointer.rows / 2);
    const cv::Rect placed(corner, pointer.size());
    // May be empty, and then neither loop runs. A marker 5 wide at x = 1 has its corner at -1, so
    // drawing starts at column 0 from marker column 1.
    const cv::Rect visible = placed & cv::Rect(0, 0, result.cols, result.rows);
    for (int row = visible.y; row < visible.y + visible.height; ++row) {
        const auto* src = pointer.ptr<cv::Vec4b>(row - corner.y);
        auto* dst = result.ptr<cv::Vec4b>(row);
        for (int col = visible.x; col < visible.x + visible.width; ++col)
            dst[col] = over(src[col - corner.x], dst[col]);
    }
    return result;
}

}  // namespace velt
