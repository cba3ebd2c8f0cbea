#pragma once
// Tracking runs: the absolute tracker (every frame against the video's
// background), the differential tracker (every frame against the frame
// `buffer` - 1 frames earlier), both for one animal, and the multi-animal
// tracker (several animals against the background, one block each). A run
// takes everything it needs once, at its start, reads the video once from its
// first frame to its last, and writes the video's data file at the end; a
// cancelled or failed run writes nothing, but for a run that found the animal
// in no frame, whose track is written where the video had no data file yet.
// Frames that do not decode are passed over as frames where nothing was
// found (frame_source.hpp). The same run serves the GUI, which
// shows its progress and pictures, and the batch command, which does not.
//
// Per frame: grey, box blur, difference with the reference; what the
// difference becomes is the tracker's own (single_step.hpp, multi_tracker.hpp).
// Each tracker declares its run in its own header: absolute_tracker.hpp,
// differential_tracker.hpp, multi_tracker.hpp.

#include <atomic>
#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/header_fields.hpp"
#include "core/tracking/frame_source.hpp"
#include "core/tracking/tracking_params.hpp"
#include "core/tracking/uncertain_report.hpp"

namespace velt {

struct RunInput {
    std::string video_path;  // the video tracked and whose data file is written
    TrackerParams params;
    // The calibration (coefficient, units) that the new header carries; the
    // run sets frame_count, duration and coord_format itself.
    HeaderFields header;
    cv::Mat mask;     // arena mask: 0/1 grey picture of the frame's size, or empty
    cv::Mat pointer;  // BGRA marker drawn on valid frames' pictures; empty: none
    // Workers that may decode the video at once, each a stretch of it; the
    // data file is the same with any number. With 2 or more no pictures are
    // shown while the video is split.
    int64_t threads = 1;
};

// How a run talks to whoever started it. Every member may be left empty.
// The functions are called on the thread that runs the tracker.
struct RunCallbacks {
    // Polled once per frame, before the frame is read; true stops the run.
    const std::atomic<bool>* cancel = nullptr;
    // Before scoring each frame: frames processed so far and the frame count
    // the video reports.
    std::function<void(int64_t processed, int64_t frame_count)> progress;
    // Whether a picture of the current frame is wanted; asked before one is
    // made, so a display that is behind costs the tracker nothing.
    std::function<bool()> wants_picture;
    // The difference picture of frame `index` (0-based): grey, or BGRA with
    // the marker at the position when the frame is valid. The callee owns it.
    std::function<void(int64_t index, cv::Mat picture)> picture;
    // Diagnostic lines ("Device closed: ...", "Done!").
    std::function<void(const std::string& line)> diagnostic;
};

enum class RunOutcome { finished, cancelled, failed };

struct RunResult {
    RunOutcome outcome = RunOutcome::failed;
    // The video was opened: header.frame_count and header.duration are its own.
    bool opened = false;
    // The header values of the run: the input's calibration with the
    // template, frame count and duration set.
    HeaderFields header;
    std::string data_path;  // the data file of the tracked video
    // Finished, or failed for finding nothing with the track written all the
    // same: the text written to data_path, and how writing it went.
    std::string data_text;
    Status write_status;
    std::string error;   // failed: why
    int64_t frames = 0;  // frames ruled on (finished, or failed for finding nothing)
    // Finished: what the track lacks although it was written, e.g.
    // "clip.avi: the video ended after 100 of 200 frames"; empty when nothing.
    std::string warning;
    // Frames (0-based) that did not decode and count as frames where nothing
    // was found; also set when a run that failed for finding nothing read them.
    std::vector<int64_t> damaged_frames;
    // Workers that decoded the video (1: sequential), and why a run that
    // asked for several did not split it.
    int64_t workers = 1;
    std::string why_sequential;
    // Multi-animal runs by motion: the stretches of carried-over positions,
    // also written beside the data file (uncertain_report.hpp).
    std::vector<UncertainStretch> uncertain;

    // Finished and written.
    bool ok() const { return outcome == RunOutcome::finished && write_status.ok(); }
    // Why the run did not end with a written data file; empty when it did.
    std::string failure() const;
};

// "clip.avi: 2 frames could not be decoded and count as frames where
// nothing was found: 31, 32" (frame numbers from 1; of many, the first ten
// and how many more); empty when `damaged` is.
std::string damaged_frames_text(const std::string& video_path, const std::vector<int64_t>& damaged);

// Everything that keeps a run from starting, checked before the video is
// opened: the parameters (the buffer's too when `differential`) and a data
// file that would be the video itself.
Status check_run_input(const RunInput& input, bool differential);

// What keeps a multi-animal run from starting: its blur and animal count,
// a data file that would be the video itself and, by motion, an uncertain
// list that would be the video or the data file.
Status check_multiple_input(const RunInput& input);

// The background of the video as the absolute and multi-animal trackers
// need it (grey, unblurred); called once, after the video has been opened.
using BackgroundSource = std::function<Result<cv::Mat>()>;

// What the run needs to know of an opened video.
struct VideoTiming {
    int64_t frame_count = 0;  // as the video reports it, never negative
    double duration = 0.0;    // seconds: frame_count / frame rate; 0 without a usable rate
};
VideoTiming video_timing(const cv::VideoCapture& capture);

// A video that ends before its promised frame count, after `frames_read`
// frames, is described by the frames it has: their count and their time.
// Runs write this into the header, so that Duration is the time the track
// covers. Any other timing is returned as it is.
VideoTiming timing_of_frames_read(const VideoTiming& timing, int64_t frames_read);

}  // namespace velt
