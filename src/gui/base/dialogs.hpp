#pragma once
// Every modal dialog the program opens goes through these functions, so that
// tests can answer a dialog by replacing the hook.

#include <QString>
#include <QWidget>
#include <functional>

namespace velt::gui {

struct DialogHooks {
    // Returns the chosen path, or empty text when the dialog was cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter)>
        open_file;
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter)>
        save_file;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> error;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> info;
    // Returns whether the user answered Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> question;
};

// The hooks in force; they start as the real Qt dialogs.
DialogHooks& dialog_hooks();

// Restores the real Qt dialogs.
void reset_dialog_hooks();

QString ask_open_file(QWidget* parent, const QString& caption, const QString& dir = {},
                      const QString& filter = {});
QString ask_save_file(QWidget* parent, const QString& caption, const QString& dir = {},
                      const QString& filter = {});
void show_error(QWidget* parent, const QString& text);
void show_info(QWidget* parent, const QString& title, const QString& text);
// A Yes/No question; No is the default answer. True when the answer is Yes.
bool ask_question(QWidget* parent, const QString& title, const QString& text);

}  // namespace velt::gui
