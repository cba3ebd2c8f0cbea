#pragma once
// The single-animal trackers' step: the strongest difference of a frame is
// the animal. With M the largest score so far (this frame's included), a
// frame is valid when its score exceeds fraction * M; an invalid frame
// repeats the last valid position ((0, 0) before the first) with Delta 0.

#include <array>
#include <cstdint>

#include "core/track/coordinate.hpp"
#include "core/tracking/tracker_loop.hpp"

namespace velt {

// Which frames count as found.
enum class FoundRule {
    // The score exceeds fraction * the largest score so far.
    largest_so_far,
    // For a reference that leaves 0 wherever a frame does not stand out of its
    // own noise (auto_reference.hpp): the score is above 0 and at least a
    // share of the typical (median) score of the frames found so far, so
    // that a glint or a bright caustic, far fainter than the animal, is no
    // find while the animal hides. A hand or another large thing early in
    // the video does not raise the bar as a largest score would.
    typical,
};

class SingleAnimalStep : public FrameStep {
public:
    // `timing` gives the frames' times, and the track's memory is reserved
    // for the frame count when it is believable.
    // With FoundRule::typical, `first_typical` stands for the typical score
    // until a few frames are found (0: any score above 0).
    SingleAnimalStep(double fraction, const VideoTiming& timing,
                     FoundRule rule = FoundRule::largest_so_far, double first_typical = 0.0);

    void score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& mask,
               cv::Mat& difference, FrameScore& score) const override;
    // One coordinate per frame; marks the position of a valid frame.
    size_t apply(int64_t index, const FrameScore& score) override;
    bool found_any() const override { return found_any_; }
    double strongest() const override { return top_; }

    Track& track() { return track_; }

private:
    bool found(const FrameScore& score) const;

    double fraction_ = 0.0;
    FoundRule rule_ = FoundRule::largest_so_far;
    double first_typical_ = 0.0;
    // FoundRule::typical: how many frames were found with each whole score.
    std::array<int64_t, 256> found_scores_{};
    int64_t found_frames_ = 0;
    VideoTiming timing_;
    Track track_;
    int64_t px_ = 0;
    int64_t py_ = 0;
    double top_ = 0.0;  // the largest score so far
    bool found_any_ = false;
};

}  // namespace velt
