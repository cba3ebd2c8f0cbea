/*
 * Supplies what surrounds a tracking run: checks of its input, the video's timing and the wording
 * of its outcome. The input checks look at the parameters first and the data file after them, and
 * return the first problem. Timing is read from the capture once and scaled down later if the
 * video turns out shorter than promised.
 */
#include "core/tracking/tracking_run.hpp"

#include <cmath>

#include "core/common/number_text.hpp"
#include "core/tracking/data_targets.hpp"

namespace velt {

// An empty text means success. A finished run still counts as failed when its data file could not
// be written.
std::string RunResult::failure() const {
    switch (outcome) {
        case RunOutcome::finished:
            return write_status.ok() ? std::string() : write_status.error();
        case RunOutcome::cancelled:
            return "interrupted";
        case RunOutcome::failed:
            return error;
    }
    return error;
}

VideoTiming video_timing(const cv::VideoCapture& capture) {
    VideoTiming timing;
    // Streams that do not know their length report 0 or -1.
    timing.frame_count =
        std::max<int64_t>(0, truncate_to_int64(capture.get(cv::CAP_PROP_FRAME_COUNT)));
    // The real rate, fractional rates such as 29.97 included; a stream
    // without a usable rate gets no duration rather than an infinite one.
    const double fps = capture.get(cv::CAP_PROP_FPS);
    // 300 frames at 30 per second give 10 seconds. An unknown length, already raised to 0 above,
    // gives a duration of 0.
    if (std::isfinite(fps) && fps > 0.0)
        timing.duration = static_cast<double>(timing.frame_count) / fps;
    return timing;
}

VideoTiming timing_of_frames_read(const VideoTiming& timing, int64_t frames_read) {
    // Past this line the frame count is at least 1, because it exceeds a count that is not
    // negative; the division below relies on that.
    if (frames_read < 0 || frames_read >= timing.frame_count) return timing;
    VideoTiming read;
    read.frame_count = frames_read;
    // The duration shrinks in proportion: 250 frames read of 1000 that last 40 seconds leave 10
    // seconds.
    read.duration = timing.duration * static_cast<double>(frames_read) /
                    static_cast<double>(timing.frame_count);
    return read;
}

std::string damaged_frames_text(const std::string& video_path,
                                const std::vector<int64_t>& damaged) {
    if (damaged.empty()) return {};
    // A long list would bury the rest of the report; the first few say where.
    constexpr size_t listed = 10;
    std::string text = video_path + ": " + std::to_string(damaged.size()) +
                       (damaged.size() == 1 ? " frame" : " frames") +
                       " could not be decoded and count as frames where nothing was found: ";
    // Indices are 0-based and shown from 1. Twelve damaged frames list the first ten, then "and 2
    // more".
    for (size_t i = 0; i < damaged.size() && i < listed; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(damaged[i] + 1);
    }
    if (damaged.size() > listed)
        text += " and " + std::to_string(damaged.size() - listed) + " more";
    return text;
}

Status check_run_input(const RunInput& input, bool differential) {
    if (auto checked = check_params(input.params, differential); !checked) return checked;
    return check_own_data_file(input.video_path);
}

Status check_multiple_input(const RunInput& input) {
    if (auto blur = check_blur(input.params.blur); !blur) return blur;
    if (auto animals = check_animals(input.params.animals); !animals) return animals;
    if (auto fraction = check_fraction(input.params.fraction); !fraction) return fraction;
    if (auto own = check_own_data_file(input.video_path); !own) return own;
    // Only the motion rule has a second target to check, after the run's own data file has passed.
    if (input.params.identity == IdentityRule::motion)
        return check_uncertain_target(input.video_path);
    return {};
}

}  // namespace velt
