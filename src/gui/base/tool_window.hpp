#pragma once
// The tool windows that commands open (forms, editors, pickers).

#include <QString>
#include <QWidget>

namespace velt::gui {

// A new top-level window titled `title` with the built-in icon, named and
// registered in the windows registry under `name`; it deletes itself when
// closed.
QWidget* new_tool_window(const QString& name, const QString& title);

}  // namespace velt::gui
