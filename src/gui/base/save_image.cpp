/*
 * Encodes the picture wholly in memory before any file is opened for it, so a failed encoding
 * returns its error without touching the target.
 */
#include "gui/base/save_image.hpp"

#include <QBuffer>
#include <filesystem>

#include "core/analysis/png_path.hpp"
#include "core/common/file_io.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"

namespace velt::gui {

Status save_png_image(const QString& path, const QImage& image) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return Error{"png: the image cannot be encoded"};
    const std::string target = png_path(path.toStdString());
    return write_output_file(target, std::string_view(encoded.constData(), encoded.size()),
                             std::filesystem::perms(0666));
}

void on_save_image() {
    const ImageCanvas* display = frame_display();
    // Taken before the dialog opens, so later frames do not change what is saved. Without a
    // display the image is null, which the PNG encoder refuses.
    const QImage image = display ? display->image() : QImage();
    const QString path = ask_save_file(main_window(), "Save Image");
    if (path.isEmpty()) return;
    handle_error(save_png_image(path, image).error());
}

}  // namespace velt::gui
