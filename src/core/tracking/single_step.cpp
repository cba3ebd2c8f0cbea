/*
 * Decides for each frame whether the single animal was found and where. `score` only fills the
 * frame's score and touches no member, while `apply` updates the running values, asks `found` and
 * adds one line to the track. Each ruling rests on the frames ruled on before it, so `apply` has
 * to be called in frame order.
 */
#include "core/tracking/single_step.hpp"

#include <algorithm>
#include <cmath>

#include "core/track/format_time.hpp"
#include "core/track/step_length.hpp"
#include "core/tracking/scoring.hpp"

namespace velt {

namespace {

// A frame count beyond this is not trusted for reserving memory up front.
constexpr int64_t max_reserved_lines = int64_t{1} << 20;
// FoundRule::typical: the share of the typical score a find must reach, and
// how many finds make the typical score known.
constexpr double typical_share = 0.25;
constexpr int64_t typical_after = 5;

}  // namespace

SingleAnimalStep::SingleAnimalStep(double fraction, const VideoTiming& timing, FoundRule rule,
                                   double first_typical)
    : fraction_(fraction), rule_(rule), first_typical_(first_typical), timing_(timing) {
    // A negative frame count reserves nothing and a huge one stops at the cap; the track can still
    // grow past what was reserved.
    track_.reserve(
        static_cast<size_t>(std::clamp<int64_t>(timing.frame_count, 0, max_reserved_lines)));
}

void SingleAnimalStep::score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& mask,
                             cv::Mat& difference, FrameScore& score) const {
    const ScorePoint point = algo5(prepared, reference, mask, difference);
    score.peaks.assign(1, cv::Point(point.x, point.y));
    score.top = point.score;
}

// A damaged frame arrives without peaks and is never found. Under `largest_so_far` the comparison
// is strict: with a fraction of 0.25 and a largest score of 80, a score of 20 fails and 21 passes.
bool SingleAnimalStep::found(const FrameScore& score) const {
    if (score.peaks.empty()) return false;
    if (rule_ == FoundRule::largest_so_far) return score.top > fraction_ * top_;
    if (score.top <= 0.0) return false;
    if (found_frames_ < typical_after) return score.top >= typical_share * first_typical_;
    int64_t below = 0;
    int typical = 0;
    // Walks up the histogram to the median. Finds of 10, 20, 30, 40 and 50 stop it at 30, where
    // twice the running count, 6, first exceeds 5; a new score then needs at least 7.5.
    while (typical < 255 &&
           2 * (below + found_scores_[static_cast<size_t>(typical)]) <= found_frames_) {
        below += found_scores_[static_cast<size_t>(typical)];
        ++typical;
    }
    return score.top >= typical_share * typical;
}

size_t SingleAnimalStep::apply(int64_t index, const FrameScore& score) {
    // Raised before `found` is asked, so that the largest score includes this frame's. The
    // histogram below is filled only afterwards, so a frame is not measured against its own score.
    top_ = std::max(top_, score.top);
    const bool valid = found(score);
    if (valid && rule_ == FoundRule::typical) {
        ++found_scores_[static_cast<size_t>(std::clamp(score.top, 0.0, 255.0))];
        ++found_frames_;
    }

    Coordinate c;
    c.Frame_N = index + 1;
    c.Frame_Time = format_time(index, timing_.frame_count, timing_.duration);
    if (valid) {
        const cv::Point point = score.peaks.front();
        c.X = point.x;
        c.Y = point.y;
        c.Is_Valid = true;
        Coordinate previous;
        previous.X = px_;
        previous.Y = py_;
        // The step is measured from the last found position, across any frames in between where
        // nothing was found.
        c.Delta = step_length(previous, c);
        found_any_ = true;
        px_ = c.X;
        py_ = c.Y;
    } else {
        c.X = px_;
        c.Y = py_;
    }
    track_.push_back(std::move(c));
    return valid ? 1 : 0;
}

}  // namespace velt
