#include "core/tracking/masks.hpp"

#include <opencv2/imgproc.hpp>
#include <string>

#include "core/vid/picture_channels.hpp"

namespace velt {

namespace {

cv::Mat fill_polygons(cv::Size size, const std::vector<Polygon>& polygons, std::uint8_t outside,
                      std::uint8_t inside) {
    cv::Mat mask(size, CV_8UC1, cv::Scalar(outside));
    std::vector<Polygon> drawable;
    for (const auto& polygon : polygons)
        if (!polygon.empty()) drawable.push_back(polygon);
    if (!drawable.empty()) cv::fillPoly(mask, drawable, cv::Scalar(inside), cv::LINE_8, 0);
    return mask;
}

std::string size_text(cv::Size size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

}  // namespace

cv::Mat polygon_mask(cv::Size size, const std::vector<Polygon>& polygons) {
    return fill_polygons(size, polygons, 0, 1);
}

cv::Mat polygon_mask_inverted(cv::Size size, const std::vector<Polygon>& polygons) {
    return fill_polygons(size, polygons, 1, 0);
}

Result<cv::Mat> prepare_mask(const cv::Mat& mask, cv::Size frame_size) {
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
