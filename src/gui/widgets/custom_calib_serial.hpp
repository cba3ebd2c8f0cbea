#pragma once
// Several polygons picked one after the other: zones in the order the
// animal should visit them. Vertices go into the polygon being drawn
// (`buffer`) as in CustomCalib; Append closes it, and each closed polygon
// shows its number. Ctrl+Z removes the last closed polygon.

#include <vector>

#include "core/widgets/picked_geometry.hpp"
#include "gui/widgets/picking_widget.hpp"

namespace velt::gui {

class CustomCalibSerial : public PickingWidget {
    Q_OBJECT
public:
    using PickingWidget::PickingWidget;

    // The closed polygons in the order they were closed.
    const std::vector<Polygon>& points() const { return geometry_.points; }
    const Polygon& buffer() const { return geometry_.buffer; }
    int x() const { return x_; }
    int y() const { return y_; }

    // Closes the polygon being drawn; an empty one is no zone. No redraw.
    void Append() { geometry_.Append(); }

    // Removes the last closed polygon and redraws; nothing happens without one.
    void undo();

    void Draw() override;

protected:
    void dragged(cv::Point pixel) override;
    void released(cv::Point pixel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PolygonSeries geometry_;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace velt::gui
