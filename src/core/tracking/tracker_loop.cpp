/*
 * Carries the work around a tracker's frame loop, from opening the video to writing its data file.
 * `open_and_track` opens the video, obtains the reference and hands both to the tracker's
 * callback. The `LoopResult` of a frame loop then goes through `finish_run`, which lets
 * `loop_result` judge it before any text is composed or written. Failures are built by
 * `failed_run` or, for a caught exception, by `thrown_run`, so they carry the same header and data
 * path fields.
 */
#include "core/tracking/tracker_loop.hpp"

#include <filesystem>
#include <opencv2/videoio.hpp>

#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "core/tracking/run_reference.hpp"
#include "core/vid/box_blur.hpp"
#include "core/vid/clean_background.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/picture_channels.hpp"

namespace velt {

namespace {

std::string size_text(const cv::Mat& m) {
    return std::to_string(m.cols) + " x " + std::to_string(m.rows);
}

}  // namespace

BackgroundReference::BackgroundReference(const cv::Mat& background, int blur) {
    cv::Mat grey;
    prepare_frame(background, blur, grey, reference_);
}

std::string reference_mismatch(const RunInput& input, int64_t index, const cv::Mat& prepared,
                               const cv::Mat& reference) {
    // The pixel type has to agree as well as the size. The message counts frames from 1, so index
    // 0 is reported as frame 1.
    if (reference.size() == prepared.size() && reference.type() == prepared.type()) return {};
    return "Frame " + std::to_string(index + 1) + " of " + input.video_path + " is " +
           size_text(prepared) + " pixels, but its reference is " + size_text(reference) +
           " pixels.";
}

void prepare_frame(const cv::Mat& frame, int blur, cv::Mat& grey, cv::Mat& prepared) {
    // An unsupported channel count leaves as a `cv::Exception` rather than a status, so callers
    // need a handler around the loop; `thrown_run` turns such an exception into a failed result.
    if (!grey_into(frame, grey))
        CV_Error(cv::Error::BadNumChannels,
                 "frames with " + std::to_string(frame.channels()) + " channels cannot be tracked");
    box_blur(grey, prepared, blur);
}

RunResult open_and_track(const RunInput& input, const BackgroundSource& background,
                         const std::atomic<bool>* cancel, const TrackWithBackground& track) {
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, input.video_path); !opened) {
        return failed_run(input, false, {}, opened.error());
    }
    const VideoTiming timing = video_timing(capture);
    Result<RunReference> reference = run_reference(input, background, cancel);
    if (!reference) {
        // A reference that fails while the flag is set counts as a cancelled run, not a failed
        // one. The flag is looked at only after a failure: a reference that was completed still
        // goes to `track`.
        if (cancel != nullptr && cancel->load()) {
            RunResult cancelled = failed_run(input, true, timing, reference.error());
            cancelled.outcome = RunOutcome::cancelled;
            return cancelled;
        }
        return failed_run(
            input, true, timing,
            "The background of " + input.video_path + " cannot be built: " + reference.error());
    }
    // `capture` is local and the source reads from it, so neither the source nor anything that
    // reads through it may be kept after `track` returns.
    CaptureSource source(capture);
    return track(source, timing, *reference);
}

HeaderFields run_header(const RunInput& input, const VideoTiming& timing) {
    HeaderFields header = input.header;
    header.coord_format = input.params.coord_template;
    header.frame_count = timing.frame_count;
    header.duration = timing.duration;
    return header;
}

// A finished loop fails when its processed and damaged counts are equal. That covers a video that
// delivered nothing (0 and 0) as well as one with 3 damaged frames out of 3; one decoded frame
// among them is enough to go on. A cancelled loop is not held to this.
RunResult loop_result(const RunInput& input, const VideoTiming& timing, const LoopResult& loop) {
    if (loop.outcome == RunOutcome::failed) return failed_run(input, true, timing, loop.error);
    // A track without a single decoded frame says nothing about the video;
    // the data file keeps whatever track it has.
    if (loop.outcome == RunOutcome::finished &&
        loop.processed == static_cast<int64_t>(loop.damaged.size())) {
        return failed_run(input, true, timing,
                          "No frame of " + input.video_path + " could be read.");
    }
    RunResult result;
    result.opened = true;
    result.outcome = loop.outcome;
    result.workers = loop.workers;
    result.why_sequential = loop.why_sequential;
    result.header = run_header(input, timing);
    // A cancelled run leaves here with the header of the whole video and without frame counts,
    // since stopping early on request is no sign of a short file.
    if (loop.outcome != RunOutcome::finished) return result;

    // A half-copied or damaged file: its header promises frames that never
    // come. The data file describes the frames tracked, so that Duration is
    // the time the track covers, and whoever started the run is told.
    if (loop.frames_read < timing.frame_count) {
        // The test uses frames read, not processed, so skipped empty frames do not make a video
        // look short, and an unknown length of 0 never warns. If 40 of 100 promised frames over 10
        // seconds arrive, the header gets 40 frames and 4 seconds.
        result.header = run_header(input, timing_of_frames_read(timing, loop.frames_read));
        result.warning = input.video_path + ": the video ended after " +
                         std::to_string(loop.frames_read) + " of " +
                         std::to_string(timing.frame_count) + " frames";
    }

    result.frames = loop.processed;
    result.damaged_frames = loop.damaged;
    return result;
}

// Only a finished loop gets as far as writing; a cancelled one returns with its data path filled
// in and the file untouched.
RunResult finish_run(const RunInput& input, const VideoTiming& timing, const LoopResult& loop,
                     bool found, const ComposeText& compose) {
    RunResult result = loop_result(input, timing, loop);
    if (result.outcome == RunOutcome::failed) return result;
    result.data_path = fname_to_data(input.video_path);
    if (result.outcome != RunOutcome::finished) return result;
    if (!found) {
        // Every line repeats (0, 0): such a track must not replace one that
        // holds positions, and a run that found nothing is no success.
        result.outcome = RunOutcome::failed;
        result.error = "The animal was not found in any frame of " + input.video_path + ".";
        // The check has to come before `write_text`, which would otherwise replace the existing
        // track. With no file there, the run stays failed but goes on to write its track.
        if (std::filesystem::exists(result.data_path)) {
            result.error += " Its data file was kept as it was.";
            return result;
        }
        result.error += " The track written holds no position.";
    }
    // Composed from the result's header, not from `timing`, so that a shortened video is written
    // with its corrected count and duration.
    WrittenText written = write_text(result.data_path, compose(result.header));
    result.data_text = std::move(written.text);
    result.write_status = std::move(written.status);
    // `RunResult::failure` reports the write status only for finished runs, so a failed run has to
    // carry a write error in its own text.
    if (result.outcome == RunOutcome::failed && !result.write_status.ok())
        result.error += " " + result.write_status.error();
    return result;
}

std::optional<cv::Mat> motion_map(const std::string& video_path) {
    auto clean = get_clean_background(video_path);
    if (!clean || clean->moved.empty()) return std::nullopt;
    return std::move(clean->moved);
}

bool stands_out(double strongest) {
    // Twice the widest spread of a still picture's samples (clean_background.cpp).
    constexpr double noise_ceiling = 24.0;
    // The comparison is strict: a strongest difference of exactly 24 does not stand out.
    return strongest > noise_ceiling;
}

// The strongest score is already at hand, so it is tried first; the video is sampled only when
// that score does not settle the matter. A mask of another size than the map is replaced by an
// empty one.
bool anything_moved(const RunInput& input, const FrameStep& step) {
    if (stands_out(step.strongest())) return true;
    const std::optional<cv::Mat> moved = motion_map(input.video_path);
    if (!moved) return true;
    const cv::Rect picture(cv::Point(0, 0), moved->size());
    return moved_inside(*moved, picture,
                        input.mask.size() == moved->size() ? input.mask : cv::Mat());
}

RunResult failed_run(const RunInput& input, bool opened, const VideoTiming& timing,
                     std::string error) {
    RunResult result;
    result.outcome = RunOutcome::failed;
    result.opened = opened;
    // An unopened video has no timing to report, so the input's header is used with only the
    // template set.
    result.header = opened ? run_header(input, timing) : input.header;
    result.header.coord_format = input.params.coord_template;
    result.data_path = fname_to_data(input.video_path);
    result.error = std::move(error);
    return result;
}

RunResult thrown_run(const RunInput& input, const VideoTiming& timing) {
    std::string why;
    try {
        // Rethrows the exception being handled, so this function may only be called from inside a
        // catch block; elsewhere the bare `throw` ends the program. `cv::Exception` must be caught
        // before its base `std::exception`, and its `err` gives the message without the source
        // location. Exceptions of other types pass on to the caller.
        throw;
    } catch (const cv::Exception& e) {
        why = e.err;
    } catch (const std::exception& e) {
        why = e.what();
    }
    return failed_run(input, true, timing, "Tracking " + input.video_path + " failed: " + why);
}

}  // namespace velt
