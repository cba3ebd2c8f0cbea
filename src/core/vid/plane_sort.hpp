#pragma once
// Sorting many pictures of one size pixel by pixel: afterwards plane k holds
// every pixel's k-th darkest value.

#include <opencv2/core.hpp>
#include <vector>

namespace velt {

// Batcher's odd-even merge sort network, run on whole 8-bit planes of one
// size and type with cv::min and cv::max: every pixel is sorted at once in
// vector code.
void sort_planes(std::vector<cv::Mat>& planes);

}  // namespace velt
