#pragma once
// The frame loop on one thread: every frame read in order, prepared, scored
// against its reference and handed to the tracker's rules.

#include <string>

#include "core/tracking/tracker_loop.hpp"

namespace velt {

// Reads `source` to its end (or until cancelled), handing every frame to
// `step`. `why_sequential` says why the video was not split, for the result.
LoopResult run_frames_sequential(FrameSource& source, const VideoTiming& timing,
                                 FrameReference& reference, FrameStep& step, EmptyFrame empty,
                                 const RunInput& input, const RunCallbacks& callbacks,
                                 std::string why_sequential);

}  // namespace velt
