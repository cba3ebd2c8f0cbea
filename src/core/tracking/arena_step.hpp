#pragma once
// Several arenas of one picture tracked from one decode: each prepared frame
// is scored inside each arena's rectangle only, against the same rectangle
// of the reference and through the arena's own mask, by a step of its own,
// which keeps its own running maximum and its own track. The frame is
// decoded, turned grey and blurred once for all of them, which is what a run
// costs; the arenas' scoring reads only their own pixels.
//
// Each arena's step sees the arena as a picture of its own, its top-left
// corner at (0, 0): its positions are in arena pixels, and a frame where
// nothing was found yet stands at the arena's corner. The tracks are moved
// into the whole picture's pixels when they are written (arena_run.hpp).

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/tracking/tracker_loop.hpp"

namespace velt {

// Where an arena lies in the picture.
struct ArenaPlace {
    std::string name;
    cv::Rect box;  // the smallest rectangle holding the arena, inside the picture
    cv::Mat mask;  // CV_8UC1 of box's size: 1 in the arena, 0 elsewhere
};

class ArenaSteps : public FrameStep {
public:
    // One step per place, in the same order; each scores as if its arena's
    // rectangle were the whole picture.
    ArenaSteps(std::vector<ArenaPlace> places, std::vector<std::unique_ptr<FrameStep>> steps);

    // Scores every arena into score.parts; `difference` becomes the whole
    // picture's difference, each arena's rectangle holding its own. The
    // run's mask is not read: the arenas' masks already hold it.
    void score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& mask,
               cv::Mat& difference, FrameScore& score) const override;
    // Hands each arena its part (a damaged frame to all). Marks nothing: the
    // peaks of the parts are in their arenas' pixels.
    size_t apply(int64_t index, const FrameScore& score) override;
    // Whether any arena's step found a position.
    bool found_any() const override;
    // The strongest difference of any arena.
    double strongest() const override;

    size_t size() const { return places_.size(); }
    const ArenaPlace& place(size_t k) const { return places_[k]; }
    FrameStep& step(size_t k) { return *steps_[k]; }

private:
    std::vector<ArenaPlace> places_;
    std::vector<std::unique_ptr<FrameStep>> steps_;
};

}  // namespace velt
