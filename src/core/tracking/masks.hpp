#pragma once
// 0/1 masks from polygons, and the arena mask check the trackers make.

#include <opencv2/core.hpp>
#include <vector>

#include "core/common/result.hpp"

namespace velt {

// A polygon: integer points, closed from the last back to the first.
using Polygon = std::vector<cv::Point>;

// A CV_8UC1 matrix of `size`: 1 inside and on the border of the polygons
// (8-connected edges), 0 elsewhere. Parts outside the matrix are clipped.
cv::Mat polygon_mask(cv::Size size, const std::vector<Polygon>& polygons);

// The same with 0 inside and on the border of the polygons, 1 elsewhere.
cv::Mat polygon_mask_inverted(cv::Size size, const std::vector<Polygon>& polygons);

// The arena mask ready for scoring frames of `frame_size`: an empty mask
// stays empty (the whole picture counts), a grey mask is used as it is, a
// colour one is turned into grey. A mask drawn on a picture of another size
// is never applied: the result is an error that says so, for the tracker to
// stop on before it scores a frame.
Result<cv::Mat> prepare_mask(const cv::Mat& mask, cv::Size frame_size);

}  // namespace velt
