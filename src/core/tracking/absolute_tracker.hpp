#pragma once
// The absolute tracker: every frame against the video's background.

#include <opencv2/core.hpp>

#include "core/tracking/frame_source.hpp"
#include "core/tracking/run_reference.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt {

// The absolute tracker on the video at input.video_path.
RunResult process2(const RunInput& input, const BackgroundSource& background,
                   const RunCallbacks& callbacks);

// The same on frames from `source`, for a video already opened and measured;
// it writes the data file of input.video_path like the above.
RunResult track_absolute(FrameSource& source, const VideoTiming& timing, const RunReference& run,
                         const RunInput& input, const RunCallbacks& callbacks);

}  // namespace velt
