#pragma once
// The position marker: a small BGRA picture drawn centred on the tracked
// position in the pictures shown during tracking.

#include <cstdint>
#include <opencv2/core.hpp>
#include <span>

#include "core/common/result.hpp"

namespace velt {

// Decodes the marker from PNG bytes into an 8-bit BGRA matrix (a PNG without
// alpha becomes fully opaque). Fails when the bytes are not a decodable image.
Result<cv::Mat> decode_pointer(std::span<const std::uint8_t> png);

// A new BGRA picture showing `image` (CV_8UC1, CV_8UC3 as BGR or CV_8UC4 as
// BGRA) with `pointer` composited over it ("over" alpha compositing) with its
// top-left corner at (x - width div 2, y - height div 2). The part of the
// marker outside the picture is clipped; `image` is not changed.
cv::Mat overlay_pointer(const cv::Mat& image, const cv::Mat& pointer, int x, int y);

}  // namespace velt
