#pragma once
// The arena mask check the trackers make before scoring frames.

#include <opencv2/core.hpp>

#include "core/common/result.hpp"
#include "core/geometry/polygon.hpp"

namespace velt {

// The arena mask ready for scoring frames of `frame_size`: an empty mask
// stays empty (the whole picture counts), a grey mask is used as it is, a
// colour one is turned into grey. A mask drawn on a picture of another size
// is never applied: the result is an error that says so, for the tracker to
// stop on before it scores a frame.
Result<cv::Mat> prepare_mask(const cv::Mat& mask, cv::Size frame_size);

}  // namespace velt
