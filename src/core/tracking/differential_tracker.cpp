// The differential tracker: every frame against the frame `buffer` - 1
// frames earlier (the first frame while fewer have been read).

#include "core/tracking/differential_tracker.hpp"

#include <opencv2/videoio.hpp>

#include "core/track/data_writer.hpp"
#include "core/tracking/frame_loop.hpp"
#include "core/tracking/reference_ring.hpp"
#include "core/tracking/single_step.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/frames.hpp"

namespace velt {

namespace {

void say(const RunCallbacks& callbacks, const std::string& line) {
    // The callback is optional, and calling an empty std::function would throw.
    if (callbacks.diagnostic) callbacks.diagnostic(line);
}

}  // namespace

RunResult track_differential(FrameSource& source, const VideoTiming& timing, const RunInput& input,
                             const RunCallbacks& callbacks) {
    // Checked here as well as in process_diff, because callers with a source of their own come in
    // directly.
    if (auto checked = check_run_input(input, true); !checked) {
        return failed_run(input, true, timing, checked.error());
    }
    try {
        SingleAnimalStep step(input.params.fraction, timing);
        // The step outlives the loop: it gathers the track that is composed after the last frame.
        const LoopResult loop = [&] {
            // The kept frames go as soon as the video has been read.
            ReferenceRing reference(input.params.buffer, timing.frame_count);
            return run_frames(source, timing, reference, step, EmptyFrame::skipped, input,
                              callbacks);
        }();
        // A run that ended in another way still goes through finish_run, but without the two
        // messages.
        const bool finished = loop.outcome == RunOutcome::finished;
        if (finished) say(callbacks, "Device closed: " + input.video_path);
        // The composer holds `step` by reference, which is sound only while this function is
        // running.
        RunResult result = finish_run(
            input, timing, loop, step.found_any(),
            [&step](const HeaderFields& header) { return compose_single(header, step.track()); });
        if (finished) say(callbacks, "Done!");
        return result;
    } catch (const std::exception&) {
        return thrown_run(input, timing);
    }
}

// Checks the input before opening the video, so bad parameters cost no file access. Failures up to
// here carry an empty timing, as nothing has been measured yet.
RunResult process_diff(const RunInput& input, const RunCallbacks& callbacks) {
    if (auto checked = check_run_input(input, true); !checked) {
        return failed_run(input, false, {}, checked.error());
    }
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, input.video_path); !opened) {
        return failed_run(input, false, {}, opened.error());
    }
    // The source keeps a reference to `capture`, so the capture is declared first and destroyed
    // last.
    CaptureSource source(capture);
    return track_differential(source, video_timing(capture), input, callbacks);
}

}  // namespace velt
