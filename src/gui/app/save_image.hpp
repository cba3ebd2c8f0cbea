#pragma once

#include <QImage>
#include <QString>

namespace velt::gui {

// Writes an image as PNG to `path` with ".png" appended where it is missing,
// permission bits 0666. Returns the error text, empty on success.
QString write_png(const QImage& image, const QString& path);

// The main window's Save Image button: the frame display's picture to a PNG file.
void on_save_image();

}  // namespace velt::gui
