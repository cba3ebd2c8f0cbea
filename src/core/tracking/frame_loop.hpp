#pragma once
// Which frame loop tracks a video: split among workers where the video and
// the tracker allow it, else the loop on one thread. The choice sits above
// both loops so that neither needs to know of the other.

#include "core/tracking/tracker_loop.hpp"

namespace velt {

// Reads `source` to its end (or until cancelled), handing every frame to
// `step`. With input.threads of 2 or more the video at input.video_path is
// split among workers when it can be (parallel_frames.hpp); `source` is then
// read only when the run falls back to the sequential form.
LoopResult run_frames(FrameSource& source, const VideoTiming& timing, FrameReference& reference,
                      FrameStep& step, EmptyFrame empty, const RunInput& input,
                      const RunCallbacks& callbacks);

}  // namespace velt
