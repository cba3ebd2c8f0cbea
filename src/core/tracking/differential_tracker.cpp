// The differential tracker: every frame against the frame `buffer` - 1
// frames earlier (the first frame while fewer have been read).

#include <deque>
#include <opencv2/videoio.hpp>

#include "core/tracking/tracker_loop.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/frames.hpp"

namespace velt {

namespace {

// The last `size` prepared frames, the current one included, oldest first.
// The memory of the frame that drops out takes the next one, so a full ring
// copies one frame per frame and allocates nothing.
class RingReference : public FrameReference {
public:
    explicit RingReference(int64_t size) : size_(static_cast<size_t>(size)) {}

    const cv::Mat& reference_for(const cv::Mat& prepared) override {
        cv::Mat slot;
        if (frames_.size() >= size_) {
            slot = std::move(frames_.front());
            frames_.pop_front();
        }
        prepared.copyTo(slot);
        frames_.push_back(std::move(slot));
        return frames_.front();
    }

private:
    size_t size_ = 1;
    std::deque<cv::Mat> frames_;
};

void say(const RunCallbacks& callbacks, const std::string& line) {
    if (callbacks.diagnostic) callbacks.diagnostic(line);
}

}  // namespace

RunResult track_differential(FrameSource& source, const VideoTiming& timing, const RunInput& input,
                             const RunCallbacks& callbacks) {
    if (auto checked = check_run_input(input, true); !checked) {
        return failed_run(input, true, timing, checked.error());
    }
    try {
        LoopResult loop = [&] {
            RingReference reference(input.params.buffer);
            return track_frames(source, timing, reference, EmptyFrame::skipped, input, callbacks);
        }();
        const bool finished = loop.outcome == RunOutcome::finished;
        if (finished) say(callbacks, "Device closed: " + input.video_path);
        RunResult result = finish_run(input, timing, std::move(loop));
        if (finished) say(callbacks, "Done!");
        return result;
    } catch (const cv::Exception& e) {
        return failed_run(input, true, timing,
                          "Tracking " + input.video_path + " failed: " + e.err);
    } catch (const std::exception& e) {
        return failed_run(input, true, timing,
                          "Tracking " + input.video_path + " failed: " + e.what());
    }
}

RunResult process_diff(const RunInput& input, const RunCallbacks& callbacks) {
    if (auto checked = check_run_input(input, true); !checked) {
        return failed_run(input, false, {}, checked.error());
    }
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, input.video_path); !opened) {
        return failed_run(input, false, {}, opened.error());
    }
    CaptureSource source(capture);
    return track_differential(source, video_timing(capture), input, callbacks);
}

}  // namespace velt
