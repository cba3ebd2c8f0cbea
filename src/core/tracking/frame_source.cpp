#include "core/tracking/frame_source.hpp"

#include <cmath>

#include "core/common/number_text.hpp"

namespace velt {

CaptureSource::CaptureSource(cv::VideoCapture& capture, int64_t first_index)
    : capture_(capture), next_index_(first_index) {
    frame_count_ = std::max<int64_t>(0, truncate_to_int64(capture.get(cv::CAP_PROP_FRAME_COUNT)));
    const double fps = capture.get(cv::CAP_PROP_FPS);
    if (std::isfinite(fps) && fps > 0.0) fps_ = fps;
}

int64_t CaptureSource::stamped_index() const {
    if (fps_ <= 0.0) return -1;
    const double ms = capture_.get(cv::CAP_PROP_POS_MSEC);
    if (!std::isfinite(ms) || ms < 0.0) return -1;
    return std::llround(ms * fps_ / 1000.0);
}

ReadStatus CaptureSource::read(cv::Mat& frame) {
    if (!grabbed_) {
        // grab() tells a frame whose data cannot be had from one that was
        // grabbed but decoded to nothing, which read() would report alike.
        int64_t failures = 0;
        while (!capture_.grab()) {
            ++failures;
            const bool promised_all = frame_count_ > 0 && next_index_ + failures >= frame_count_;
            if (promised_all || failures >= max_damaged_in_a_row) return ReadStatus::end;
        }
        grabbed_ = true;
        pending_damaged_ = failures;
        const int64_t stamped = stamped_index();
        if (failures > 0 && stamped >= 0) {
            // Frames the decoder lost without a failure of their own.
            const int64_t lost = stamped + stamp_shift_ - (next_index_ + failures);
            if (lost > 0 && failures + lost <= max_damaged_in_a_row) pending_damaged_ += lost;
        }
        if (stamped >= 0) stamp_shift_ = next_index_ + pending_damaged_ - stamped;
    }
    ++next_index_;
    if (pending_damaged_ > 0) {
        --pending_damaged_;
        return ReadStatus::damaged;
    }
    grabbed_ = false;
    if (!capture_.retrieve(frame) || frame.empty()) return ReadStatus::empty;
    return ReadStatus::frame;
}

}  // namespace velt
