/*
 * Cuts each prepared frame into arena rectangles and runs a separate step on each. score() changes
 * no tracking state: it leaves arena k's findings in score.parts[k], and apply() later hands that
 * part to step k, which updates its track. Places and steps are parallel vectors, so one index
 * means the same arena in both.
 */
#include "core/tracking/arena_step.hpp"

#include <algorithm>
#include <stdexcept>

namespace velt {

ArenaSteps::ArenaSteps(std::vector<ArenaPlace> places,
                       std::vector<std::unique_ptr<FrameStep>> steps)
    : places_(std::move(places)), steps_(std::move(steps)) {
    // The members are compared because the parameters were already moved from.
    if (places_.size() != steps_.size())
        throw std::invalid_argument("every arena needs a step of its own");
}

void ArenaSteps::score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& /*mask*/,
                       cv::Mat& difference, FrameScore& score) const {
    // Cleared once, so that the parts no arena covers stay black.
    if (difference.size() != prepared.size() || difference.type() != CV_8UC1) {
        // create() leaves new pixels uninitialised, hence the zeroing.
        difference.create(prepared.size(), CV_8UC1);
        difference.setTo(0);
    }
    score.peaks.clear();
    score.top = 0.0;
    score.damaged = false;
    score.parts.resize(places_.size());
    for (size_t k = 0; k < places_.size(); ++k) {
        const ArenaPlace& place = places_[k];
        // A view of the whole difference: the arena's step writes in place.
        cv::Mat part = difference(place.box);
        // With a box at (100, 40), picture pixel (120, 50) is (20, 10) to this step.
        steps_[k]->score(prepared(place.box), reference(place.box), place.mask, part,
                         score.parts[k]);
    }
}

size_t ArenaSteps::apply(int64_t index, const FrameScore& score) {
    // When the parts cannot be matched to the steps, each step gets the whole score and so sees
    // its damaged flag.
    const bool whole = !score.damaged && score.parts.size() == steps_.size();
    for (size_t k = 0; k < steps_.size(); ++k)
        steps_[k]->apply(index, whole ? score.parts[k] : score);
    return 0;
}

double ArenaSteps::strongest() const {
    double top = 0.0;
    for (const std::unique_ptr<FrameStep>& s : steps_) top = std::max(top, s->strongest());
    return top;
}

bool ArenaSteps::found_any() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const std::unique_ptr<FrameStep>& s) { return s->found_any(); });
}

}  // namespace velt
