#include "gui/base/undo_history.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

#include "core/common/file_io.hpp"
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
    static bool pressed(const QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease) return true;
        if (event->type() != QEvent::KeyRelease) return false;
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
};

}  // namespace

void UndoHistory::record(const std::string& data_path, const std::optional<std::string>& before,
                         const std::string& after, const QString& name, uint64_t version) {
    if (data_path_ != data_path) {
        clear();
        data_path_ = data_path;
    }
    // A rewrite recorded since the text before was read (an edit during a
    // tracking run) left the text that this one replaced.
    const bool overtaken = steps_.version() != version && !steps_.empty();
    if (overtaken) {
        const std::string replaced = steps_.current();
        const bool added = replaced != after;
        steps_.record(replaced, after);
        name_recorded_step(name, added);
    } else if (before) {
        const bool added = *before != after;
        steps_.record(*before, after);
        name_recorded_step(name, added);
    }
}

// Keeps the names beside the steps after a record: the history may have
// dropped its oldest step, or all of them when the file had been changed by
// other means.
void UndoHistory::name_recorded_step(const QString& name, bool added) {
    if (!added) return;
    redo_names_.clear();
    undo_names_.push_back(name);
    while (undo_names_.size() > steps_.undo_levels()) undo_names_.pop_front();
}

bool UndoHistory::can_step(const std::string& data_path, Direction direction) const {
    if (data_path.empty() || data_path != data_path_) return false;
    return direction == Direction::back ? steps_.can_undo() : steps_.can_redo();
}

std::string UndoHistory::step(Direction direction, QString& name) {
    const bool back = direction == Direction::back;
    std::string text = back ? steps_.undo() : steps_.redo();
    auto& from = back ? undo_names_ : redo_names_;
    auto& to = back ? redo_names_ : undo_names_;
    name = from.empty() ? QString() : from.back();
    if (!from.empty()) {
        from.pop_back();
        to.push_back(name);
    }
    return text;
}

void UndoHistory::take_back(Direction direction) {
    const bool back = direction == Direction::back;
    (void)(back ? steps_.redo() : steps_.undo());
    auto& from = back ? redo_names_ : undo_names_;
    auto& to = back ? undo_names_ : redo_names_;
    if (!from.empty()) {
        to.push_back(from.back());
        from.pop_back();
    }
}

void UndoHistory::clear() {
    steps_.clear();
    data_path_.clear();
    undo_names_.clear();
    redo_names_.clear();
}

DataFileSnapshot::DataFileSnapshot(std::string data_path)
    : data_path_(std::move(data_path)),
      before_(data_path_.empty() ? std::nullopt : text_on_disk(data_path_)),
      command_(last_command()),
      version_(document().undo_version()) {}

void DataFileSnapshot::record() const {
    if (data_path_.empty()) return;
    document().record_rewrite(data_path_, before_, command_, version_);
}

void note_command(const QString& command) { last_command_text() = command; }

const QString& last_command() { return last_command_text(); }

void note_pressed_buttons() {
    static PressedButtons* filter = nullptr;
    if (filter) return;
    filter = new PressedButtons(qApp);
    qApp->installEventFilter(filter);
}

std::optional<std::string> text_on_disk(const std::string& path) {
    auto text = read_file(path);
    if (!text) return std::nullopt;
    return std::move(text.value());
}

}  // namespace velt::gui
