/*
 * Runs the program from first setup to exit or restart. Diagnostics, resources, translations and
 * calibration are prepared before the application object exists; the marker and the main window
 * follow, as they need it. After the event loop the window is deleted, and a requested restart
 * hands the calibration on and starts the executable again.
 */
#include "gui/shell/startup.hpp"

#include <QApplication>
#include <QMessageBox>
#include <iostream>
#include <string>

#include "core/app/restart.hpp"
#include "core/app/settings.hpp"
#include "core/common/diagnostics.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/image_codecs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/resources.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/shell/guarded_application.hpp"
#include "gui/shell/language_window.hpp"
#include "gui/shell/main_window.hpp"
#include "gui/vid/pointer.hpp"

namespace velt::gui {

void carry_calibration_over_restart() {
    const HeaderFields& fields = document().header_fields();
    // Empty units mean that no calibration is in force, so nothing is handed on.
    if (!fields.units.empty()) carry_calibration({fields.coefficient, fields.units});
}

void keep_saved_calibration() {
    if (auto saved = saved_calibration()) {
        document().set_calibration(saved->coefficient, std::move(saved->units));
    }
}

void keep_carried_calibration() {
    if (auto carried = take_carried_calibration()) {
        document().set_calibration(carried->coefficient, std::move(carried->units));
    }
}

int run_program(int argc, char** argv) {
    set_diagnostic_sink(standard_output_sink());
    // The decoder's own messages on damaged files say nothing to a researcher.
    quiet_decoder_messages();
    // Background estimates and report pictures decode on worker threads.
    prepare_image_codecs();
    init_resources();
    populate_lang_data();
    keep_saved_calibration();
    // Comes second on purpose: a calibration carried over a restart replaces the one from the
    // settings file.
    keep_carried_calibration();

    GuardedApplication app(argc, argv);
    QApplication::setApplicationName("velt.dozi.dozi");
    QApplication::setDesktopFileName("velt.dozi.dozi");
    state().application = &app;

    // Loaded after the application object, because the message box on failure needs one. A failure
    // ends the program before any window is built.
    auto pointer = load_pointer_image();
    if (!pointer.ok()) {
        QMessageBox::critical(
            nullptr, "VELT",
            "The position marker cannot be decoded: " + QString::fromStdString(pointer.error()));
        return 1;
    }
    state().pointer_image = *pointer;

    QWidget* main_window = build_main_window();
    load_main_icon(main_window);
    end_program_when_closed(main_window);
    main_window->show();
    const int code = app.exec();

    const std::string executable = QCoreApplication::applicationFilePath().toStdString();
    // Widgets must be destroyed while the application object still exists, and `app` lives until
    // this function returns.
    delete main_window;
    if (restart_requested()) {
        carry_calibration_over_restart();
        // Control comes back here only when the restart failed, hence the error output and exit
        // code 1.
        const Status restarted = restart_as(executable);
        std::cerr << restarted.error() << "\n";
        return 1;
    }
    return code;
}

}  // namespace velt::gui
