/*
 * Takes a video through a tracker one frame at a time, scoring and ruling on the calling thread. A
 * frame is prepared, matched with its reference, scored and ruled on before the next one is taken,
 * so the step's rules see the frames in order. The working pictures and the score live outside the
 * loop and are reused. The loop ends as finished when the reader reports the end, as failed when a
 * reference or the mask cannot be used, and as cancelled when the flag is set.
 */
#include "core/tracking/sequential_frames.hpp"

#include "core/tracking/frame_reader.hpp"
#include "core/tracking/masks.hpp"
#include "core/tracking/pointer.hpp"
#include "core/tracking/scoring.hpp"

namespace velt {

namespace {

bool cancelled(const RunCallbacks& callbacks) {
    return callbacks.cancel != nullptr && callbacks.cancel->load(std::memory_order_relaxed);
}

// Starts from a fresh result, so a failure carries only its text; the counts gathered by the loop
// so far are dropped.
LoopResult failed_loop(std::string error) {
    LoopResult result;
    result.outcome = RunOutcome::failed;
    result.error = std::move(error);
    return result;
}

// The difference with the marker on each marked peak, drawn in peak order.
cv::Mat display_picture(const cv::Mat& difference, const cv::Mat& pointer, const FrameScore& score,
                        size_t marked) {
    // The loop scores the next frame into the same `difference`, so an unmarked picture is handed
    // out as a copy of its own.
    if (pointer.empty() || marked == 0) return difference.clone();
    cv::Mat picture = difference;
    for (size_t i = 0; i < marked && i < score.peaks.size(); ++i) {
        picture = overlay_pointer(picture, pointer, score.peaks[i].x, score.peaks[i].y);
    }
    return picture;
}

}  // namespace

LoopResult run_frames_sequential(FrameSource& source, const VideoTiming& timing,
                                 FrameReference& reference, FrameStep& step, EmptyFrame empty,
                                 const RunInput& input, const RunCallbacks& callbacks,
                                 std::string why_sequential) {
    const int blur = static_cast<int>(input.params.blur);

    LoopResult result;
    result.why_sequential = std::move(why_sequential);
    FrameReader reader(source);
    cv::Mat grey;
    cv::Mat prepared;
    cv::Mat difference;
    cv::Mat mask;
    FrameScore score;
    FrameScore damaged_frame;
    damaged_frame.damaged = true;
    bool mask_checked = false;

    while (!cancelled(callbacks)) {
        FrameReader::Item item = reader.next();
        if (item.status == ReadStatus::end) return result;
        ++result.frames_read;
        // A skipped frame counts as read but takes no index: with the second of three frames
        // skipped, the third gets index 1, and the loop ends with 3 read and 2 processed.
        if (item.status == ReadStatus::empty && empty == EmptyFrame::skipped) continue;
        const int64_t index = result.processed;
        if (callbacks.progress) callbacks.progress(index, timing.frame_count);
        if (item.status != ReadStatus::frame) {
            // Nothing can be found in a frame that does not decode; the
            // reference does not move on for it either.
            step.apply(index, damaged_frame);
            result.damaged.push_back(index);
            ++result.processed;
            continue;
        }
        prepare_frame(item.frame, blur, grey, prepared);
        reader.recycle(std::move(item.frame));

        const Result<const cv::Mat*> found = reference.reference_for(prepared);
        if (!found)
            return failed_loop("Tracking " + input.video_path + " failed: " + found.error());
        const cv::Mat& compared = **found;
        if (std::string mismatch = reference_mismatch(input, index, prepared, compared);
            !mismatch.empty()) {
            return failed_loop(std::move(mismatch));
        }
        // The mask is fitted once, at the first frame that decodes, because the picture size is
        // taken from that frame.
        if (!mask_checked) {
            auto ready = prepare_mask(input.mask, prepared.size());
            if (!ready) return failed_loop(ready.error());
            mask = std::move(*ready);
            mask_checked = true;
        }

        step.score(prepared, compared, mask, difference, score);
        const size_t marked = step.apply(index, score);

        // Without `wants_picture` every scored frame's picture is delivered; with it, no picture
        // is drawn unless it is asked for.
        if (callbacks.picture && (!callbacks.wants_picture || callbacks.wants_picture())) {
            callbacks.picture(index, display_picture(difference, input.pointer, score, marked));
        }
        ++result.processed;
    }
    result.outcome = RunOutcome::cancelled;
    return result;
}

}  // namespace velt
