#include "gui/app/undo_history.hpp"

#include "core/common/file_io.hpp"
#include "core/editing/edit_history.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/app/current_video.hpp"
#include "gui/app/dialogs.hpp"
#include "gui/app/main_widgets.hpp"
#include "gui/app/state.hpp"

namespace velt::gui {

namespace {

struct UndoHistory {
    std::string data_path;  // the file the steps belong to
    EditHistory steps;
};

UndoHistory& history() {
    static UndoHistory instance;
    return instance;
}

std::string current_data_path() {
    const std::string& video = state().video_path;
    return video.empty() ? std::string() : fname_to_data(video);
}

std::optional<std::string> file_text(const std::string& path) {
    auto text = read_file(path);
    if (!text) return std::nullopt;
    return std::move(text.value());
}

enum class Direction { back, forward };

void step(Direction direction) {
    UndoHistory& h = history();
    const std::string path = current_data_path();
    if (path.empty() || path != h.data_path) return;
    if (direction == Direction::back ? !h.steps.can_undo() : !h.steps.can_redo()) return;

    // Writing over a file someone else has changed would lose their change.
    const std::optional<std::string> on_disk = file_text(path);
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
    set_data_text(std::move(text));
    on_draw(true);
}

}  // namespace

DataFileSnapshot::DataFileSnapshot() : DataFileSnapshot(state().video_path) {}

DataFileSnapshot::DataFileSnapshot(const std::string& video_path)
    : data_path_(video_path.empty() ? std::string() : fname_to_data(video_path)),
      before_(data_path_.empty() ? std::nullopt : file_text(data_path_)),
      version_(history().steps.version()) {}

void DataFileSnapshot::record() const {
    if (data_path_.empty() || data_path_ != current_data_path()) return;
    UndoHistory& h = history();
    if (h.data_path != data_path_) {
        h.steps.clear();
        h.data_path = data_path_;
    }
    const std::optional<std::string> after = file_text(data_path_);
    if (!after) return;
    // A rewrite recorded since the snapshot (an edit during a tracking run)
    // left the text that this one replaced.
    const bool overtaken = h.steps.version() != version_ && !h.steps.empty();
    if (overtaken) {
        const std::string replaced = h.steps.current();
        h.steps.record(replaced, *after);
    } else if (before_) {
        h.steps.record(*before_, *after);
    }
}

void undo_data_file() { step(Direction::back); }

void redo_data_file() { step(Direction::forward); }

void clear_undo_history() {
    history().steps.clear();
    history().data_path.clear();
}

size_t undo_levels() { return history().steps.undo_levels(); }

size_t redo_levels() { return history().steps.redo_levels(); }

}  // namespace velt::gui
