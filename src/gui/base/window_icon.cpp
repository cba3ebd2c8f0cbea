/*
 * Supplies window icons from the compiled-in picture or from a file. The resources are registered
 * before the ":/" path is loaded, and a file that fails to decode is reported with the image
 * reader's own message.
 */
#include "gui/base/window_icon.hpp"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include "gui/base/resources.hpp"

namespace velt::gui {

QIcon builtin_icon() {
    init_resources();
    return QIcon(QPixmap(":/sd-zivo256.png"));
}

void set_builtin_icon(QWidget* window) { window->setWindowIcon(builtin_icon()); }

MainIcon main_icon(const QString& path) {
    if (!QFileInfo::exists(path)) return {builtin_icon(), {}};
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) return {builtin_icon(), path + ": " + reader.errorString()};
    return {QIcon(QPixmap::fromImage(picture)), {}};
}

}  // namespace velt::gui
