#pragma once
// The job every tracker shares: frames decoded ahead on a thread of their
// own, each prepared (grey, box blur) and compared with its reference, the
// run's progress, its pictures and Cancel, and the data file at the end.
// What a tracker makes of a frame is its FrameStep, in two halves: scoring
// turns a frame into a few numbers (its difference peaks) and depends on
// nothing but the frame and its reference; the ordered rules (the threshold
// against the largest score so far, the assignment of peaks to animals) then
// take those numbers frame after frame.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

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

    // For a worker that reads a stretch of the video on its own: a fresh
    // reference of the same kind, fed from the stretch's first frame read on,
    // `frames` frames at most (0: unknown). None when the reference cannot be
    // split.
    virtual std::unique_ptr<FrameReference> for_stretch(int64_t /*frames*/) const { return {}; }
    // How many frames a stretch reads before its first scored frame so that
    // the reference of that frame is the sequential run's.
    virtual int64_t lead() const { return 0; }
};

// The video's background, prepared once like every frame.
class BackgroundReference : public FrameReference {
public:
    BackgroundReference(const cv::Mat& background, int blur);
    Result<const cv::Mat*> reference_for(const cv::Mat&) override { return &reference_; }
    // Shares the prepared background, which nobody changes.
    std::unique_ptr<FrameReference> for_stretch(int64_t) const override {
        return std::make_unique<BackgroundReference>(*this);
    }

private:
    cv::Mat reference_;
};

// Whether a frame that was read but decoded to nothing counts as a damaged
// frame or is passed over as if it were not there.
enum class EmptyFrame { damaged, skipped };

// The numbers scoring makes of one frame.
struct FrameScore {
    std::vector<cv::Point> peaks;  // strongest first
    // The frame's strongest difference, for a threshold relative to earlier
    // frames; the multi-animal tracker's threshold is within the frame.
    double top = 0.0;
    // The frame did not decode: nothing was found in it.
    bool damaged = false;
    // For a step that splits the frame's regions when applying, by what it
    // knows of the frames before: each region's pixels, largest first, and
    // how many animals its area says it holds.
    std::vector<std::vector<cv::Point>> regions;
    std::vector<int> region_holds;
    // A step made of several steps (one per arena of the picture): the score
    // of each, in its order.
    std::vector<FrameScore> parts;
};

class FrameStep {
public:
    virtual ~FrameStep() = default;
    // Scores a prepared frame against its reference into `score` (whose
    // memory is reused) and leaves the difference picture in `difference`.
    // Reads and changes no state of the run, so frames can be scored apart
    // from the rules and out of order.
    virtual void score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& mask,
                       cv::Mat& difference, FrameScore& score) const = 0;
    // Applies the tracker's rules to frame `index` (0-based; called for every
    // frame, in order) and tells how many of its peaks, from the first, are
    // marked in the frame's picture.
    virtual size_t apply(int64_t index, const FrameScore& score) = 0;
    // Whether any frame ruled on so far gave a position.
    virtual bool found_any() const = 0;
    // The strongest difference of any frame ruled on so far, in grey levels.
    virtual double strongest() const = 0;
};

struct LoopResult {
    RunOutcome outcome = RunOutcome::finished;
    std::string error;  // failed only
    // Frames the video delivered before its end, those that decoded to
    // nothing and were passed over included (finished only).
    int64_t frames_read = 0;
    int64_t processed = 0;         // frames scored and ruled on, damaged ones included
    std::vector<int64_t> damaged;  // the damaged frames ruled on (0-based), ascending
    // Workers that decoded the video: 1 for the sequential form.
    int64_t workers = 1;
    // Why a run asked for several workers read the video sequentially.
    std::string why_sequential;
};

// Turns `frame` (BGR, BGRA or grey) grey into `grey` and box-blurs it into
// `prepared`; both keep their memory from call to call. Frames and
// references go through the same steps so that both are smoothed alike.
void prepare_frame(const cv::Mat& frame, int blur, cv::Mat& grey, cv::Mat& prepared);

// Why `reference` cannot be compared with frame `index` (0-based), prepared
// as `prepared`; empty when it can.
std::string reference_mismatch(const RunInput& input, int64_t index, const cv::Mat& prepared,
                               const cv::Mat& reference);

// Opens the video at input.video_path, builds its reference (the
// background, or the automatic background's model; run_reference.hpp) and
// tracks it with `track`; a video that cannot be opened or a reference that
// cannot be built fails the run, and `cancel` set while the reference is
// estimated cancels it.
struct RunReference;
using TrackWithBackground = std::function<RunResult(FrameSource& source, const VideoTiming& timing,
                                                    const RunReference& reference)>;
RunResult open_and_track(const RunInput& input, const BackgroundSource& background,
                         const std::atomic<bool>* cancel, const TrackWithBackground& track);

// The header values of a run: the input's calibration with the run's
// template, frame count and duration.
HeaderFields run_header(const RunInput& input, const VideoTiming& timing);

// Makes the data text of a finished run from its header.
using ComposeText = std::function<std::string(const HeaderFields& header)>;

// What a loop that ended says of its opened video, before any data file: the
// outcome, and for a finished loop its frames and damaged frames. A loop that
// decoded no frame fails; a video that ended before the frame count it
// promised gets a warning, and its header the count and duration of the
// frames read.
RunResult loop_result(const RunInput& input, const VideoTiming& timing, const LoopResult& loop);

// The result of a run whose video was opened: loop_result, and for a finished
// loop the data text is composed and written to the data file of input.video_path. A video
// that ended before the frame count it promised gets a warning, and its
// header the count and duration of the frames read. A loop that decoded no
// frame fails and writes nothing; one in which `found` is false (no frame
// gave a position) fails too, and its track, which holds no position, is
// written only where the video has no data file yet.
RunResult finish_run(const RunInput& input, const VideoTiming& timing, const LoopResult& loop,
                     bool found, const ComposeText& compose);

// Where anything moved in the video at `video_path`: the moved map of its
// clean background's samples (clean_background.hpp); nothing when they
// cannot be read.
std::optional<cv::Mat> motion_map(const std::string& video_path);

// Whether a run's strongest difference stands out of the noise by which a
// still video's pictures differ from its background (decoders differ by a
// few grey levels): then something the background lacks was there, however
// briefly, and the run's finds stand without sampling the video.
bool stands_out(double strongest);

// Whether anything moved inside input.mask in the video at
// input.video_path, for a run whose step is `step`. Positions a background
// run finds in a still video are the noise of its pictures against the
// background, never an animal's, so such a run counts as finding nothing,
// whichever background it used. True when the step's difference stands out,
// and when the video cannot be sampled: the run's own finds then stand.
bool anything_moved(const RunInput& input, const FrameStep& step);

// The result of a run that failed before or after opening its video.
RunResult failed_run(const RunInput& input, bool opened, const VideoTiming& timing,
                     std::string error);

// A run whose tracking threw: failed, with the exception's text.
RunResult thrown_run(const RunInput& input, const VideoTiming& timing);

}  // namespace velt
