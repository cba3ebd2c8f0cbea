#pragma once
// The program's application object.

#include <QApplication>

namespace velt::gui {

// A failure (exception) that escapes any handler of any window is reported
// in an error dialog on the main window, and the program carries on instead
// of ending.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velt::gui
