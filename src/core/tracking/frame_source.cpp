#include "core/tracking/frame_source.hpp"

namespace velt {

ReadStatus CaptureSource::read(cv::Mat& frame) {
    // grab() tells a finished or broken stream from a frame that was grabbed
    // but decoded to nothing, which read() would report alike.
    if (!capture_.grab()) return ReadStatus::end;
    if (!capture_.retrieve(frame) || frame.empty()) return ReadStatus::empty;
    return ReadStatus::frame;
}

}  // namespace velt
