#pragma once
// The main window started as a person starts the program, in a working folder
// of the test's, with every dialog answered and recorded by the test.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "gui/app/dialogs.hpp"
#include "gui/app/language.hpp"
#include "gui/app/main_window.hpp"
#include "gui/app/state.hpp"

namespace velt::testing {

class MainWindowSession {
public:
    QStringList errors;
    QList<QWidget*> error_parents;
    QStringList infos;    // "title: text"
    QString next_choice;  // the file-open dialog's answer
    QString save_answer;  // the file-save dialog's answer

    // Starts afresh in `folder` with no video, in English (numbers in output
    // windows keep their decimal point).
    void start(const QString& folder) {
        start_folder_ = QDir::currentPath();
        QDir::setCurrent(folder);
        auto& st = gui::state();
        st.video_path.clear();
        st.data_text.clear();
        st.data_flag = false;
        st.animal_id = 1;
        QFile settings("settings.conf");
        settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
        settings.write("language: English");
        settings.close();
        gui::populate_lang_data();
        gui::build_main_window();
        errors.clear();
        error_parents.clear();
        infos.clear();
        auto& hooks = gui::dialog_hooks();
        hooks.error = [this](QWidget* parent, const QString&, const QString& text) {
            errors << text;
            error_parents << parent;
        };
        hooks.info = [this](QWidget*, const QString& title, const QString& text) {
            infos << title + ": " + text;
        };
        hooks.open_file = [this](QWidget*, const QString&, const QString&, const QString&) {
            return next_choice;
        };
        hooks.save_file = [this](QWidget*, const QString&, const QString&, const QString&) {
            return save_answer;
        };
    }

    // Closes every window the test opened and the main window.
    void stop() {
        QWidget* main = gui::state().windows.value("main");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != main) w->close();
        }
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gui::reset_dialog_hooks();
        QDir::setCurrent(start_folder_);
    }

private:
    QString start_folder_;
};

}  // namespace velt::testing
