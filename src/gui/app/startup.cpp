/*
 * Runs the program from set-up to exit, and once more as a child process when a restart was asked
 * for. Resources come before the translations read from them, and the application object before
 * any widget or message box. The restart waits until the event loop has ended and the main window
 * is gone.
 */
#include "gui/app/startup.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <iostream>
#include <string>

#include "core/common/diagnostics.hpp"
#include "gui/app/language.hpp"
#include "gui/app/main_window.hpp"
#include "gui/app/resources.hpp"
#include "gui/app/state.hpp"
#include "gui/vid/pointer.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace velt::gui {

namespace {

// Starts this program's own executable again (never whatever argv[0] names,
// which may be relative or another program), hands on the standard streams
// and waits for it.
int restart_self(const std::string& executable) {
    // posix_spawn wants a null-terminated array of non-const pointers. The arguments of the first
    // run are not handed on.
    char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
    pid_t child = 0;
    // Failure is reported as a non-zero error number in the return value, not as -1.
    if (posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::cerr << "restart failed: " << executable << "\n";
        return 1;
    }
    int status = 0;
    // A signal can interrupt waitpid, which then returns -1; the loop waits again.
    while (waitpid(child, &status, 0) < 0) {
    }
    // The child's exit status is not passed on.
    return 0;
}

}  // namespace

int run_program(int argc, char** argv) {
    set_diagnostic_sink(standard_output_sink());
    init_resources();
    populate_lang_data();

    QApplication app(argc, argv);
    QApplication::setApplicationName("velt.dozi.dozi");
    QApplication::setDesktopFileName("velt.dozi.dozi");
    state().application = &app;

    auto pointer = load_pointer_image();
    // Checked after the application exists, because the message box needs it.
    if (!pointer.ok()) {
        QMessageBox::critical(
            nullptr, "VELT",
            "The position marker cannot be decoded: " + QString::fromStdString(pointer.error()));
        return 1;
    }
    state().pointer_image = *pointer;

    QWidget* main_window = build_main_window();
    load_main_icon(main_window);
    main_window->show();
    const int code = app.exec();

    const std::string executable = QCoreApplication::applicationFilePath().toStdString();
    // Deleted while the application object still lives, and before restart_self blocks for the
    // whole run of the child.
    delete main_window;
    if (restart_requested()) return restart_self(executable);
    return code;
}

}  // namespace velt::gui
