#pragma once
// The differential tracker's reference: for the i-th frame (0-based) the
// prepared frame max(0, i - (buffer - 1)), that is the frame buffer - 1
// frames earlier, or the first frame while fewer have been read.
//
// Only frames that can still be a reference are kept. With the frame count
// the video promises, a frame too close to the end to be the reference of a
// later frame is not kept at all, so a buffer larger than the video keeps
// the first frame alone instead of every frame.

#include <cstdint>
#include <deque>
#include <opencv2/core.hpp>

#include "core/common/result.hpp"
#include "core/tracking/tracker_loop.hpp"

namespace velt {

class ReferenceRing : public FrameReference {
public:
    // `buffer` at least 1; `promised_frames` the video's frame count, 0 when
    // unknown (an absurdly large count counts as unknown).
    ReferenceRing(int64_t buffer, int64_t promised_frames);

    // Fails when the video goes on so far past its promised frame count that
    // the reference was not kept.
    Result<const cv::Mat*> reference_for(const cv::Mat& prepared) override;
    // A stretch needs the buffer - 1 frames before it.
    std::unique_ptr<FrameReference> for_stretch(int64_t frames) const override {
        return std::make_unique<ReferenceRing>(lag_ + 1, frames);
    }
    int64_t lead() const override { return lag_; }

    // The prepared frames kept now.
    size_t held() const { return kept_.size(); }

    // Frames beyond the promised count that still find their reference:
    // counts that FFmpeg estimates from a container's duration are a few
    // frames off.
    static int64_t slack(int64_t promised_frames) { return promised_frames / 16 + 16; }

private:
    struct Kept {
        int64_t index = 0;
        cv::Mat frame;
    };

    int64_t lag_ = 0;          // buffer - 1
    int64_t promised_ = 0;     // the video's frame count, 0 when unknown
    int64_t last_needed_ = 0;  // the last frame index that may still come
    int64_t next_ = 0;         // index of the next frame
    std::deque<Kept> kept_;    // ascending indices
    cv::Mat spare_;            // memory of a dropped frame, for the next one
};

}  // namespace velt
