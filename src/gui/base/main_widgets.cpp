/*
 * Finds the main window's widgets by key in the shared GUI state and puts pictures into the frame
 * display.
 */
#include "gui/base/main_widgets.hpp"

#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/state.hpp"

namespace velt::gui {

QWidget* main_window() { return state().windows.value("main"); }

ImageCanvas* frame_display() { return state().canvas_images.value("display"); }

QPlainTextEdit* track_view() {
    // The cast gives null for a missing entry as well as for a widget of another type.
    return qobject_cast<QPlainTextEdit*>(state().entries.value("text").data());
}

void show_in_display(QImage picture) {
    if (ImageCanvas* display = frame_display()) {
        display->set_image(std::move(picture));
        display->show();
    }
}

Status show_in_display(const cv::Mat& picture) {
    // Converted before the display is looked up, so an unsupported matrix is reported even without
    // a display.
    auto image = mat_to_image(picture);
    if (!image) return error_of(image);
    show_in_display(std::move(*image));
    return {};
}

}  // namespace velt::gui
