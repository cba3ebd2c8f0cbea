#include "core/vid/plane_sort.hpp"

#include <utility>

namespace velt {

void sort_planes(std::vector<cv::Mat>& planes) {
    // The network is that of the next power of two; its comparators that
    // reach beyond the last plane would meet a value above every other and
    // change nothing, so they are left out.
    const int n = static_cast<int>(planes.size());
    int padded = 1;
    while (padded < n) padded <<= 1;
    cv::Mat lower;
    for (int p = 1; p < padded; p <<= 1) {
        for (int k = p; k >= 1; k >>= 1) {
            for (int j = k % p; j + k < padded; j += 2 * k) {
                for (int i = 0; i < k && i + j + k < n; ++i) {
                    if ((i + j) / (2 * p) != (i + j + k) / (2 * p)) continue;
                    cv::Mat& a = planes[static_cast<size_t>(i + j)];
                    cv::Mat& b = planes[static_cast<size_t>(i + j + k)];
                    cv::min(a, b, lower);
                    cv::max(a, b, b);
                    std::swap(a, lower);
                }
            }
        }
    }
}

}  // namespace velt
