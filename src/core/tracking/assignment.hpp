#pragma once
// The cheapest one-to-one pairing of rows with columns (the Hungarian method
// with row and column potentials, O(n^3) for n = max(rows, cols)).
//
// A pair whose cost is not finite (infinity) is forbidden and never made.
// Among all pairings the one with the most allowed pairs wins, and of those
// the one with the smallest total cost; rows and columns left over stay
// unpaired.

#include <opencv2/core.hpp>
#include <vector>

namespace velt {

// `cost` is CV_64FC1, rows x cols (either may be 0). Returns, per row, the
// column it is paired with, or -1.
std::vector<int> cheapest_pairing(const cv::Mat& cost);

}  // namespace velt
