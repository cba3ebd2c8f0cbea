#include "core/tracking/scoring.hpp"

#include <cstdlib>
#include <opencv2/imgproc.hpp>

namespace velt {

namespace {

void masked_difference(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                       cv::Mat& difference) {
    CV_Assert(!frame.empty() && frame.size() == reference.size() &&
              frame.type() == reference.type());
    CV_Assert(mask.empty() || (mask.type() == CV_8UC1 && mask.size() == frame.size()));
    cv::absdiff(frame, reference, difference);
    // Colour frames are turned grey before masking so the one-channel mask fits.
    if (difference.elemSize() != 1) cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
    // A 0/1 mask keeps or clears each pixel; nothing saturates.
    if (!mask.empty()) cv::multiply(difference, mask, difference);
}

}  // namespace

ScorePoint algo5(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                 cv::Mat& difference) {
    masked_difference(frame, reference, mask, difference);
    double top = 0.0;
    cv::Point where;
    cv::minMaxLoc(difference, nullptr, &top, nullptr, &where);
    return {where.x, where.y, top};
}

std::vector<cv::Point> algo5mul3(const cv::Mat& frame, const cv::Mat& reference,
                                 const cv::Mat& mask, int n, int size, double fraction,
                                 cv::Mat& difference) {
    masked_difference(frame, reference, mask, difference);
    std::vector<cv::Point> peaks;
    double value = 0.0;
    cv::Point where;
    cv::minMaxLoc(difference, nullptr, &value, nullptr, &where);
    const double threshold = fraction * value;
    const int half = 3 * std::abs(size);
    const cv::Rect picture(0, 0, difference.cols, difference.rows);
    while (value > threshold && static_cast<int>(peaks.size()) < n) {
        peaks.push_back(where);
        // Zeroing the clipped square equals multiplying by a 0/1 mask that is 0
        // on and inside it, without building a whole-frame mask per peak.
        const cv::Rect square(cv::Point(where.x - half, where.y - half),
                              cv::Point(where.x + half + 1, where.y + half + 1));
        difference(square & picture).setTo(0);
        // The n-th peak ends the search: no need to look for another.
        if (static_cast<int>(peaks.size()) == n) break;
        cv::minMaxLoc(difference, nullptr, &value, nullptr, &where);
    }
    return peaks;
}

}  // namespace velt
