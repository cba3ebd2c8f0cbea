#include "gui/app/startup.hpp"

#include <QApplication>
#include <QWidget>

#include "gui/app/state.hpp"

namespace velt::gui {

int run_program(int argc, char** argv) {
    QApplication app(argc, argv);
    state().application = &app;
    QWidget window;
    window.setWindowTitle("VELT");
    window.resize(600, 400);
    window.show();
    return app.exec();
}

}  // namespace velt::gui
