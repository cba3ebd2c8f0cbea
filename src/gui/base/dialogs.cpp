/*
 * Routes modal dialogs through one replaceable table of hooks, which starts out filled with Qt's
 * static dialogs. The ask and show functions fetch the table at each call, so a replaced hook
 * takes effect from the next dialog on. Messages and their titles pass through translate_shown()
 * before they reach a hook, while the file choosers hand their caption and filter on as given.
 */
#include "gui/base/dialogs.hpp"

#include <QFileDialog>
#include <QMessageBox>

#include "gui/base/shown_texts.hpp"

namespace velt::gui {

namespace {

DialogHooks real_dialogs() {
    DialogHooks hooks;
    hooks.open_file = [](QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    };
    hooks.save_file = [](QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    };
    hooks.error = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::critical(parent, title, text);
    };
    hooks.info = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::information(parent, title, text);
    };
    hooks.question = [](QWidget* parent, const QString& title, const QString& text) {
        // Comparing with Yes turns any other outcome into false; pressing Enter at once also gives
        // false, because No is the default button.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    return hooks;
}

}  // namespace

DialogHooks& dialog_hooks() {
    // Built on the first call; callers get a reference to this one object, so assigning to a
    // member replaces that hook for the whole program.
    static DialogHooks hooks = real_dialogs();
    return hooks;
}

// Assigns into the same object, so references taken earlier see the real dialogs again.
void reset_dialog_hooks() { dialog_hooks() = real_dialogs(); }

QString ask_open_file(QWidget* parent, const QString& caption, const QString& dir,
                      const QString& filter) {
    return dialog_hooks().open_file(parent, caption, dir, filter);
}

QString ask_save_file(QWidget* parent, const QString& caption, const QString& dir,
                      const QString& filter) {
    return dialog_hooks().save_file(parent, caption, dir, filter);
}

void show_error(QWidget* parent, const QString& text) {
    dialog_hooks().error(parent, translate_shown("Error"), translate_shown(text));
}

void show_info(QWidget* parent, const QString& title, const QString& text) {
    dialog_hooks().info(parent, translate_shown(title), translate_shown(text));
}

bool ask_question(QWidget* parent, const QString& title, const QString& text) {
    return dialog_hooks().question(parent, translate_shown(title), translate_shown(text));
}

}  // namespace velt::gui
