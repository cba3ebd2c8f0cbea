#pragma once

#include <QIcon>
#include <QWidget>

namespace velt::gui {

// The compiled-in 256 x 256 icon that tool and output windows carry.
QIcon builtin_icon();
void set_builtin_icon(QWidget* window);

}  // namespace velt::gui
