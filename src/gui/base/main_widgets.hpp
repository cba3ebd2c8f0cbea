#pragma once
// Typed access to the main window and the widgets every command shows its
// results in. Each is null before the main window is built and after it has
// been closed, so callers test it.

#include <QImage>
#include <QPlainTextEdit>
#include <QWidget>
#include <opencv2/core.hpp>

#include "core/common/result.hpp"

namespace velt::gui {

class ImageCanvas;

QWidget* main_window();
ImageCanvas* frame_display();
QPlainTextEdit* track_view();

// Puts `picture` into the frame display and makes the display visible.
void show_in_display(QImage picture);

// The same for an 8-bit grey, BGR or BGRA matrix. Fails when the matrix
// cannot be converted; without a frame display there is nothing to do.
Status show_in_display(const cv::Mat& picture);

}  // namespace velt::gui
