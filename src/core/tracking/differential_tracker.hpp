#pragma once
// The differential tracker: every frame against the frame `buffer` - 1
// frames earlier.

#include <opencv2/core.hpp>

#include "core/tracking/frame_source.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt {

// The differential tracker on the video at input.video_path, keeping
// input.params.buffer prepared frames.
RunResult process_diff(const RunInput& input, const RunCallbacks& callbacks);

// The same on frames from `source`, for a video already opened and measured;
// it writes the data file of input.video_path like the above.
RunResult track_differential(FrameSource& source, const VideoTiming& timing, const RunInput& input,
                             const RunCallbacks& callbacks);

}  // namespace velt
