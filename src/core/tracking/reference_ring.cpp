#include "core/tracking/reference_ring.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace velt {

namespace {

// No video has this many frames; a damaged header may claim any number, and
// the slack must not overflow past it.
constexpr int64_t believable_frames = int64_t{1} << 40;

}  // namespace

ReferenceRing::ReferenceRing(int64_t buffer, int64_t promised_frames)
    : lag_(std::max<int64_t>(buffer, 1) - 1),
      promised_(promised_frames),
      last_needed_(promised_frames > 0 && promised_frames < believable_frames
                       ? promised_frames - 1 + slack(promised_frames)
                       : std::numeric_limits<int64_t>::max()) {}

Result<const cv::Mat*> ReferenceRing::reference_for(const cv::Mat& prepared) {
    const int64_t index = next_++;
    if (lag_ == 0) return &prepared;

    const int64_t wanted = std::max<int64_t>(0, index - lag_);
    while (!kept_.empty() && kept_.front().index < wanted) {
        spare_ = std::move(kept_.front().frame);
        kept_.pop_front();
    }
    // Frame 0 is the reference of every frame before frame `lag_`; any other
    // frame only of the frame `lag_` later, which may never come.
    const bool needed_later = index <= last_needed_ - lag_;
    if (index == 0 || needed_later) {
        prepared.copyTo(spare_);
        kept_.push_back({index, std::move(spare_)});
    }
    if (kept_.empty() || kept_.front().index != wanted) {
        return Error{"the video has more frames than the " + std::to_string(promised_) +
                     " it promises, and frame " + std::to_string(wanted + 1) +
                     ", the reference of frame " + std::to_string(index + 1) + ", was not kept"};
    }
    return &kept_.front().frame;
}

}  // namespace velt
