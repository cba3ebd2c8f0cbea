#include "core/vid/frames.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <opencv2/core/utils/logger.hpp>
#include <system_error>

#include "core/common/diagnostics.hpp"

namespace velt {

namespace {

void report_device_closed(const std::string& path) { diagnostic_line("Device closed: " + path); }

// What `type` is, for a path that is no regular file.
std::string kind_of(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::directory:
            return "a folder";
        case file_type::fifo:
            return "a named pipe, not a file";
        case file_type::socket:
            return "a socket, not a file";
        case file_type::block:
        case file_type::character:
            return "a device, not a file";
        default:
            return "not a regular file";
    }
}

Error failed_opening(const std::string& path, const std::string& reason) {
    std::string message = opening_error(path, reason);
    diagnostic_line(message);
    return Error{message};
}

}  // namespace

std::string opening_error(const std::string& path, const std::string& reason) {
    std::string message = "Error opening file: " + path;
    if (!reason.empty()) message += " (" + reason + ")";
    return message;
}

Status check_video_file(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // status() follows links and only stats: a pipe without a writer would
    // block an open() until one comes, beyond the reach of Ctrl+C.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return Error{opening_error(path, "no such file")};
    if (error) return Error{opening_error(path, error.message())};
    if (status.type() != fs::file_type::regular)
        return Error{opening_error(path, kind_of(status.type()))};
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size == 0) return Error{opening_error(path, "an empty file")};
    return {};
}

void quiet_decoder_messages() {
    // OpenCV reads this when it first sets up FFmpeg and then passes it to
    // av_log_set_level; -8 is AV_LOG_QUIET. Without it FFmpeg's default
    // callback prints every complaint about damaged data to standard error.
    ::setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 1);
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
}

Status open_video(cv::VideoCapture& capture, const std::string& path) {
    if (auto usable = check_video_file(path); !usable) {
        diagnostic_line(usable.error());
        return usable;
    }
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
        if (::access(path.c_str(), R_OK) != 0)
            return failed_opening(
                path,
                "cannot be read: " + std::error_code(errno, std::generic_category()).message());
        return failed_opening(path, "not a video that can be decoded");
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
    if (auto opened = open_video(capture, path); !opened) return error_of(opened);
    return read_first_frame(capture, path);
}

Result<cv::Mat> get_numbered_frame(const std::string& path, int n) {
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, path); !opened) return error_of(opened);
    return read_frame_at(capture, n, path);
}

void SafeClose(cv::Mat& matrix) {
    if (!matrix.empty()) matrix.release();
}

void SafeClose(std::optional<cv::Mat>& matrix) {
    if (matrix) matrix.reset();
}

}  // namespace velt
