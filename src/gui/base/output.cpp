/*
 * Presents results in a text window and failures in an error dialog. guard_action() ties the
 * failure path together: it runs an action, turns an escaping exception into a message and then
 * asks the document to have the video shown again.
 */
#include "gui/base/output.hpp"

#include <QVBoxLayout>
#include <QWidget>
#include <exception>
#include <iostream>

#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/window_icon.hpp"

namespace velt::gui {

QPlainTextEdit* general_out(const QString& text, const QString& title) {
    const QString shown = output_text_shown(text);
    auto* window = new QWidget;
    // The window has no parent and deletes itself on closing, its field included, so the returned
    // pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    set_builtin_icon(window);

    auto* field = new QPlainTextEdit(shown, window);
    field->setObjectName("output_text");
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Any change is undone at once, so the text stays selectable and copyable.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, shown] {
        // setPlainText() triggers textChanged again; the comparison then finds equal texts and
        // ends the recursion.
        if (field->toPlainText() != shown) field->setPlainText(shown);
    });

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    window->resize(300, 200);
    window->show();
    return field;
}

void handle_error(const QString& error) {
    if (error.isEmpty()) return;
    show_error(main_window(), error);
}

std::function<void()> guard_action(std::function<void()> action, GuardedBy by) {
    return [action = std::move(action), by] {
        QString failure;
        try {
            action();
            return;
        } catch (const std::exception& e) {
            // The message is copied, as the exception is gone once the handler ends and the dialog
            // opens after that.
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = "unknown failure";
        }
        // An exception with an empty message opens no dialog, but the video is still shown again.
        handle_error(failure);
        if (by == GuardedBy::Button) {
            std::cerr << "Gui.Path: \"" << document().video_path() << "\"\n";
        }
        document().ask_to_reshow();
    };
}

}  // namespace velt::gui
