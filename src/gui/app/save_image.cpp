/*
 * Images are encoded to PNG in memory and written out in one atomic step, with errors passed back
 * as text.
 */
#include "gui/app/save_image.hpp"

#include <QBuffer>
#include <filesystem>

#include "core/analysis/png_path.hpp"
#include "core/common/file_io.hpp"
#include "gui/app/dialogs.hpp"
#include "gui/app/image_canvas.hpp"
#include "gui/app/output.hpp"
#include "gui/app/state.hpp"

namespace velt::gui {

QString write_png(const QImage& image, const QString& path) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // Encoding comes before any file access, so an image that cannot be encoded, such as a null
    // one, leaves an existing target untouched.
    if (!image.save(&buffer, "PNG")) return "png: the image cannot be encoded";
    const std::string target = png_path(path.toStdString());
    Status written =
        write_file_atomic(target, std::string_view(encoded.constData(), encoded.size()),
                          std::filesystem::perms(0666));
    return QString::fromStdString(written.error());
}

void on_save_image() {
    auto& st = state();
    // Taken before the dialog opens, so a frame change meanwhile does not alter what is saved.
    // Without a canvas the image is null and write_png returns its encoding error.
    const QImage image =
        st.canvas_images.value("display") ? st.canvas_images["display"]->image() : QImage();
    const QString path = ask_save_file(st.windows.value("main"), "Save Image");
    if (path.isEmpty()) return;
    handle_error(write_png(image, path));
}

}  // namespace velt::gui
