/*
 * Rewrites of the data file are kept as text steps, with a parallel list of command names for the
 * status bar. A DataFileSnapshot reads the file before a command rewrites it, and its record()
 * reads it again afterwards and adds the pair to the one shared history. Undo and redo both go
 * through step(), which first checks that the file still holds the history's current text, then
 * writes the neighbouring text and refreshes the display. An application-wide event filter
 * supplies the name of the button pressed last.
 */
#include "gui/app/undo_history.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <deque>

#include "core/common/file_io.hpp"
#include "core/editing/edit_history.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/app/current_video.hpp"
#include "gui/app/dialogs.hpp"
#include "gui/app/language.hpp"
#include "gui/app/main_widgets.hpp"
#include "gui/app/main_window.hpp"
#include "gui/app/state.hpp"

namespace velt::gui {

namespace {

struct UndoHistory {
    std::string data_path;  // the file the steps belong to
    EditHistory steps;
    // The commands of the steps, oldest first, beside the steps themselves.
    std::deque<QString> undo_names;
    // The step undone last is at the back, so redo takes its name first.
    std::deque<QString> redo_names;
};

UndoHistory& history() {
    static UndoHistory instance;
    return instance;
}

// One text for the whole program; a snapshot copies it when it is built, so later presses do not
// rename a running command.
QString& last_command() {
    static QString command;
    return command;
}

// A button's text as shown, without the marks of its keyboard accelerator.
QString shown_text(const QAbstractButton* button) {
    QString text = button->text();
    text.remove('&');
    return text.trimmed();
}

// Both the English and the translated caption count, since a button may carry either.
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
        // Disabled buttons are passed over, as they run no command and must not replace the last
        // name.
        if (button && button->isEnabled() && pressed(event)) {
            const QString text = shown_text(button);
            if (!text.isEmpty() && !confirms_a_form(text)) note_command(text);
        }
        // The base class returns false, so the event still reaches the button.
        return QObject::eventFilter(watched, event);
    }

private:
    // Releases are what count, because a button emits its click on release, not on press.
    static bool pressed(const QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease) return true;
        if (event->type() != QEvent::KeyRelease) return false;
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
};

// Empty when no video is open, which step() and record() both treat as nothing to work on.
std::string current_data_path() {
    const std::string& video = state().video_path;
    return video.empty() ? std::string() : fname_to_data(video);
}

// None means the file could not be read, which differs from an empty file, whose text can be
// restored.
std::optional<std::string> file_text(const std::string& path) {
    auto text = read_file(path);
    if (!text) return std::nullopt;
    return std::move(text.value());
}

enum class Direction { back, forward };

// Moves one step back or forward: the history moves first, then the file is written, and only
// after a successful write do the names and the shown text follow. A failure on the way therefore
// leaves all of them in agreement.
void step(Direction direction) {
    UndoHistory& h = history();
    const std::string path = current_data_path();
    const bool back = direction == Direction::back;
    // A history that belongs to another data file counts as empty here, so its text is never
    // written into the current one.
    if (path.empty() || path != h.data_path || (back ? !h.steps.can_undo() : !h.steps.can_redo())) {
        show_status(translate(back ? "Nothing to undo" : "Nothing to redo"));
        return;
    }

    // Writing over a file someone else has changed would lose their change.
    const std::optional<std::string> on_disk = file_text(path);
    // An unreadable file is treated like a changed one.
    if (!on_disk || *on_disk != h.steps.current()) {
        clear_undo_history();
        show_error(main_window(),
                   QString::fromStdString(path) +
                       " has changed since VELT last wrote it, so its earlier versions can no "
                       "longer be brought back.");
        return;
    }
    std::string text = direction == Direction::back ? h.steps.undo() : h.steps.redo();
    if (const Status written = write_data_file(path, text); !written) {
        // The file still holds what it held: the history steps back to it.
        (void)(direction == Direction::back ? h.steps.redo() : h.steps.undo());
        show_error(main_window(), QString::fromStdString(written.error()));
        return;
    }
    // A name moves from the end of one list to the end of the other. With undo names "Save",
    // "Smooth", an undo moves "Smooth" to the redo names, and the next redo moves it back.
    auto& from = back ? h.undo_names : h.redo_names;
    auto& to = back ? h.redo_names : h.undo_names;
    const QString name = from.empty() ? QString() : from.back();
    if (!from.empty()) {
        from.pop_back();
        to.push_back(name);
    }
    // Goes through the showing setter, so the header label and track view match the text just
    // written.
    set_data_text(std::move(text));
    on_draw(true);
    const QString done = translate(back ? "Undone: %1" : "Redone: %1").arg(name);
    show_status(name.isEmpty() ? translate(back ? "Undone" : "Redone") : done);
}

// Keeps the names beside the steps after a record of `added` steps: the
// history may have dropped its oldest step, or all of them when the file had
// been changed by other means.
void name_recorded_step(UndoHistory& h, const QString& name, bool added) {
    // An unchanged text makes no step, so it must not gain a name or cost the redo names.
    if (!added) return;
    h.redo_names.clear();
    // The newest name goes to the back and surplus ones leave from the front. If four names were
    // kept and the history restarted with this single step, the loop drops those four and keeps
    // the new one.
    h.undo_names.push_back(name);
    while (h.undo_names.size() > h.steps.undo_levels()) h.undo_names.pop_front();
}

}  // namespace

DataFileSnapshot::DataFileSnapshot() : DataFileSnapshot(state().video_path) {}

// The members are initialised in the order they are declared, and before_ depends on data_path_
// being set first. The version taken here lets record() notice steps added in between.
DataFileSnapshot::DataFileSnapshot(const std::string& video_path)
    : data_path_(video_path.empty() ? std::string() : fname_to_data(video_path)),
      before_(data_path_.empty() ? std::nullopt : file_text(data_path_)),
      command_(last_command()),
      version_(history().steps.version()) {}

void DataFileSnapshot::record(const QString& command) const {
    // A command that finishes after another video was selected records nothing.
    if (data_path_.empty() || data_path_ != current_data_path()) return;
    UndoHistory& h = history();
    // The first record for a file claims the history for it. The steps are empty after clearing,
    // so the snapshot's own text is then used as the earlier one.
    if (h.data_path != data_path_) {
        clear_undo_history();
        h.data_path = data_path_;
    }
    const std::optional<std::string> after = file_text(data_path_);
    if (!after) return;
    // A rewrite recorded since the snapshot (an edit during a tracking run)
    // left the text that this one replaced.
    const bool overtaken = h.steps.version() != version_ && !h.steps.empty();
    const QString name = command.isEmpty() ? command_ : command;
    // If the snapshot holds A, an edit recorded A to B, and the run then wrote C, the step
    // recorded is B to C. Undo then gives back the edit instead of skipping it.
    if (overtaken) {
        const std::string replaced = h.steps.current();
        const bool added = replaced != *after;
        h.steps.record(replaced, *after);
        name_recorded_step(h, name, added);
    } else if (before_) {
        // Without an earlier text there is nothing to go back to, so no step is made.
        const bool added = *before_ != *after;
        h.steps.record(*before_, *after);
        name_recorded_step(h, name, added);
    }
}

void note_command(const QString& command) { last_command() = command; }

void note_pressed_buttons() {
    static PressedButtons* filter = nullptr;
    // A second filter would handle each press twice, so later calls do nothing.
    if (filter) return;
    // The application object owns the filter and deletes it at its end.
    filter = new PressedButtons(qApp);
    qApp->installEventFilter(filter);
}

void undo_data_file() { step(Direction::back); }

void redo_data_file() { step(Direction::forward); }

// Steps, names and path are cleared together; names left over would be attached to the steps of
// the next file.
void clear_undo_history() {
    UndoHistory& h = history();
    h.steps.clear();
    h.data_path.clear();
    h.undo_names.clear();
    h.redo_names.clear();
}

size_t undo_levels() { return history().steps.undo_levels(); }

size_t redo_levels() { return history().steps.redo_levels(); }

}  // namespace velt::gui
