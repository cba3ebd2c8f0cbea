/*
 * Asks OpenCV for a video's frame count and turns the answer, a double, into an int that callers
 * can use.
 */
#include "core/vid/video_info.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/videoio.hpp>

#include "core/vid/frames.hpp"

namespace velt {

Result<int> announced_frame_count(const std::string& path) {
    cv::VideoCapture capture;
    if (Status opened = open_video(capture, path); !opened) return error_of(opened);
    const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
    // NaN, infinity and counts below 1 all become 0.
    if (!std::isfinite(count) || count < 1) return 0;
    return static_cast<int>(std::min(count, double(std::numeric_limits<int>::max())));
}

}  // namespace velt
