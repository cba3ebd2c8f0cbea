#pragma once
// Polygons and the 0/1 masks filled from them.

#include <opencv2/core.hpp>
#include <vector>

namespace velt {

// A polygon: integer points, closed from the last back to the first.
using Polygon = std::vector<cv::Point>;

// A CV_8UC1 matrix of `size`: 1 inside and on the border of the polygons
// (8-connected edges), 0 elsewhere. Parts outside the matrix are clipped.
cv::Mat polygon_mask(cv::Size size, const std::vector<Polygon>& polygons);

// The same with 0 inside and on the border of the polygons, 1 elsewhere.
cv::Mat polygon_mask_inverted(cv::Size size, const std::vector<Polygon>& polygons);

}  // namespace velt
