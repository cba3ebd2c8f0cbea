#pragma once

#include <QImage>
#include <QString>

#include "core/common/result.hpp"

namespace velt::gui {

// Encodes `image` as PNG and writes it to `path` with ".png" appended where it
// is missing, permission bits 0666.
Status save_png_image(const QString& path, const QImage& image);

// The main window's Save Image button: the frame display's picture to a PNG file.
void on_save_image();

}  // namespace velt::gui
