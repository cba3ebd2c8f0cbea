#pragma once
// The background: a grey picture of the empty arena estimated from four frames
// of the video. For every byte the sample closest to the mean of the four wins,
// so an animal that sits in one sample is replaced by the arena of the others.

#include <array>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <span>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/vid/background_cache.hpp"

namespace velt {

using SampleFrames = std::array<int, 4>;
using SamplePictures = std::array<cv::Mat, 4>;

// The frames sampled from a video of `frame_count` frames:
// p(i) = trunc(i * 0.25 * (frame_count div 4) + 0.25), all in the first three
// sixteenths of the video. 1000 frames give 0, 62, 125, 187.
SampleFrames background_sample_frames(int frame_count);

// The frames at 1/8, 3/8, 5/8 and 7/8 of a video of `frame_count` frames,
// truncated: spread over the whole video, so that an animal that rests for a
// while at the start sits in one sample only and is replaced by the arena.
// 1000 frames give 125, 375, 625, 875; fewer than 2 frames give 0, 0, 0, 0.
SampleFrames spread_sample_frames(int frame_count);

// Which frames a background is estimated from, and how.
struct BackgroundChoice {
    enum class Rule {
        first,   // background_sample_frames: the automatic background
        spread,  // spread_sample_frames
        frames,  // the four frame numbers in `frames`, as the background editor picks them
        clean,   // the clean background (clean_background.hpp): a few dozen frames
        // The clean background's samples with the light of every frame
        // compensated, flickering pixels damped and a frame found only where it
        // stands out of its own noise (auto_background.hpp).
        automatic,
    };
    Rule rule = Rule::first;
    SampleFrames frames{};
};

// The four frames `choice` samples from a video of `frame_count` frames.
// Rule::clean and Rule::automatic sample their own few dozen; of four
// frames, they give the spread ones.
SampleFrames sample_frames_for(const BackgroundChoice& choice, int frame_count);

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

// Frames of the open `capture` by number. Reading several backgrounds
// through one store reads every frame they share once.
using FrameStore = std::map<int, cv::Mat>;

// Frame `n` of the open `capture` for a background; fails when it cannot be
// read.
Result<cv::Mat> read_sample_frame(cv::VideoCapture& capture, const std::string& path, int n);

// Reads into `store` those of `frames` it does not hold yet, each once, in
// rising frame order so that the seeks go forward. A frame number sampled
// twice (short videos give 0, 0, 0, 0) is read once: seeking back to a frame
// already read fails in a video of a single frame, and reading it again
// could only give the same pixels. Fails on a frame that cannot be read.
Status read_frames(cv::VideoCapture& capture, const std::string& path, const SampleFrames& frames,
                   FrameStore& store);

// The grey background of `frames`, all of them held in `store`.
Result<cv::Mat> background_of(const FrameStore& store, const SampleFrames& frames);

// Several backgrounds of the open `capture`, one per element of `choices`, in
// that order, every frame read once.
Result<std::vector<cv::Mat>> estimate_backgrounds(cv::VideoCapture& capture,
                                                  const std::string& path,
                                                  std::span<const SampleFrames> choices);

// The frame count `capture` reports, truncated; an unknown or absurd count
// (negative, NaN, beyond int) is 0.
int sampled_frame_count(const cv::VideoCapture& capture);

// The background of the video at `path` by `choice`, estimated afresh; with
// Rule::clean, the clean background's picture, with Rule::automatic the
// automatic model's floor.
Result<cv::Mat> get_bg_chosen(const std::string& path, const BackgroundChoice& choice);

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
