#pragma once
// The single-animal trackers' step: the strongest difference of a frame is
// the animal. With M the largest score so far (this frame's included), a
// frame is valid when its score exceeds fraction * M; an invalid frame
// repeats the last valid position ((0, 0) before the first) with Delta 0.

#include <cstdint>

#include "core/track/coordinate.hpp"
#include "core/tracking/tracker_loop.hpp"

namespace velt {

class SingleAnimalStep : public FrameStep {
public:
    // `timing` gives the frames' times, and the track's memory is reserved
    // for the frame count when it is believable.
    SingleAnimalStep(double fraction, const VideoTiming& timing);

    void score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& mask,
               cv::Mat& difference, FrameScore& score) const override;
    // One coordinate per frame; marks the position of a valid frame.
    size_t apply(int64_t index, const FrameScore& score) override;
    bool found_any() const override { return found_any_; }
    double strongest() const override { return top_; }

    Track& track() { return track_; }

private:
    double fraction_ = 0.0;
    VideoTiming timing_;
    Track track_;
    int64_t px_ = 0;
    int64_t py_ = 0;
    double top_ = 0.0;  // the largest score so far
    bool found_any_ = false;
};

}  // namespace velt
