/*
 * Gives the windows the core's background functions with the document's video path and cache
 * filled in, and turns OpenCV pictures into QImage. Most failures go back to the caller as a
 * Result; background_picture() shows them in a dialog instead.
 */
#include "gui/vid/background.hpp"

#include "core/vid/frames.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/state.hpp"

namespace velt::gui {

velt::BackgroundCache& bg_cache() { return document().background_cache(); }

Result<cv::Mat> get_bg() { return velt::get_bg(bg_cache(), document().video_path()); }

Result<cv::Mat> get_bg_mul(const std::string& path) { return velt::get_bg_mul(bg_cache(), path); }

Result<QImage> get_bg_custom(const velt::SampleFrames& frames) {
    auto background = velt::get_bg_custom(document().video_path(), frames);
    if (!background) return error_of(background);
    return mat_to_image(*background);
}

QImage background_picture(const Result<cv::Mat>& background, const QString& error_window) {
    // When no window is registered under the name, value() gives a null one and the dialog has no
    // parent.
    QWidget* window = state().windows.value(error_window);
    if (!background) {
        show_error(window, QString::fromStdString(background.error()));
        return {};
    }
    auto picture = mat_to_image(*background);
    if (!picture) {
        show_error(window, QString::fromStdString(picture.error()));
        return {};
    }
    return std::move(*picture);
}

Result<QImage> get_first_frame(const std::string& path) {
    auto frame = velt::get_first_frame(path);
    if (!frame) return error_of(frame);
    // A frame the display cannot convert shows as nothing rather than failing.
    auto image = mat_to_image(*frame);
    // Only a failed read is an error here; a failed conversion gives the null image.
    return image ? *image : QImage();
}

}  // namespace velt::gui
