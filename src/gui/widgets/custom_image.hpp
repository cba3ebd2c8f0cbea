#pragma once
// One line segment picked by dragging: every press starts a new segment at
// the pressed pixel, and its end follows the pointer until the release.

#include "core/geometry/picked_geometry.hpp"
#include "gui/widgets/picking_widget.hpp"

namespace velt::gui {

class CustomImage : public PickingWidget {
    Q_OBJECT
public:
    using PickingWidget::PickingWidget;

    const PickedSegment& segment() const { return segment_; }

    // Shows the segment over `base` (a dot before any drag).
    void Draw() override;

protected:
    void pressed(cv::Point pixel, Qt::MouseButton button) override;
    void dragged(cv::Point pixel) override;
    void released(cv::Point pixel) override;

private:
    PickedSegment segment_;
};

}  // namespace velt::gui
