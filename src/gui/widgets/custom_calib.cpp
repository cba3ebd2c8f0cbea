/*
 * Keeps one polygon and redraws it over the unmarked base after an undo that removed something; a
 * change of focus also asks for a repaint.
 */
#include "gui/widgets/custom_calib.hpp"

namespace velt::gui {

void CustomCalib::undo() {
    if (geometry_.undo()) Draw();
}

void CustomCalib::Draw() {
    const cv::Mat picture = draw_picked_polygon(base_matrix(), geometry_.points);
    if (!picture.empty()) show_drawing(picture);
}

void CustomCalib::focusInEvent(QFocusEvent* event) {
    VertexPicker::focusInEvent(event);
    update();
}

void CustomCalib::focusOutEvent(QFocusEvent* event) {
    VertexPicker::focusOutEvent(event);
    update();
}

}  // namespace velt::gui
