// The absolute tracker: every frame against the video's background.

#include <opencv2/videoio.hpp>

#include "core/tracking/tracker_loop.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/frames.hpp"

namespace velt {

namespace {

// The background, blurred once like every frame.
class BackgroundReference : public FrameReference {
public:
    BackgroundReference(const cv::Mat& background, int blur) {
        cv::Mat grey;
        prepare_frame(background, blur, grey, reference_);
    }
    Result<const cv::Mat*> reference_for(const cv::Mat&) override { return &reference_; }

private:
    cv::Mat reference_;
};

}  // namespace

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
        return finish_run(
            input, timing,
            track_frames(source, timing, reference, EmptyFrame::ends_video, input, callbacks));
    } catch (const cv::Exception& e) {
        return failed_run(input, true, timing,
                          "Tracking " + input.video_path + " failed: " + e.err);
    } catch (const std::exception& e) {
        return failed_run(input, true, timing,
                          "Tracking " + input.video_path + " failed: " + e.what());
    }
}

RunResult process2(const RunInput& input, const BackgroundSource& background,
                   const RunCallbacks& callbacks) {
    if (auto checked = check_run_input(input, false); !checked) {
        return failed_run(input, false, {}, checked.error());
    }
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, input.video_path); !opened) {
        return failed_run(input, false, {}, opened.error());
    }
    const VideoTiming timing = video_timing(capture);
    Result<cv::Mat> reference =
        background ? background() : Result<cv::Mat>(Error{"No background was given."});
    if (!reference) {
        return failed_run(
            input, true, timing,
            "The background of " + input.video_path + " cannot be built: " + reference.error());
    }
    CaptureSource source(capture);
    return track_absolute(source, timing, *reference, input, callbacks);
}

}  // namespace velt
