/*
 * Rasterises polygons into single-channel masks of 0 and 1; the two public functions differ only
 * in which value marks the inside.
 */
#include "core/geometry/polygon.hpp"

#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace velt {

namespace {

cv::Mat fill_polygons(cv::Size size, const std::vector<Polygon>& polygons, std::uint8_t outside,
                      std::uint8_t inside) {
    cv::Mat mask(size, CV_8UC1, cv::Scalar(outside));
    std::vector<Polygon> drawable;
    for (const auto& polygon : polygons)
        if (!polygon.empty()) drawable.push_back(polygon);
    // LINE_8 draws edges without smoothing, so the mask holds just the two given values. With
    // nothing to draw, it is `outside` throughout.
    if (!drawable.empty()) cv::fillPoly(mask, drawable, cv::Scalar(inside), cv::LINE_8, 0);
    return mask;
}

}  // namespace

cv::Mat polygon_mask(cv::Size size, const std::vector<Polygon>& polygons) {
    return fill_polygons(size, polygons, 0, 1);
}

cv::Mat polygon_mask_inverted(cv::Size size, const std::vector<Polygon>& polygons) {
    return fill_polygons(size, polygons, 1, 0);
}

}  // namespace velt
