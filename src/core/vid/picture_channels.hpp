#pragma once
// The one rule for turning a picture of 1, 3 or 4 channels (grey, BGR,
// BGRA) into another of these forms. Every function takes any depth
// cv::cvtColor takes, gives back an empty picture for an empty one and
// refuses any other channel count with an error naming it.

#include <opencv2/core.hpp>

#include "core/common/result.hpp"

namespace velt {

// One grey channel. A grey picture comes back sharing its pixels (callers
// only read it); BGR and BGRA pictures are weighted as cv::COLOR_BGR2GRAY.
Result<cv::Mat> as_grey(const cv::Mat& picture);

// The same into `grey`, reusing its buffer for colour pictures: the form a
// loop over video frames needs. On failure `grey` is left as it was.
Status grey_into(const cv::Mat& picture, cv::Mat& grey);

// Three channels in a picture of its own, ready to draw on: grey is spread
// over all three, BGRA loses its alpha, BGR is copied.
Result<cv::Mat> as_bgr(const cv::Mat& picture);

// Four channels in a picture of its own, ready to draw on: grey and BGR
// get an opaque alpha, BGRA is copied.
Result<cv::Mat> as_bgra(const cv::Mat& picture);

}  // namespace velt
