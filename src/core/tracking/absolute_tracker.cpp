// The absolute tracker: every frame against the video's background.

#include "core/tracking/absolute_tracker.hpp"

#include "core/track/data_writer.hpp"
#include "core/tracking/frame_loop.hpp"
#include "core/tracking/single_step.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt {

RunResult track_absolute(FrameSource& source, const VideoTiming& timing, const cv::Mat& background,
                         const RunInput& input, const RunCallbacks& callbacks) {
    if (auto checked = check_run_input(input, false); !checked) {
        return failed_run(input, true, timing, checked.error());
    }
    if (background.empty()) {
        return failed_run(input, true, timing,
                          "The background of " + input.video_path + " is empty.");
    }
    try {
        BackgroundReference reference(background, static_cast<int>(input.params.blur));
        SingleAnimalStep step(input.params.fraction, timing);
        const LoopResult loop =
            run_frames(source, timing, reference, step, EmptyFrame::damaged, input, callbacks);
        const bool found = step.found_any() &&
                           (loop.outcome != RunOutcome::finished || anything_moved(input, step));
        return finish_run(input, timing, loop, found, [&step](const HeaderFields& header) {
            return compose_single(header, step.track());
        });
    } catch (const std::exception&) {
        return thrown_run(input, timing);
    }
}

RunResult process2(const RunInput& input, const BackgroundSource& background,
                   const RunCallbacks& callbacks) {
    if (auto checked = check_run_input(input, false); !checked) {
        return failed_run(input, false, {}, checked.error());
    }
    return open_and_track(input, background,
                          [&](FrameSource& source, const VideoTiming& timing, const cv::Mat& bg) {
                              return track_absolute(source, timing, bg, input, callbacks);
                          });
}

}  // namespace velt
