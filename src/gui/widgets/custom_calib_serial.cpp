/*
 * Repaints the whole polygon series, and after an undo only when that undo succeeded.
 */
#include "gui/widgets/custom_calib_serial.hpp"

namespace velt::gui {

void CustomCalibSerial::undo() {
    if (geometry_.undo()) Draw();
}

void CustomCalibSerial::Draw() { show_drawing(draw_polygon_series(base_matrix(), geometry_)); }

}  // namespace velt::gui
