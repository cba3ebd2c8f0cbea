#pragma once
// The part that the polygon widgets share: a vertex is added where a press
// inside the widget is released; while the button is held, the polygon
// follows the pointer with one more vertex under it. Ctrl+Z undoes.

#include <QKeyEvent>

#include "core/geometry/picked_geometry.hpp"
#include "gui/widgets/picking_widget.hpp"

namespace velt::gui {

class VertexPicker : public PickingWidget {
    Q_OBJECT
public:
    using PickingWidget::PickingWidget;

    // The last mapped pointer position.
    int x() const { return x_; }
    int y() const { return y_; }

    // Removes the last vertex or polygon and redraws; nothing without one.
    virtual void undo() = 0;

protected:
    // The polygon that takes the vertices.
    virtual Polygon& open_polygon() = 0;

    void dragged(cv::Point pixel) override;
    void released(cv::Point pixel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int x_ = 0;
    int y_ = 0;
};

// Ctrl+Z, and nothing else: the undo key of the picking widgets.
bool is_undo_key(const QKeyEvent* event);

}  // namespace velt::gui
