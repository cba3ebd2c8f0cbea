/*
 * Refuses fewer than three corners, otherwise hands polygon_mask a list holding the one polygon.
 */
#include "core/vid/arena_mask.hpp"

namespace velt {

Result<cv::Mat> arena_mask(cv::Size size, const Polygon& corners) {
    if (corners.size() < 3) {
        return Error{"Click at least three corners of the arena before saving the mask."};
    }
    return polygon_mask(size, {corners});
}

}  // namespace velt
