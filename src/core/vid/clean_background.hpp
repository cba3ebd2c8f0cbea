#pragma once
// The clean background: the arena without its animals, estimated from a few
// dozen frames spread over the whole video. Unlike the four-frame estimate,
// it stays clean when an animal rests at one place for most of the video.
//
// Every pixel's samples are sorted. Where an animal passes, a pixel shows the
// floor in most samples and the animal in a few; where it rests, the other
// way round. Which side of a pixel's samples is the floor follows from the
// animals' contrast, learnt from the video itself: an animal walking about
// leaves outliers on its own side of the median at many places, a resting
// one leaves outliers on the other side at its one resting place. So when
// pixels with outliers darker than their median cover more of the picture
// than those with lighter ones, the animals are darker than the floor and
// each pixel's floor is among its lightest samples (and the other way round).
// The floor value is then the median of the samples near that light (or
// dark) end, which sheds the noise of a lone extreme sample.

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <span>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/vid/background.hpp"
#include "core/vid/sample_reader.hpp"

namespace velt {

// How many frames the clean background samples from a video of
// `frame_count` frames: 32, one more for every 100 frames beyond 3200, at
// most 64, never more than the video holds.
int clean_sample_count(int frame_count);

// The sampled frames, in rising order: the middle frames of
// clean_sample_count equal parts of the video, truncated. With four parts
// these are the spread frames at 1/8, 3/8, 5/8 and 7/8.
std::vector<int> clean_sample_frames(int frame_count);

// Which side of the floor the animals of a set of samples are on.
enum class AnimalContrast {
    darker,
    lighter,
    unknown,  // nothing moved: the samples agree everywhere
};

struct CleanBackground {
    cv::Mat picture;  // grey (CV_8UC1)
    AnimalContrast contrast = AnimalContrast::unknown;
    // Where anything moved: 255 where the pixel's samples, box blurred,
    // spread wider than the noise of a still picture, 0 where they agree.
    // All 0 for a still video, whatever its background, and for one sample.
    cv::Mat moved;
};

// Whether `moved` (CleanBackground::moved) holds a pixel inside `box` where
// `mask` (0/1 of the box's size; empty: the whole box) is set. A box beyond
// the map counts as far as it covers it.
bool moved_inside(const cv::Mat& moved, cv::Rect box, const cv::Mat& mask = {});

// The clean background of grey (CV_8UC1) samples of one size. Fails on no
// samples, or on a sample that is empty, not grey or of another size.
Result<CleanBackground> clean_background_of(std::span<const cv::Mat> samples);

// Reads clean_sample_frames of the video at `path`, whose `capture` is
// open, a video of `frame_count` frames, in rising order (see
// sample_reader.hpp), taking frames that `known` already holds from there,
// and estimates the clean background. Fails when a sampled frame cannot be
// read, or on `hooks.cancel`.
Result<CleanBackground> estimate_clean_background(cv::VideoCapture& capture,
                                                  const std::string& path, int frame_count,
                                                  const FrameStore& known = {},
                                                  const SampleHooks& hooks = {});

// The clean background of the video at `path`.
Result<CleanBackground> get_clean_background(const std::string& path,
                                             const SampleHooks& hooks = {});

}  // namespace velt
