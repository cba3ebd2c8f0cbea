#pragma once
// What a background run compares its frames with: the background picture,
// or with the automatic background the model of the floor's light, which
// gives every frame a reference of its own (auto_reference.hpp).

#include <atomic>
#include <memory>
#include <opencv2/core.hpp>

#include "core/common/result.hpp"
#include "core/tracking/single_step.hpp"
#include "core/tracking/tracker_loop.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/auto_background.hpp"

namespace velt {

struct RunReference {
    cv::Mat background;  // grey; with the automatic background, its floor
    std::shared_ptr<const AutoBackground> automatic;
};

// The reference of the run at input.video_path, whose video is open: with
// Rule::automatic the model estimated from the video itself (`background`
// is then not asked), else the picture `background` gives. `cancel` stops
// the estimate.
Result<RunReference> run_reference(const RunInput& input, const BackgroundSource& background,
                                   const std::atomic<bool>* cancel);

// The reference each frame is compared with, prepared with the run's blur.
std::unique_ptr<FrameReference> frame_reference(const RunReference& run, int blur);

// `input` with what the automatic background chose in its header's
// Background line; other runs' input as it is.
RunInput noted_input(const RunInput& input, const RunReference& run);

// The single-animal step of the run: with the automatic reference, which
// leaves nothing where a frame does not stand out of its own noise, found
// by the typical score; the others by the fraction of the largest so far.
std::unique_ptr<SingleAnimalStep> single_step(const RunInput& input, const RunReference& run,
                                              const VideoTiming& timing);

// Whether a run's finds stand: the automatic reference finds nothing in a
// still video by itself; other runs ask anything_moved.
bool finds_stand(const RunInput& input, const RunReference& run, const FrameStep& step);

}  // namespace velt
