/*
 * Setters here write state() and carry along whatever depends on the changed value. They nest:
 * clear_video goes through set_video and set_video through rename_video, so the cached background
 * is dropped on each of these paths. The stored data text and the shown one are handled apart,
 * which lets a caller change or hide either without the other.
 */
#include "gui/app/current_video.hpp"

#include <QLabel>
#include <QSignalBlocker>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/track/track_view.hpp"
#include "gui/app/dialogs.hpp"
#include "gui/app/main_widgets.hpp"
#include "gui/app/state.hpp"
#include "gui/app/undo_history.hpp"
#include "gui/app/video_selection.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

void show_header(const std::string& text) {
    if (QLabel* header = state().labels.value("vars"))
        header->setText(QString::fromStdString(text));
}

}  // namespace

// The paths are compared before rename_video overwrites the old one. Selecting the same video
// again keeps its undo steps but still drops its mask.
void set_video(std::string path) {
    // The steps that can be undone belong to the data file of one video.
    if (path != state().video_path) clear_undo_history();
    state().mask_image.reset();
    rename_video(std::move(path));
}

void rename_video(std::string path) {
    state().video_path = std::move(path);
    invalidate_background();
}

// Only the stored text is emptied; the header label and track view change when a caller shows or
// hides them.
void clear_video() {
    set_video({});
    state().data_text.clear();
}

void set_data_text(std::string text) {
    state().data_text = std::move(text);
    show_data_text();
}

void show_data_text() {
    show_header(header_text(state().data_text));
    show_coords_gradually_mul();
}

void hide_data_text() {
    if (QPlainTextEdit* view = track_view()) {
        // Blocked signals keep the emptied view from being taken for an edit and written back over
        // the data text.
        const QSignalBlocker quiet(view);
        view->clear();
    }
    state().covered_range.reset();
    show_header({});
}

void set_data_text_unshown(std::string text) { state().data_text = std::move(text); }

// An unreadable file and an empty one both give an empty string, so callers cannot tell them
// apart.
std::string read_data_text() {
    const std::string& video = state().video_path;
    if (video.empty()) return {};
    auto text = read_file(fname_to_data(video));
    return text.ok() ? std::move(text.value()) : std::string();
}

void set_mask_image(std::optional<cv::Mat> mask) { state().mask_image = std::move(mask); }

void invalidate_background() { bg_cache().invalidate(); }

void store_background(const cv::Mat& grey) { bg_cache().store(grey); }

bool require_video(const QString& command) {
    if (!state().video_path.empty()) return true;
    show_info(main_window(), command, "Select a video first (File > Select).");
    return false;
}

}  // namespace velt::gui
