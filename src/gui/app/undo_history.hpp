#pragma once
// Undo and redo of the rewrites of the current video's data file. Every
// command that rewrites the file from the program (the editors' removals,
// Save, smoothing, a tracking run) takes a snapshot of the file before and
// records it once the file has been written; Ctrl+Z in the main window
// writes the text back, Ctrl+Shift+Z the text it replaced. The history
// belongs to one video and is forgotten when another is selected. Each step
// carries the name of the command that made it, which undo and redo report
// in the main window's status bar.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace velt::gui {

// The data file of a video as it stood when the snapshot was taken.
class DataFileSnapshot {
public:
    // The current video's data file.
    DataFileSnapshot();
    // The data file of the video at `video_path`.
    explicit DataFileSnapshot(const std::string& video_path);

    // Once the file has been rewritten: when it belongs to the current video
    // and changed, the history keeps the text it replaced, under the name
    // `command`, or without one under the command the user gave last (the
    // menu item or button, see note_command). A rewrite that another one
    // overtook in the meantime replaced that one's text.
    void record(const QString& command = {}) const;

private:
    std::string data_path_;
    std::optional<std::string> before_;  // none when the file did not exist
    QString command_;
    uint64_t version_ = 0;
};

// The command the user gave last, as its menu item or button reads; the
// snapshots taken while it runs are named after it.
void note_command(const QString& command);

// Notes every button the user presses in any window (a generic confirming
// button, "Ok", leaves the command that opened its form as the name).
void note_pressed_buttons();

// Ctrl+Z: the data file goes back to the text before the last rewrite, and
// the status bar says which command was undone, or that there is nothing to
// undo. A file changed by another program since the
// last rewrite is left alone: the history is forgotten and the user told.
void undo_data_file();

// Ctrl+Shift+Z: the rewrite undone last is made again; the status bar says so.
void redo_data_file();

// Forgets every step.
void clear_undo_history();

// How many steps can be undone and redone now.
size_t undo_levels();
size_t redo_levels();

}  // namespace velt::gui
