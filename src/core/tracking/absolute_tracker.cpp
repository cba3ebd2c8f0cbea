// The absolute tracker: every frame against the video's background.

#include "core/tracking/absolute_tracker.hpp"

#include "core/track/data_writer.hpp"
#include "core/tracking/frame_loop.hpp"
#include "core/tracking/run_reference.hpp"
#include "core/tracking/single_step.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt {

// Refuses bad input and an empty background before a frame is read, then lets one step gather the
// track while the frame loop compares frames with the reference built from `run`. Exceptions
// derived from std::exception are turned into a RunResult as well.
RunResult track_absolute(FrameSource& source, const VideoTiming& timing, const RunReference& run,
                         const RunInput& given, const RunCallbacks& callbacks) {
    const RunInput input = noted_input(given, run);
    if (auto checked = check_run_input(input, false); !checked) {
        return failed_run(input, true, timing, checked.error());
    }
    if (run.background.empty()) {
        return failed_run(input, true, timing,
                          "The background of " + input.video_path + " is empty.");
    }
    try {
        const std::unique_ptr<FrameReference> reference =
            frame_reference(run, static_cast<int>(input.params.blur));
        const std::unique_ptr<SingleAnimalStep> step = single_step(input, run, timing);
        const LoopResult loop =
            run_frames(source, timing, *reference, *step, EmptyFrame::damaged, input, callbacks);
        // A finished run must also pass finds_stand(); one that ended early is judged by
        // found_any() alone.
        const bool found = step->found_any() &&
                           (loop.outcome != RunOutcome::finished || finds_stand(input, run, *step));
        // The track becomes text only inside this callback, with the header that finish_run passes
        // in.
        return finish_run(input, timing, loop, found, [&step](const HeaderFields& header) {
            return compose_single(header, step->track());
        });
    } catch (const std::exception&) {
        return thrown_run(input, timing);
    }
}

RunResult process2(const RunInput& input, const BackgroundSource& background,
                   const RunCallbacks& callbacks) {
    // Checked here too, so that bad input is refused before open_and_track() starts; the timing is
    // not known yet and stays empty.
    if (auto checked = check_run_input(input, false); !checked) {
        return failed_run(input, false, {}, checked.error());
    }
    // The input is passed on as given, since track_absolute() applies noted_input() itself.
    return open_and_track(
        input, background, callbacks.cancel,
        [&](FrameSource& source, const VideoTiming& timing, const RunReference& run) {
            return track_absolute(source, timing, run, input, callbacks);
        });
}

}  // namespace velt
