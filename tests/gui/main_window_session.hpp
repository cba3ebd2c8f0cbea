#pragma once
// The main window started as a person starts the program, in a working folder
// of the test's, with every dialog answered and recorded by the test.
//
// An error dialog is a failure unless the test expects it. A test that
// expects errors takes them with take_errors() and checks them; stop(),
// called from the test class's cleanup(), fails the test function on every
// error dialog still left and prints their texts:
//
//     void init() { session.start(folder); }
//     void cleanup() { session.stop(); }
//
//     void unwritable_file_is_reported() {
//         ...
//         const auto errors = session.take_errors();
//         QCOMPARE(errors.size(), 1);
//         QVERIFY(errors[0].text.contains("no-folder"));
//     }

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <utility>

#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/resources.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/shell/main_window.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/pointer.hpp"

namespace velt::testing {

// A message dialog as the program showed it.
struct ShownDialog {
    QWidget* parent = nullptr;
    QString title;
    QString text;
};

// A file dialog as the program opened it.
struct FileDialog {
    QWidget* parent = nullptr;
    QString caption;
    QString folder;  // where it started
    QString filter;
};

// The texts of `dialogs`, oldest first.
inline QStringList texts_of(const QList<ShownDialog>& dialogs) {
    QStringList texts;
    for (const ShownDialog& dialog : dialogs) texts << dialog.text;
    return texts;
}

class MainWindowSession {
public:
    QString next_choice;  // the file-open dialog's answer
    QString save_answer;  // the file-save dialog's answer
    // Information dialogs need no expecting: the tests look at them as they like.
    QList<ShownDialog> infos;
    // Yes/No questions, answered with `question_answer` (No unless a test says Yes).
    QList<ShownDialog> questions;
    bool question_answer = false;
    QList<FileDialog> open_dialogs;
    QList<FileDialog> save_dialogs;

    // Starts afresh in `folder` with no video, in `language` (English keeps
    // the decimal point of numbers in output windows).
    void start(const QString& folder, const QString& language = "English") {
        start_folder_ = QDir::currentPath();
        QDir::setCurrent(folder);
        QFile settings("settings.conf");
        settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
        settings.write("language: " + language.toUtf8());
        settings.close();

        // The hooks come first, so that no real dialog waits for a click even
        // while the main window is built.
        next_choice.clear();
        save_answer.clear();
        infos.clear();
        questions.clear();
        question_answer = false;
        open_dialogs.clear();
        save_dialogs.clear();
        errors_.clear();
        auto& hooks = gui::dialog_hooks();
        hooks.error = [this](QWidget* parent, const QString& title, const QString& text) {
            errors_ << ShownDialog{parent, title, text};
        };
        hooks.info = [this](QWidget* parent, const QString& title, const QString& text) {
            infos << ShownDialog{parent, title, text};
        };
        hooks.question = [this](QWidget* parent, const QString& title, const QString& text) {
            questions << ShownDialog{parent, title, text};
            return question_answer;
        };
        hooks.open_file = [this](QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) {
            open_dialogs << FileDialog{parent, caption, dir, filter};
            return next_choice;
        };
        hooks.save_file = [this](QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) {
            save_dialogs << FileDialog{parent, caption, dir, filter};
            return save_answer;
        };

        // Every write to the program's state that starting afresh needs is
        // here, the marker that tracking draws loaded as at start-up.
        auto& st = gui::state();
        gui::document().reset();
        gui::init_resources();
        auto pointer = gui::load_pointer_image();
        QVERIFY2(pointer.ok(), pointer.error().c_str());
        st.pointer_image = *pointer;

        gui::populate_lang_data();
        main_ = gui::build_main_window();
    }

    // Closes every window the test opened and the main window, then fails the
    // current test function if an error dialog was shown that the test did
    // not take.
    void stop() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != main_) w->close();
        }
        delete main_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gui::reset_dialog_hooks();
        QDir::setCurrent(start_folder_);

        const QList<ShownDialog> unexpected = take_errors();
        if (unexpected.isEmpty()) return;
        QString message =
            QString("%1 error dialog(s) the test did not expect:").arg(unexpected.size());
        for (const ShownDialog& dialog : unexpected) message += "\n    " + dialog.text;
        QFAIL(qPrintable(message));
    }

    // The main window as the program built it.
    QWidget* main_window() const { return main_; }

    // Z with `modifiers` typed into the main window (Ctrl+Z undoes, Ctrl+Shift+Z
    // redoes), shown and active first, as its shortcuts need, and with the
    // focus outside the track view, which would take the keys to undo typing.
    void press_z(Qt::KeyboardModifiers modifiers) {
        main_->show();
        // A notice that a run's checks open on their own may take the focus
        // meanwhile: the main window is activated again until it holds it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                main_->activateWindow();
                main_->setFocus(Qt::OtherFocusReason);
                return QApplication::focusWidget() == main_.data();
            }(),
            10000);
        QCOMPARE(QApplication::focusWidget(), main_.data());
        QTest::keyClick(main_, Qt::Key_Z, modifiers);
    }

    // The texts of the error dialogs shown and not taken yet, oldest first.
    QStringList errors() const { return texts_of(errors_); }

    // Hands the error dialogs shown so far to a test that expects them; from
    // then on they no longer count as unexpected.
    QList<ShownDialog> take_errors() { return std::exchange(errors_, {}); }

private:
    QPointer<QWidget> main_;
    QList<ShownDialog> errors_;
    QString start_folder_;
};

}  // namespace velt::testing
