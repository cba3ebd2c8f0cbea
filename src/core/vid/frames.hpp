#pragma once
// Single frames of a video file. Each call opens its own capture and releases
// it before returning, so calls from different threads share nothing.

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>

#include "core/common/result.hpp"

namespace velt {

// "Error opening file: <path>", the failure of every operation that cannot
// open a video, followed by " (<reason>)" when a reason is given.
std::string opening_error(const std::string& path, const std::string& reason = {});

// Whether `path` names something a video can be read from, judged by its
// metadata alone (nothing is opened): it must exist, be a regular file (or a
// link to one) and not be empty. The failure is the opening error with the
// reason, e.g. "Error opening file: clip.avi (no such file)". A named pipe
// or a device is refused here because opening it could wait forever.
Status check_video_file(const std::string& path);

// Opens `path` with OpenCV's FFmpeg back end after check_video_file. A file
// that passes the check but cannot be opened fails with the reason "cannot be
// read: ..." or "not a video that can be decoded". On failure the error text
// is also written to standard output as a line of its own.
Status open_video(cv::VideoCapture& capture, const std::string& path);

// Keeps the decoder's own log lines (FFmpeg's complaints about damaged data,
// OpenCV's warnings) off standard error and standard output for the rest of
// the process. Takes full effect only when called before the first video is
// opened: OpenCV sets up FFmpeg's logging once, on the first opening.
void quiet_decoder_messages();

// The first frame of the video at `path` that holds pixels, as the back end
// delivers it (BGR for colour videos). Empty when the video ends or breaks
// before any such frame; fails only when the video cannot be opened.
Result<cv::Mat> get_first_frame(const std::string& path);

// Frame `n` (0-based) of the video at `path`. Empty when frame `n` cannot be
// read (past the end, undecodable); fails only when the video cannot be opened.
Result<cv::Mat> get_numbered_frame(const std::string& path, int n);

// The reading steps of the two operations above on a capture that is already
// open; `path` only names the video in the diagnostic line.
cv::Mat read_first_frame(cv::VideoCapture& capture, const std::string& path);
cv::Mat read_frame_at(cv::VideoCapture& capture, int n, const std::string& path);

// How often a frame that decodes to nothing is sought and read again before it
// counts as unreadable; a frame that never decodes must not hang the caller.
inline constexpr int frame_read_attempts = 4;

// Releases a matrix that an earlier step may not have produced; an absent or
// empty one is left alone.
void SafeClose(cv::Mat& matrix);
void SafeClose(std::optional<cv::Mat>& matrix);

}  // namespace velt
