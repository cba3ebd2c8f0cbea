/*
 * Texts and numbers are shown in the language chosen at start: texts are looked up by their
 * English form, and lang_index decides between decimal point and comma. populate_lang_data has to
 * run before the lookups; until then texts come back unchanged and numbers keep their point. A
 * language picked in the window does not alter the running program. It is written to the settings
 * file, a flag is set and the event loop ends, after which the start code reads the flag and runs
 * the program again.
 */
#include "gui/app/language.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <string>

#include "core/app/settings.hpp"
#include "core/app/translation.hpp"
#include "core/common/file_io.hpp"
#include "core/common/text_lines.hpp"
#include "gui/app/output.hpp"
#include "gui/app/resources.hpp"
#include "gui/app/state.hpp"
#include "gui/app/window_icon.hpp"

namespace velt::gui {

namespace {

// Stays false on an ordinary exit; it is set only once the new language has been written.
bool restart_flag = false;

// The settings are written before anything closes, so a failed write reports its error and leaves
// the program running in the old language.
void restart_program(const QString& language) {
    const std::string text = "language: " + language.toStdString();
    Status written = write_file_atomic(settings_file_name, text, std::filesystem::perms(0644));
    if (!written.ok()) {
        handle_error(QString::fromStdString(written.error()));
        return;
    }
    restart_flag = true;
    if (state().application) state().application->closeAllWindows();
    QApplication::quit();
}

}  // namespace

void populate_lang_data() {
    const QByteArray table = resource_bytes(":/translations.csv");
    const Translations parsed =
        parse_translation_table(table.toStdString(), get_setting("language"));
    auto& st = state();
    st.lang_index = parsed.lang_index;
    // Emptied first, so that a repeated call leaves no texts of the previous language behind.
    st.lang_data.clear();
    for (const auto& [english, shown] : parsed.texts) {
        st.lang_data.insert(QString::fromStdString(english), QString::fromStdString(shown));
    }
}

QString translate(const QString& text) { return state().lang_data.value(text, text); }

// Index 0 stands for English, which is also the value before the table is read.
bool decimal_comma_shown() { return state().lang_index != 0; }

// Turns a typed decimal comma into a point for parsing. With commas shown, "1,5" becomes "1.5",
// while "1,234.5" and "1,2,3" stay as they are because their comma cannot be read as the one
// decimal mark. In English no comma is replaced.
std::string number_as_typed(const QString& text) {
    std::string typed(trim_blanks(text.toStdString()));
    if (decimal_comma_shown() && std::ranges::count(typed, ',') == 1 &&
        typed.find('.') == std::string::npos) {
        std::ranges::replace(typed, ',', '.');
    }
    return typed;
}

QString localize_numbers(const QString& text) {
    // The numbers follow the texts around them: the language the table's
    // column gave, not the settings file's raw value, which may be missing.
    if (!decimal_comma_shown()) return text;
    return QString::fromStdString(velt::with_decimal_commas(text.toStdString()));
}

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
    // Adding items to an empty box selects the first one; index -1 undoes that so the placeholder
    // shows.
    select->setCurrentIndex(-1);

    auto* restart = new QPushButton("Restart Program", window);
    restart->setObjectName("restart_program");
    // With the window as context, the connection ends with it, so the captured box is not used
    // after it is gone.
    QObject::connect(restart, &QPushButton::clicked, window,
                     [select] { restart_program(select->currentText()); });

    auto* form = new QFormLayout;
    form->addRow("Language:", select);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(form);
    layout->addWidget(restart);
    window->show();
}

bool restart_requested() { return restart_flag; }

}  // namespace velt::gui
