#pragma once
// Undo and redo of the rewrites of one data file. Every rewrite the program
// makes of the current video's data file becomes a step that keeps the text
// it replaced and the name of the command that made it, which undo and redo
// report in the main window's status bar. The document of the current video
// owns the one history; it belongs to one video and is forgotten when
// another is selected.

#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "core/editing/edit_history.hpp"

namespace velt::gui {

class UndoHistory {
public:
    enum class Direction { back, forward };

    // The file went from `before` (none when it did not exist) to `after`
    // under the command `name`. `version` is version() when the text before
    // was read: a rewrite recorded since then replaced that one's text.
    void record(const std::string& data_path, const std::optional<std::string>& before,
                const std::string& after, const QString& name, uint64_t version);

    // Whether a step in `direction` leads somewhere for the file `data_path`.
    bool can_step(const std::string& data_path, Direction direction) const;
    // The text the file holds after the last step.
    const std::string& current() const { return steps_.current(); }
    // Takes a step and returns the text the file is to hold; `name` becomes
    // the name of the command undone or redone. Only when can_step().
    std::string step(Direction direction, QString& name);
    // Takes back a step whose text could not be written.
    void take_back(Direction direction);

    void clear();
    uint64_t version() const { return steps_.version(); }
    size_t undo_levels() const { return steps_.undo_levels(); }
    size_t redo_levels() const { return steps_.redo_levels(); }

private:
    void name_recorded_step(const QString& name, bool added);

    std::string data_path_;  // the file the steps belong to
    EditHistory steps_;
    // The commands of the steps, oldest first, beside the steps themselves.
    std::deque<QString> undo_names_;
    std::deque<QString> redo_names_;
};

// The data file of a video as it stood before a rewrite that the program
// does not make through the document (a tracking run writes its own file).
class DataFileSnapshot {
public:
    // The data file at `data_path`.
    explicit DataFileSnapshot(std::string data_path);

    // Once the file has been rewritten: when it belongs to the current video
    // and changed, the document's history keeps the text it replaced, under
    // the command the user gave last when the snapshot was taken.
    void record() const;

private:
    std::string data_path_;
    std::optional<std::string> before_;
    QString command_;
    uint64_t version_ = 0;
};

// The command the user gave last, as its menu item or button reads; the
// rewrites made while it runs are named after it.
void note_command(const QString& command);
const QString& last_command();

// Notes every button the user presses in any window (a generic confirming
// button, "Ok", leaves the command that opened its form as the name).
void note_pressed_buttons();

// The text of the file at `path`; none when it cannot be read.
std::optional<std::string> text_on_disk(const std::string& path);

}  // namespace velt::gui
