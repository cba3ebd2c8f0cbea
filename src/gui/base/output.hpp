#pragma once
// The generic ways results and failures reach the user.

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <string>

namespace velt::gui {

// Opens a 300 x 200 window showing `text` (numbers localised) that can be
// selected and copied but not changed. Returns the window's text field.
QPlainTextEdit* general_out(const QString& text, const QString& title);

// Shows an error dialog on the main window; an empty error does nothing.
void handle_error(const QString& error);
inline void handle_error(const std::string& error) { handle_error(QString::fromStdString(error)); }

enum class GuardedBy { Button, Menu };

// Wraps an action so that any failure escaping it is reported on the main
// window and the current video is shown again as right after its selection.
std::function<void()> guard_action(std::function<void()> action, GuardedBy by);

}  // namespace velt::gui
