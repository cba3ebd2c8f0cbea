#pragma once
// The arena mask drawn by the user: tracking looks for the animal only
// inside this polygon.

#include <opencv2/core.hpp>

#include "core/common/result.hpp"
#include "core/geometry/polygon.hpp"

namespace velt {

// A CV_8UC1 mask of `size`: 1 inside the polygon and on its border, 0
// elsewhere. Refused with fewer than three corners: such a polygon has no
// area, and a mask that is 0 everywhere would make every frame invalid.
Result<cv::Mat> arena_mask(cv::Size size, const Polygon& corners);

}  // namespace velt
