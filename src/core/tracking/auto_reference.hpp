#pragma once
// The reference of a run on the automatic background (auto_background.hpp).
// Each frame's light is measured against the floor and put on the floor's
// range, which is widened by the frame's own noise: where the frame lies
// inside that range the reference is the frame itself, elsewhere the edge of
// the range it left. The difference with the reference is thus how far each
// pixel stands out of what the floor shows under this frame's light, on the
// animals' side only when their side is known, and 0 where nothing stands
// out: a frame is found exactly when something does.

#include <deque>
#include <memory>

#include "core/tracking/tracker_loop.hpp"
#include "core/vid/auto_background.hpp"
#include "core/vid/frame_light.hpp"

namespace velt {

class AutoReference : public FrameReference {
public:
    explicit AutoReference(std::shared_ptr<const AutoBackground> model);

    Result<const cv::Mat*> reference_for(const cv::Mat& prepared) override;
    // A frame's reference depends on the frame and on what reached in over
    // the picture's edge in the few frames before it, which a stretch reads
    // first.
    std::unique_ptr<FrameReference> for_stretch(int64_t) const override {
        return std::make_unique<AutoReference>(model_);
    }
    int64_t lead() const override;

private:
    bool darker_side() const;
    bool lighter_side() const;
    // How far each sparse pixel of the frame stands out of the floor's
    // range, into sparse_excess_.
    void measure_excess(const cv::Mat& small, const FrameLight& light);
    // The regions that stand out over more than an animal's area from the
    // picture's edge, and what is left of them at the edge in the next few
    // frames, into entering_small_.
    void find_entering();
    // How far the frame's pixels stand out at most, leaving out the
    // strongest few and the entering regions: the frame's own noise.
    double noise_level() const;
    // Whether the entering regions are to be left out, because something
    // else stands out by `margin`; they are then in entering_.
    bool leave_out_entering(double margin);

    std::shared_ptr<const AutoBackground> model_;
    LightCells cells_;
    cv::Mat floor_small_;
    cv::Mat low_small_;
    cv::Mat high_small_;
    cv::Mat steady_small_;  // 255 where the floor is steady enough to measure light by
    cv::Mat small_;
    cv::Mat edge_small_;
    cv::Mat out_small_;
    cv::Mat sparse_excess_;
    cv::Mat entering_small_;
    std::deque<cv::Mat> recent_large_;  // the last frames' large regions at the edge (or empty)
    cv::Mat entering_;
    cv::Mat erosion_;
    cv::Mat edge_;
    cv::Mat excess_;
    cv::Mat reference_;
};

}  // namespace velt
