#include "core/tracking/scoring.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace velt {

namespace {

// The largest difference of each row: the first maximum of the picture is
// the first largest row top, at the first column of that row holding it.
using RowTops = std::vector<uint8_t>;

ScorePoint first_maximum(const cv::Mat& difference, const RowTops& tops) {
    const auto top = std::max_element(tops.begin(), tops.end());
    const int y = static_cast<int>(top - tops.begin());
    const uint8_t* row = difference.ptr<uint8_t>(y);
    const int x = static_cast<int>(std::find(row, row + difference.cols, *top) - row);
    return {x, y, static_cast<double>(*top)};
}

// The row tops of rows [first, last) found again.
void measure_rows(const cv::Mat& difference, int first, int last, RowTops& tops) {
    const int width = difference.cols;
    for (int y = first; y < last; ++y) {
        const uint8_t* row = difference.ptr<uint8_t>(y);
        cv::v_uint8x16 largest = cv::v_setzero_u8();
        int x = 0;
        for (; x + 16 <= width; x += 16) largest = cv::v_max(largest, cv::v_load(row + x));
        uint8_t top = cv::v_reduce_max(largest);
        for (; x < width; ++x) top = std::max(top, row[x]);
        tops[static_cast<size_t>(y)] = top;
    }
}

// Any picture type: OpenCV's own operations.
void general_difference(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                        cv::Mat& difference, RowTops& tops) {
    cv::absdiff(frame, reference, difference);
    // Colour frames are turned grey before masking so the one-channel mask fits.
    if (difference.elemSize() != 1) cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
    // A 0/1 mask keeps or clears each pixel; other values multiply, saturated.
    if (!mask.empty()) cv::multiply(difference, mask, difference);
    tops.resize(static_cast<size_t>(difference.rows));
    measure_rows(difference, 0, difference.rows, tops);
}

// Grey pictures, as the trackers give: the difference, its masking and the
// row tops in one pass over the rows, about twice as fast as three passes.
void grey_difference(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                     cv::Mat& difference, RowTops& tops) {
    difference.create(frame.size(), CV_8UC1);
    tops.resize(static_cast<size_t>(frame.rows));
    const int width = frame.cols;
    for (int y = 0; y < frame.rows; ++y) {
        const uint8_t* a = frame.ptr<uint8_t>(y);
        const uint8_t* b = reference.ptr<uint8_t>(y);
        const uint8_t* m = mask.empty() ? nullptr : mask.ptr<uint8_t>(y);
        uint8_t* d = difference.ptr<uint8_t>(y);
        cv::v_uint8x16 largest = cv::v_setzero_u8();
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            cv::v_uint8x16 v = cv::v_absdiff(cv::v_load(a + x), cv::v_load(b + x));
            if (m != nullptr) v = v * cv::v_load(m + x);
            cv::v_store(d + x, v);
            largest = cv::v_max(largest, v);
        }
        int row_top = static_cast<int>(cv::v_reduce_max(largest));
        for (; x < width; ++x) {
            int v = std::abs(a[x] - b[x]);
            if (m != nullptr) v = std::min(v * m[x], 255);
            d[x] = static_cast<uint8_t>(v);
            row_top = std::max(row_top, v);
        }
        tops[static_cast<size_t>(y)] = static_cast<uint8_t>(row_top);
    }
}

void masked_difference(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                       cv::Mat& difference, RowTops& tops) {
    CV_Assert(!frame.empty() && frame.size() == reference.size() &&
              frame.type() == reference.type());
    CV_Assert(mask.empty() || (mask.type() == CV_8UC1 && mask.size() == frame.size()));
    // The one-pass difference must not be written over an input it reads.
    const bool shares_input = difference.data != nullptr &&
                              (difference.data == frame.data || difference.data == reference.data ||
                               difference.data == mask.data);
    if (frame.type() == CV_8UC1 && !shares_input) {
        grey_difference(frame, reference, mask, difference, tops);
    } else {
        general_difference(frame, reference, mask, difference, tops);
    }
}

}  // namespace

ScorePoint algo5(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                 cv::Mat& difference) {
    RowTops tops;
    masked_difference(frame, reference, mask, difference, tops);
    return first_maximum(difference, tops);
}

std::vector<cv::Point> algo5mul3(const cv::Mat& frame, const cv::Mat& reference,
                                 const cv::Mat& mask, int n, int size, double fraction,
                                 cv::Mat& difference, double* strongest) {
    RowTops tops;
    masked_difference(frame, reference, mask, difference, tops);
    ScorePoint peak = first_maximum(difference, tops);
    if (strongest) *strongest = peak.score;
    std::vector<cv::Point> peaks;
    const double threshold = fraction * peak.score;
    const int half = 3 * std::abs(size);
    const cv::Rect picture(0, 0, difference.cols, difference.rows);
    while (peak.score > threshold && static_cast<int>(peaks.size()) < n) {
        peaks.emplace_back(peak.x, peak.y);
        // Zeroing the clipped square equals multiplying by a 0/1 mask that is 0
        // on and inside it, without building a whole-frame mask per peak.
        const cv::Rect square(cv::Point(peak.x - half, peak.y - half),
                              cv::Point(peak.x + half + 1, peak.y + half + 1));
        const cv::Rect blanked = square & picture;
        difference(blanked).setTo(0);
        // The n-th peak ends the search: no need to look for another.
        if (static_cast<int>(peaks.size()) == n) break;
        // Only the blanked rows can have lost their top.
        measure_rows(difference, blanked.y, blanked.y + blanked.height, tops);
        peak = first_maximum(difference, tops);
    }
    return peaks;
}

}  // namespace velt
