/*
 * Sends messages through a replaceable hook that starts as a tray notification, with standard
 * output as the fallback. The hook is looked up on every send, so a replacement applies from the
 * next message.
 */
#include "gui/tracking/notification.hpp"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <iostream>

#include "gui/base/window_icon.hpp"

namespace velt::gui {

namespace {

void desktop_notification(const QString& title, const QString& text) {
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
        std::cout << title.toStdString() << ": " << text.toStdString() << std::endl;
        return;
    }
    // One tray icon for the whole run, made on first use.
    static QPointer<QSystemTrayIcon> tray;
    // qApp owns the icon; the QPointer turns null when it is deleted, so a later call makes a new
    // one.
    if (!tray) tray = new QSystemTrayIcon(builtin_icon(), qApp);
    tray->show();
    tray->showMessage(title, text, builtin_icon());
}

}  // namespace

NotificationHook& notification_hook() {
    static NotificationHook hook = desktop_notification;
    return hook;
}

void reset_notification_hook() { notification_hook() = desktop_notification; }

void send_notification(const QString& title, const QString& text) {
    notification_hook()(title, text);
}

}  // namespace velt::gui
