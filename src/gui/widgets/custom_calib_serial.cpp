#include "gui/widgets/custom_calib_serial.hpp"

#include <QKeyEvent>

#include "gui/widgets/custom_calib.hpp"

namespace velt::gui {

void CustomCalibSerial::undo() {
    if (geometry_.undo()) Draw();
}

void CustomCalibSerial::Draw() { show_drawing(draw_polygon_series(base_matrix(), geometry_)); }

void CustomCalibSerial::dragged(cv::Point pixel) {
    x_ = pixel.x;
    y_ = pixel.y;
    geometry_.buffer.push_back(pixel);
    Draw();
    geometry_.buffer.pop_back();
}

void CustomCalibSerial::released(cv::Point pixel) {
    x_ = pixel.x;
    y_ = pixel.y;
    geometry_.buffer.push_back(pixel);
    Draw();
}

void CustomCalibSerial::keyPressEvent(QKeyEvent* event) {
    if (!is_undo_key(event)) {
        PickingWidget::keyPressEvent(event);
        return;
    }
    undo();
    event->accept();
}

}  // namespace velt::gui
