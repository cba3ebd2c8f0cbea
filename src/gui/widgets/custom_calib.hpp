#pragma once
// One polygon picked corner by corner: a zone, the arena mask. A vertex is
// added where a press inside the widget is released; while the button is
// held, the polygon follows the pointer with one more vertex under it.
// Ctrl+Z removes the last vertex.

#include "core/widgets/picked_geometry.hpp"
#include "gui/widgets/picking_widget.hpp"

namespace velt::gui {

class CustomCalib : public PickingWidget {
    Q_OBJECT
public:
    using PickingWidget::PickingWidget;

    const Polygon& points() const { return geometry_.points; }
    // The last mapped pointer position.
    int x() const { return x_; }
    int y() const { return y_; }

    // Removes the last vertex and redraws; nothing happens without one.
    void undo();

    // Shows the polygon over `base`; below two vertices the picture shown
    // stays as it is.
    void Draw() override;

protected:
    void dragged(cv::Point pixel) override;
    void released(cv::Point pixel) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    PickedPolygon geometry_;
    int x_ = 0;
    int y_ = 0;
};

// Ctrl+Z, and nothing else: the undo key of the picking widgets.
bool is_undo_key(const QKeyEvent* event);

}  // namespace velt::gui
