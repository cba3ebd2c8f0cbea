#pragma once
// The automatic background: a model of the floor that holds on water and
// under changing light. Like the clean background it samples a few dozen
// frames over the whole video; then:
// - each sample's light (frame_light.hpp) is measured against the samples'
//   median and removed, so that a lamp warming up or an exposure jump does
//   not make one sample look like an animal;
// - which side of the floor the animals are on is decided by what stands
//   out of the samples at an animal's scale: marks that move on along a path
//   from one sample to the next, or, where the animals hardly moved, the
//   floor a long-resting animal uncovered at its one place;
// - at each pixel the samples that show an animal are told from those that
//   show the floor by the widest gap between the pixel's sorted samples (a
//   gap that leaves the animal most samples only where they are one stretch
//   of time over a body's area: a rest), and the floor's own range (how dark
//   and how light it gets as light flickers over it) is taken from the floor
//   samples alone, widened over the next pixels.
// A frame is then compared with that range under the frame's own light
// (auto_reference.hpp in tracking): what stays inside counts nothing.

#include <atomic>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"
#include "core/vid/sample_reader.hpp"

namespace velt {

struct AutoBackground {
    // All box-blurred like the frames they are compared with (CV_8UC1), in
    // the samples' typical light.
    cv::Mat floor;  // each pixel's floor
    cv::Mat low;    // the darkest the floor shows there
    cv::Mat high;   // the lightest
    AnimalContrast contrast = AnimalContrast::unknown;
    // How far an animal stands out of the samples along its path, at the
    // scale of a body (the median of its marks); 0 when its side is unknown.
    double typical_mark = 0.0;
    int blur = 1;
    // How far the samples' light strayed from the typical light, in grey
    // levels at mid-grey: most below (<= 0) and most above (>= 0).
    double light_below = 0.0;
    double light_above = 0.0;
    // The share of the picture (0 to 1) whose floor flickers wider than a
    // steady floor's noise on the animals' side, and so counts less.
    double damped_share = 0.0;
};

// The model of grey (CV_8UC1) samples of one size, box-blurred by `blur`
// first (in place). Fails on no samples, or on a sample that is empty, not
// grey or of another size.
Result<AutoBackground> auto_background_of(std::vector<cv::Mat> samples, int blur);

// Reads clean_sample_frames of the video at `path`, whose `capture` is open,
// a video of `frame_count` frames, and makes its model. Fails when a sampled
// frame cannot be read, or on `hooks.cancel`.
Result<AutoBackground> estimate_auto_background(cv::VideoCapture& capture, const std::string& path,
                                                int frame_count, int blur,
                                                const SampleHooks& hooks = {});

// The model of the video at `path`.
Result<AutoBackground> get_auto_background(const std::string& path, int blur,
                                           const SampleHooks& hooks = {});

// What the model says of the video, for the data file's header and the
// researcher: "auto; animals darker than the floor; frames
// brightness-compensated (light changed by up to 18 grey levels);
// flickering pixels damped (31 % of the picture)".
std::string describe_auto_background(const AutoBackground& model);

}  // namespace velt
