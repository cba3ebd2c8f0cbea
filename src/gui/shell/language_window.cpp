/*
 * Lets the user pick the interface language, saves it in the settings and ends the program with a
 * flag set. The flag is the only link to the code that runs after the event loop, which reads it
 * through restart_requested.
 */
#include "gui/shell/language_window.hpp"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "core/app/settings.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/window_icon.hpp"

namespace velt::gui {

namespace {

bool restart_flag = false;

void restart_program(const QString& language) {
    // The other settings, the calibration among them, stay.
    const Status written = set_settings({{"language", language.toStdString()}});
    // Without a saved language a restart would change nothing, so a failed write is reported and
    // the program keeps running with the flag still false.
    if (!written.ok()) {
        handle_error(QString::fromStdString(written.error()));
        return;
    }
    // Set before the windows close and the event loop is told to end, so that it already holds
    // when the loop returns.
    restart_flag = true;
    if (state().application) state().application->closeAllWindows();
    QApplication::quit();
}

}  // namespace

void on_language() {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Select Language");
    set_builtin_icon(window);
    state().windows["language"] = window;

    auto* select = new QComboBox(window);
    select->setObjectName("language_select");
    select->addItems({"English", "Русский"});
    select->setPlaceholderText("(Select one)");
    select->setCurrentIndex(-1);

    auto* restart = new QPushButton("Restart Program", window);
    restart->setObjectName("restart_program");
    // The entry's text itself is what is stored as the language, so rewording an entry in the list
    // also changes the saved value.
    QObject::connect(restart, &QPushButton::clicked, window,
                     [select] { restart_program(select->currentText()); });

    auto* form = new QFormLayout;
    form->addRow("Language:", select);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(form);
    layout->addWidget(restart);
    window->show();
}

// Stays false when the program is closed in the ordinary way.
bool restart_requested() { return restart_flag; }

}  // namespace velt::gui
