#pragma once
// Desktop notifications ("Success" after a run of File > Process). They go
// through a hook so that tests can observe them.

#include <QString>
#include <functional>

namespace velt::gui {

using NotificationHook = std::function<void(const QString& title, const QString& text)>;

// The hook in force; it starts as the real notification.
NotificationHook& notification_hook();

// Restores the real notification.
void reset_notification_hook();

// Shows `text` under `title` as a desktop notification from the program's
// tray icon; where the desktop has no tray, the line "title: text" goes to
// standard output instead.
void send_notification(const QString& title, const QString& text);

}  // namespace velt::gui
