#include "core/vid/frames.hpp"

#include "core/common/diagnostics.hpp"

namespace velt {

namespace {

void report_device_closed(const std::string& path) { diagnostic_line("Device closed: " + path); }

}  // namespace

std::string opening_error(const std::string& path) { return "Error opening file: " + path; }

Status open_video(cv::VideoCapture& capture, const std::string& path) {
    bool opened = false;
    // FFmpeg reads every common video file and seeks exactly in the lossless
    // ones; it is named rather than left to the default search, which also
    // tries camera and pipeline back ends on every file it cannot open.
    try {
        opened = capture.open(path, cv::CAP_FFMPEG) && capture.isOpened();
    } catch (const cv::Exception&) {
        // Some back ends throw on names they cannot parse; that is still a
        // file that cannot be opened.
    }
    if (!opened) {
        std::string message = opening_error(path);
        diagnostic_line(message);
        return Error{message};
    }
    return {};
}

cv::Mat read_first_frame(cv::VideoCapture& capture, const std::string& path) {
    cv::Mat frame;
    // grab() failing means the stream has ended or broken; a grabbed frame that
    // decodes to nothing is skipped.
    while (frame.empty()) {
        if (!capture.grab()) {
            report_device_closed(path);
            return {};
        }
        capture.retrieve(frame);
    }
    return frame;
}

cv::Mat read_frame_at(cv::VideoCapture& capture, int n, const std::string& path) {
    cv::Mat frame;
    // Every attempt seeks to `n` itself, so a retry never drifts past it.
    for (int attempt = 0; attempt < frame_read_attempts; ++attempt) {
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(n));
        if (!capture.grab()) break;
        capture.retrieve(frame);
        if (!frame.empty()) return frame;
    }
    report_device_closed(path);
    return {};
}

Result<cv::Mat> get_first_frame(const std::string& path) {
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, path); !opened) return Error{opened.error()};
    return read_first_frame(capture, path);
}

Result<cv::Mat> get_numbered_frame(const std::string& path, int n) {
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, path); !opened) return Error{opened.error()};
    return read_frame_at(capture, n, path);
}

void SafeClose(cv::Mat& matrix) {
    if (!matrix.empty()) matrix.release();
}

void SafeClose(std::optional<cv::Mat>& matrix) {
    if (matrix) matrix.reset();
}

}  // namespace velt
