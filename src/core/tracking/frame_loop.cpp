/*
 * Tries the parallel loop when two or more threads are asked for, and otherwise, or when that
 * attempt gives no result, runs the sequential one.
 */
#include "core/tracking/frame_loop.hpp"

#include "core/tracking/parallel_frames.hpp"
#include "core/tracking/sequential_frames.hpp"

namespace velt {

LoopResult run_frames(FrameSource& source, const VideoTiming& timing, FrameReference& reference,
                      FrameStep& step, EmptyFrame empty, const RunInput& input,
                      const RunCallbacks& callbacks) {
    std::string why_sequential;
    if (input.threads >= 2) {
        ParallelAttempt attempt =
            run_frames_parallel(timing, reference, step, empty, input, callbacks);
        // An attempt without a loop result is no error: its reason is passed on to the sequential
        // run.
        if (attempt.loop) return std::move(*attempt.loop);
        why_sequential = std::move(attempt.why_sequential);
    }
    return run_frames_sequential(source, timing, reference, step, empty, input, callbacks,
                                 std::move(why_sequential));
}

}  // namespace velt
