#pragma once
// The help page window and the picture window.

#include <QWidget>

namespace velt::gui {

// Help > Documentation: "VELT Documentation", the help page rendered from Markdown.
QWidget* on_docs();

// Ctrl+N: the built-in picture at its own size in a scroll area.
QWidget* on_picture();

}  // namespace velt::gui
