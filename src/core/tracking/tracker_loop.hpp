#pragma once
// The frame loop that the single-animal trackers share; they differ only in
// the reference each frame is compared with and in what an empty frame means.

#include <opencv2/core.hpp>
#include <string>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"
#include "core/tracking/frame_source.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt {

// What a tracker compares each prepared frame with.
class FrameReference {
public:
    virtual ~FrameReference() = default;
    // The reference for `prepared`, the current prepared frame; valid until
    // the next call and until `prepared` changes. Fails when the reference
    // cannot be had; the run then fails with that reason.
    virtual Result<const cv::Mat*> reference_for(const cv::Mat& prepared) = 0;
};

// Whether a frame that was read but decoded to nothing ends the video or is
// passed over as if it were not there.
enum class EmptyFrame { ends_video, skipped };

struct LoopResult {
    RunOutcome outcome = RunOutcome::finished;
    Track track;        // one coordinate per frame processed (finished only)
    std::string error;  // failed only
    // Frames the video delivered before its end, those that decoded to
    // nothing and were passed over included (finished only).
    int64_t frames_read = 0;
};

// Turns `frame` (BGR, BGRA or grey) grey into `grey` and box-blurs it into
// `prepared`; both keep their memory from call to call. Frames and
// references go through the same steps so that both are smoothed alike.
void prepare_frame(const cv::Mat& frame, int blur, cv::Mat& grey, cv::Mat& prepared);

// Reads `source` to its end (or until cancelled) and makes one coordinate
// per frame by the threshold rule with the running maximum.
LoopResult track_frames(FrameSource& source, const VideoTiming& timing, FrameReference& reference,
                        EmptyFrame empty, const RunInput& input, const RunCallbacks& callbacks);

// The header values of a run: the input's calibration with the run's
// template, frame count and duration.
HeaderFields run_header(const RunInput& input, const VideoTiming& timing);

// The result of a run whose video was opened: for a finished loop the data
// text is composed and written to the data file of input.video_path. A video
// that ended before the frame count it promised gets a warning, and its
// header the count and duration of the frames read.
RunResult finish_run(const RunInput& input, const VideoTiming& timing, LoopResult loop);

// The result of a run that failed before or after opening its video.
RunResult failed_run(const RunInput& input, bool opened, const VideoTiming& timing,
                     std::string error);

}  // namespace velt
