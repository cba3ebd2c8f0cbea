#pragma once
// The window's side of undo and redo: the files a tracking run is to change,
// taken before it starts, and the name of the command the user gave, which
// undo and redo report in the main window's status bar. The document of the
// current video owns the one history (core/editing/files_history.hpp); it
// belongs to one video and is forgotten when another is selected.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/editing/files_history.hpp"

namespace velt::gui {

// Files of the current video as they stood before a change that the program
// does not make through the document (a tracking run writes its own files).
class FilesSnapshot {
public:
    // The files at `paths`, of the video at `video`, under the command
    // `command` that is to change them.
    FilesSnapshot(std::string video, const std::vector<std::string>& paths, QString command);

    // Once the files have been changed: when `video` is still the current
    // video and any of them changed, the document's history keeps them as one
    // step named after the command.
    void record() const;

private:
    std::string video_;
    std::vector<FileChange> before_;
    // A file that could not be read cannot be brought back: no step then.
    bool readable_ = true;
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

}  // namespace velt::gui
