/*
 * Adds a vertex to the subclass's open polygon on release, previews one during a drag, and passes
 * the undo key to the subclass.
 */
#include "gui/widgets/vertex_picker.hpp"

namespace velt::gui {

bool is_undo_key(const QKeyEvent* event) {
    return event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier;
}

void VertexPicker::dragged(cv::Point pixel) {
    x_ = pixel.x;
    y_ = pixel.y;
    // The rubber-band vertex is shown, never kept.
    open_polygon().push_back(pixel);
    Draw();
    open_polygon().pop_back();
}

void VertexPicker::released(cv::Point pixel) {
    x_ = pixel.x;
    y_ = pixel.y;
    open_polygon().push_back(pixel);
    Draw();
}

void VertexPicker::keyPressEvent(QKeyEvent* event) {
    if (!is_undo_key(event)) {
        // Other keys go to the base class, which by default leaves them to the parent widget.
        PickingWidget::keyPressEvent(event);
        return;
    }
    undo();
    event->accept();
}

}  // namespace velt::gui
