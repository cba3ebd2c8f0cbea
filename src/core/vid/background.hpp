#pragma once
// The background: a grey picture of the empty arena estimated from four frames
// of the video. For every byte the sample closest to the mean of the four wins,
// so an animal that sits in one sample is replaced by the arena of the others.

#include <array>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "core/common/result.hpp"
#include "core/vid/background_cache.hpp"

namespace velt {

using SampleFrames = std::array<int, 4>;
using SamplePictures = std::array<cv::Mat, 4>;

// The frames sampled from a video of `frame_count` frames:
// p(i) = trunc(i * 0.25 * (frame_count div 4) + 0.25), all in the first three
// sixteenths of the video. 1000 frames give 0, 62, 125, 187.
SampleFrames background_sample_frames(int frame_count);

// Combines four 8-bit samples of one size and type byte by byte: with m the
// mean of the four bytes truncated to an integer, the byte of the sample
// closest to m wins, the earliest sample on a tie. Colour channels are chosen
// independently. Fails when a sample is empty or differs from the first in
// size or type.
Result<cv::Mat> combine_samples(const SamplePictures& samples);

// Reads `frames` from the open `capture`, combines them and converts the
// result to grey (CV_8UC1). `path` names the video in the messages.
Result<cv::Mat> estimate_background(cv::VideoCapture& capture, const std::string& path,
                                    const SampleFrames& frames);

// The background of the video at `path` (CV_8UC1, a new matrix the caller may
// change). While `cache` holds a valid background that one is returned and the
// video is not opened; otherwise it is estimated and stored in `cache`.
// get_bg writes "Fname: <path>" before estimating, get_bg_mul does not.
Result<cv::Mat> get_bg(BackgroundCache& cache, const std::string& path);
Result<cv::Mat> get_bg_mul(BackgroundCache& cache, const std::string& path);

// The background of the video at `path` from the four given frame numbers;
// the cache is neither read nor filled. Writes "Fname: <path>".
Result<cv::Mat> get_bg_custom(const std::string& path, const SampleFrames& frames);

}  // namespace velt
