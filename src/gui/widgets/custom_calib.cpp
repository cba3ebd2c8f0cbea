#include "gui/widgets/custom_calib.hpp"

#include <QKeyEvent>

namespace velt::gui {

bool is_undo_key(const QKeyEvent* event) {
    return event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier;
}

void CustomCalib::undo() {
    if (geometry_.undo()) Draw();
}

void CustomCalib::Draw() {
    const cv::Mat picture = draw_picked_polygon(base_matrix(), geometry_.points);
    if (!picture.empty()) show_drawing(picture);
}

void CustomCalib::dragged(cv::Point pixel) {
    x_ = pixel.x;
    y_ = pixel.y;
    // The rubber-band vertex is shown, never kept.
    geometry_.points.push_back(pixel);
    Draw();
    geometry_.points.pop_back();
}

void CustomCalib::released(cv::Point pixel) {
    x_ = pixel.x;
    y_ = pixel.y;
    geometry_.points.push_back(pixel);
    Draw();
}

void CustomCalib::keyPressEvent(QKeyEvent* event) {
    if (!is_undo_key(event)) {
        PickingWidget::keyPressEvent(event);
        return;
    }
    undo();
    event->accept();
}

void CustomCalib::focusInEvent(QFocusEvent* event) {
    PickingWidget::focusInEvent(event);
    update();
}

void CustomCalib::focusOutEvent(QFocusEvent* event) {
    PickingWidget::focusOutEvent(event);
    update();
}

}  // namespace velt::gui
