#pragma once
// Frame difference scoring: where a prepared frame differs most from its
// reference is taken as the animal, and how much it differs there is the
// frame's score.
//
// Frame and reference are non-empty matrices of one size and type (the
// trackers pass grey, blurred CV_8UC1 pictures). `mask` is empty (the whole
// picture counts) or the CV_8UC1 0/1 arena mask of the frame's size that
// prepare_mask() gave; any other mask raises cv::Exception before a pixel is
// read. `difference` receives the difference picture (CV_8UC1); pass the same
// matrix for every frame of a run and its memory is reused.

#include <opencv2/core.hpp>
#include <vector>

namespace velt {

struct ScorePoint {
    int x = 0;           // column of the strongest difference
    int y = 0;           // row of the strongest difference
    double score = 0.0;  // the difference there, 0 to 255
};

// The first maximum of the masked difference in row-major order (smallest
// row, then smallest column); a difference that is the same everywhere gives
// (0, 0).
ScorePoint algo5(const cv::Mat& frame, const cv::Mat& reference, const cv::Mat& mask,
                 cv::Mat& difference);

// Up to `n` difference peaks, strongest first, for `n` animals. After each
// peak the square of half side 3 * |size| around it is blanked (clipped to the
// picture), so the next peak comes from elsewhere; a peak is taken only while
// its value exceeds `fraction` times the frame's strongest difference.
// `difference` holds the difference with the blanked squares afterwards, and
// `strongest`, when given, the frame's strongest difference.
std::vector<cv::Point> algo5mul3(const cv::Mat& frame, const cv::Mat& reference,
                                 const cv::Mat& mask, int n, int size, double fraction,
                                 cv::Mat& difference, double* strongest = nullptr);

}  // namespace velt
