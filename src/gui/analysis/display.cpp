/*
 * Converts OpenCV pictures for the main window's frame display and stops commands that need a
 * video.
 */
#include "gui/analysis/display.hpp"

#include "gui/app/dialogs.hpp"
#include "gui/app/image_canvas.hpp"
#include "gui/app/state.hpp"
#include "gui/vid/image_convert.hpp"

namespace velt::gui {

Status show_in_display(const cv::Mat& picture) {
    auto image = mat_to_image(picture);
    if (!image) return Error{image.error()};
    // value() gives a null pointer for a missing key, so without a display the call still
    // succeeds.
    if (ImageCanvas* display = state().canvas_images.value("display")) {
        display->set_image(std::move(*image));
        display->show();
    }
    return {};
}

bool require_video(const QString& command) {
    if (!state().video_path.empty()) return true;
    show_info(state().windows.value("main"), command, "Select a video first (File > Select).");
    return false;
}

}  // namespace velt::gui
