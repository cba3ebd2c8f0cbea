#pragma once
// Reading a few dozen grey frames spread over a whole video, for the clean
// background.
//
// OpenCV's FFmpeg reader reaches a frame by seeking to a point before it and
// decoding every frame from there: some 17 decodes per sample. Where every
// packet of the video is a picture of its own (Motion JPEG, PNG), the
// packets are instead read in order without decoding, through a second
// capture that hands them over raw, and only the sampled ones are decoded,
// straight to grey. Reading a packet costs a few per cent of decoding it,
// so the whole reading costs about the decoding of the samples alone. The
// reader's raw mode cannot be left once set, and its seeks lose count of
// the frames, hence the second capture and the reading in order. Other
// videos, and a packet that does not decode, are read by seeking through
// the capture given.

#include <atomic>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/vid/background.hpp"

namespace velt {

// What a caller may watch and stop while samples are read.
struct SampleHooks {
    // Samples read so far and the number wanted, after each sample.
    std::function<void(int read, int wanted)> progress;
    // Set from another thread to stop; reading then fails with "Cancelled".
    const std::atomic<bool>* cancel = nullptr;
};

// Hands each sample over, its index in the list and its grey picture;
// a failure ends the reading with it.
using SampleSink = std::function<Status(int index, const cv::Mat& grey)>;

// Reads `frames` (frame numbers in rising order) of the video at `path`,
// whose open `capture` reports frame pictures of `size`, and hands each to
// `sink` in order as a grey picture. Frames that `known` holds are taken
// from there. Fails when a frame cannot be read.
Status read_grey_samples(cv::VideoCapture& capture, const std::string& path, cv::Size size,
                         const std::vector<int>& frames, const FrameStore& known,
                         const SampleHooks& hooks, const SampleSink& sink);

}  // namespace velt
