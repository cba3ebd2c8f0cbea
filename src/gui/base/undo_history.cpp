/*
 * Supplies what an undo step needs: a name and the old contents of the files. An application-wide
 * filter stores the text of a pressed button as the last command, and menu handlers can set it
 * through note_command. A FilesSnapshot reads the files when it is constructed, before the change,
 * and record() hands them to the document afterwards.
 */
#include "gui/base/undo_history.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

#include "gui/base/document.hpp"
#include "gui/base/translate.hpp"

namespace velt::gui {

namespace {

QString& last_command_text() {
    static QString command;
    return command;
}

// A button's text as shown, without the marks of its keyboard accelerator.
QString shown_text(const QAbstractButton* button) {
    QString text = button->text();
    text.remove('&');
    return text.trimmed();
}

// Compared with both forms, because the button's text may already have been translated when its
// window was shown.
bool confirms_a_form(const QString& text) {
    return text.compare("Ok", Qt::CaseInsensitive) == 0 || text == translate("Ok");
}

class PressedButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Seen before the button itself, so before the command runs.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && button->isEnabled() && pressed(event)) {
            const QString text = shown_text(button);
            if (!text.isEmpty() && !confirms_a_form(text)) note_command(text);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Release events count rather than presses, because a button normally fires its click on
    // release; the name is thus stored just before the command starts.
    static bool pressed(const QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease) return true;
        if (event->type() != QEvent::KeyRelease) return false;
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
};

}  // namespace

FilesSnapshot::FilesSnapshot(std::string video, const std::vector<std::string>& paths,
                             QString command)
    : video_(std::move(video)), command_(std::move(command)), version_(document().undo_version()) {
    // One unreadable file is entered with empty content and clears readable_, which makes record()
    // do nothing, so that placeholder cannot be restored as if it were the file.
    for (const std::string& path : paths) {
        auto content = content_on_disk(path);
        if (!content) readable_ = false;
        before_.push_back({path, content ? std::move(content.value()) : FileContent(), {}});
    }
}

void FilesSnapshot::record() const {
    if (!readable_) return;
    // The version is the one read at construction, before the files changed, not the document's
    // present one.
    document().record_rewrite(video_, before_, command_, version_);
}

void note_command(const QString& command) { last_command_text() = command; }

const QString& last_command() { return last_command_text(); }

void note_pressed_buttons() {
    static PressedButtons* filter = nullptr;
    if (filter) return;
    filter = new PressedButtons(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace velt::gui
