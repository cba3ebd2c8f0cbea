#include "gui/shell/guarded_application.hpp"

#include <exception>

#include "gui/base/output.hpp"

namespace velt::gui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = "unknown failure";
    }
    // Reported once the failed handler is left, not from inside its event.
    QMetaObject::invokeMethod(
        this, [failure] { handle_error("Unexpected failure: " + failure); }, Qt::QueuedConnection);
    return false;
}

}  // namespace velt::gui
