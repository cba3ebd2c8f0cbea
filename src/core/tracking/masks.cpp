/*
 * Checks an arena mask against the frame size and brings it to grey, or returns an error text that
 * can be shown to the user.
 */
#include "core/tracking/masks.hpp"

#include <string>

#include "core/vid/picture_channels.hpp"

namespace velt {

namespace {

std::string size_text(cv::Size size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

}  // namespace

Result<cv::Mat> prepare_mask(const cv::Mat& mask, cv::Size frame_size) {
    // This comes first because an empty mask measures 0 x 0 and would fail the size comparison
    // below.
    if (mask.empty()) return cv::Mat();
    if (mask.size() != frame_size)
        return Error{"The arena mask was drawn on a picture of " + size_text(mask.size()) +
                     " pixels, but the frames of this video are " + size_text(frame_size) +
                     " pixels. Draw the arena mask again for this video."};
    if (mask.depth() != CV_8U) return Error{"The arena mask is not an 8-bit picture"};
    auto grey = as_grey(mask);
    if (!grey) return Error{"The arena mask has an unusable number of channels"};
    return grey;
}

}  // namespace velt
