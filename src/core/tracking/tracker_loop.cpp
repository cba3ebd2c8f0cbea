#include "core/tracking/tracker_loop.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "core/track/format_time.hpp"
#include "core/tracking/frame_reader.hpp"
#include "core/tracking/masks.hpp"
#include "core/tracking/pointer.hpp"
#include "core/tracking/scoring.hpp"

namespace velt {

namespace {

// A frame count beyond this is not trusted for reserving memory up front.
constexpr int64_t max_reserved_lines = int64_t{1} << 20;

bool cancelled(const RunCallbacks& callbacks) {
    return callbacks.cancel != nullptr && callbacks.cancel->load(std::memory_order_relaxed);
}

std::string size_text(const cv::Mat& m) {
    return std::to_string(m.cols) + " x " + std::to_string(m.rows);
}

LoopResult failed_loop(std::string error) {
    LoopResult result;
    result.outcome = RunOutcome::failed;
    result.error = std::move(error);
    return result;
}

cv::Mat display_picture(const cv::Mat& difference, const cv::Mat& pointer, bool valid,
                        const ScorePoint& point) {
    if (valid && !pointer.empty()) return overlay_pointer(difference, pointer, point.x, point.y);
    return difference.clone();
}

}  // namespace

void prepare_frame(const cv::Mat& frame, int blur, cv::Mat& grey, cv::Mat& prepared) {
    const cv::Mat* source = &frame;
    switch (frame.channels()) {
        case 1:
            break;
        case 3:
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            source = &grey;
            break;
        case 4:
            cv::cvtColor(frame, grey, cv::COLOR_BGRA2GRAY);
            source = &grey;
            break;
        default:
            CV_Error(cv::Error::BadNumChannels, "frames with " + std::to_string(frame.channels()) +
                                                    " channels cannot be tracked");
    }
    cv::blur(*source, prepared, cv::Size(blur, blur));
}

LoopResult track_frames(FrameSource& source, const VideoTiming& timing, FrameReference& reference,
                        EmptyFrame empty, const RunInput& input, const RunCallbacks& callbacks) {
    const int blur = static_cast<int>(input.params.blur);
    const double fraction = input.params.fraction;

    LoopResult result;
    result.track.reserve(
        static_cast<size_t>(std::clamp<int64_t>(timing.frame_count, 0, max_reserved_lines)));

    FrameReader reader(source);
    cv::Mat grey;
    cv::Mat prepared;
    cv::Mat difference;
    cv::Mat mask;
    bool mask_checked = false;
    int64_t processed = 0;
    int64_t px = 0;
    int64_t py = 0;
    double top = 0.0;  // the largest score so far

    while (!cancelled(callbacks)) {
        FrameReader::Item item = reader.next();
        if (item.status == ReadStatus::end) return result;
        if (item.status == ReadStatus::empty) {
            if (empty == EmptyFrame::ends_video) return result;
            ++result.frames_read;
            continue;
        }
        ++result.frames_read;
        prepare_frame(item.frame, blur, grey, prepared);
        reader.recycle(std::move(item.frame));
        if (callbacks.progress) callbacks.progress(processed, timing.frame_count);

        const Result<const cv::Mat*> found = reference.reference_for(prepared);
        if (!found)
            return failed_loop("Tracking " + input.video_path + " failed: " + found.error());
        const cv::Mat& compared = **found;
        if (compared.size() != prepared.size() || compared.type() != prepared.type()) {
            return failed_loop("Frame " + std::to_string(processed + 1) + " of " +
                               input.video_path + " is " + size_text(prepared) +
                               " pixels, but its reference is " + size_text(compared) + " pixels.");
        }
        if (!mask_checked) {
            auto ready = prepare_mask(input.mask, prepared.size());
            if (!ready) return failed_loop(ready.error());
            mask = std::move(*ready);
            mask_checked = true;
        }

        const ScorePoint point = algo5(prepared, compared, mask, difference);
        top = std::max(top, point.score);
        const bool valid = point.score > fraction * top;

        Coordinate c;
        c.Frame_N = processed + 1;
        c.Frame_Time = format_time(processed, timing.frame_count, timing.duration);
        if (valid) {
            c.X = point.x;
            c.Y = point.y;
            c.Is_Valid = true;
            c.Delta =
                std::hypot(static_cast<double>(point.x - px), static_cast<double>(point.y - py));
            px = point.x;
            py = point.y;
        } else {
            c.X = px;
            c.Y = py;
        }
        result.track.push_back(std::move(c));

        if (callbacks.picture && (!callbacks.wants_picture || callbacks.wants_picture())) {
            callbacks.picture(processed, display_picture(difference, input.pointer, valid, point));
        }
        ++processed;
    }
    result.outcome = RunOutcome::cancelled;
    result.track.clear();
    return result;
}

HeaderFields run_header(const RunInput& input, const VideoTiming& timing) {
    HeaderFields header = input.header;
    header.coord_format = input.params.coord_template;
    header.frame_count = timing.frame_count;
    header.duration = timing.duration;
    return header;
}

RunResult finish_run(const RunInput& input, const VideoTiming& timing, LoopResult loop) {
    if (loop.outcome == RunOutcome::failed)
        return failed_run(input, true, timing, std::move(loop.error));
    RunResult result;
    result.opened = true;
    result.outcome = loop.outcome;
    result.header = run_header(input, timing);
    result.data_path = fname_to_data(input.video_path);
    if (loop.outcome != RunOutcome::finished) return result;

    // A half-copied or damaged file: its header promises frames that never
    // come. The data file describes the frames tracked, so that Duration is
    // the time the track covers, and whoever started the run is told.
    if (loop.frames_read < timing.frame_count) {
        result.header = run_header(input, timing_of_frames_read(timing, loop.frames_read));
        result.warning = input.video_path + ": the video ended after " +
                         std::to_string(loop.frames_read) + " of " +
                         std::to_string(timing.frame_count) + " frames";
    }

    result.frames = static_cast<int64_t>(loop.track.size());
    WrittenText written = write_text(result.data_path, compose_single(result.header, loop.track));
    result.data_text = std::move(written.text);
    result.write_status = std::move(written.status);
    return result;
}

RunResult failed_run(const RunInput& input, bool opened, const VideoTiming& timing,
                     std::string error) {
    RunResult result;
    result.outcome = RunOutcome::failed;
    result.opened = opened;
    result.header = opened ? run_header(input, timing) : input.header;
    result.header.coord_format = input.params.coord_template;
    result.data_path = fname_to_data(input.video_path);
    result.error = std::move(error);
    return result;
}

}  // namespace velt
