/*
 * Opens videos and keeps the track view, slider and selects in step with the document. A selection
 * first resolves and checks the chosen file and only then makes it current, so a failed choice
 * leaves the current video alone. The data text is then read, the background fetched and the view
 * filled. show_coords_gradually_mul copies a window of the data text into the view and notes which
 * range it covers; update_gui_file writes edits back to that range. Handlers for slider, animal
 * and arena end in the same showing and drawing steps, and signal blockers keep them from setting
 * each other off.
 */
#include "gui/shell/video_selection.hpp"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <filesystem>
#include <iostream>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/redirect.hpp"
#include "core/track/track_view.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/menu.hpp"
#include "gui/shell/recent_menu.hpp"
#include "gui/vid/arenas_window.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

// Null until the main window has registered its slider, so callers check it.
QSlider* slider() { return state().sliders.value("main_slider"); }

// Sets the slider's maximum without moving it through its change handler.
void set_slider_maximum(long long maximum) {
    if (QSlider* s = slider()) {
        const QSignalBlocker quiet(s);
        s->setMaximum(static_cast<int>(maximum));
    }
}

// The file the user meant: a chosen data file stands for the video beside it.
Result<std::string> resolve_choice(const std::string& chosen) {
    if (!is_data_path(chosen)) return chosen;
    auto video = video_for_data(chosen);
    if (!video.ok()) return video;
    // The hint appears only after a video was found for the data file; otherwise the caller
    // reports the error.
    show_info(main_window(), "File Selection Info",
              "Next time select target video file, not its data.");
    return video;
}

// The first frame of a video about to become current; a file that is no
// readable video is reported and the current video stays as it was.
Result<QImage> first_frame_of(const std::string& path) {
    auto frame = get_first_frame(path);
    if (!frame.ok()) return frame;
    // A read can succeed and still give an empty picture; that counts as a failure too, so callers
    // may rely on having a frame.
    if (frame->isNull()) return Error{"No frame of " + path + " can be read."};
    return frame;
}

// The Animal ID options "1" to the number of animals the data text has.
QStringList animal_options(const std::string& data_text) {
    QStringList options;
    // A count of 3 gives "1", "2", "3"; a count of 0 gives an empty list.
    const int64_t count = animal_count(data_text);
    for (int64_t i = 1; i <= count; ++i) options << QString::number(i);
    return options;
}

// Replaces the options in one of two ways. With select_first the first one is chosen and
// on_animal_changed runs; without it the current choice is kept and no handler runs.
void set_animal_options(const QStringList& options, bool select_first) {
    QComboBox* select = state().animal_select;
    if (!select) return;
    if (select_first) {
        {
            const QSignalBlocker quiet(select);
            select->clear();
            select->addItems(options);
            // Clearing the choice while signals are blocked makes the next call a real change, so
            // the handler runs even if "1" was current before and is current again.
            select->setCurrentIndex(-1);
        }
        select->setCurrentIndex(options.isEmpty() ? -1 : 0);
        return;
    }
    const QSignalBlocker quiet(select);
    const QString current = select->currentText();
    select->clear();
    select->addItems(options);
    // findText gives -1 when the old choice is gone, for example "3" when only two animals are
    // left; then no option is selected.
    select->setCurrentIndex(select->findText(current));
}

// An empty result means that there is no folder to suggest, either because no video is open or
// because its folder cannot be listed.
QString dialog_start_folder() {
    const std::string& current = document().video_path();
    if (current.empty()) return {};
    const QString folder = QFileInfo(QString::fromStdString(current)).absolutePath();
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) {
        handle_error(folder + ": the folder cannot be listed");
        return {};
    }
    return folder;
}

QString ask_video(const QString& caption) {
    return ask_open_file(main_window(), caption, dialog_start_folder());
}

// The steps every selection shares: redirect, check, make current.
bool make_current(const QString& chosen, QImage& first_frame) {
    auto video = resolve_choice(chosen.toStdString());
    if (!video.ok()) {
        handle_error(video.error());
        return false;
    }
    auto frame = first_frame_of(*video);
    if (!frame.ok()) {
        handle_error(frame.error());
        return false;
    }
    // The first change to the document, after both checks have passed. The arenas are loaded next
    // because they belong to the video that has just become current.
    document().set_video(std::move(*video));
    load_video_arenas();
    first_frame = std::move(frame.value());
    return true;
}

// Shows the current video afresh. The old background is dropped before get_bg is asked for one,
// and the data text stays hidden until the background and animal options are dealt with. A
// background error is reported but does not stop the data from being shown.
void reopen_with_frame(const QImage& first_frame, bool with_recent, bool refresh_animals) {
    if (with_recent) {
        // The list has to be written first, because the menu is rebuilt from the file.
        update_recent();
        rebuild_recent_menu();
    }
    document().invalidate_background();
    show_in_display(first_frame);
    if (QWidget* main = main_window()) {
        main->setWindowTitle(
            QString("VELT [%1]").arg(QString::fromStdString(document().video_path())));
    }
    document().set_data_text_unshown(document().read_data_text());
    document().hide_data_text();

    auto background = get_bg();
    if (!background.ok()) handle_error(background.error());

    // Keeps the chosen animal and runs no handler; the data is shown once, by the last line.
    if (refresh_animals) set_animal_options(animal_options(document().data_text()), false);
    document().show_data_text();
}

}  // namespace

void on_select() {
    const QString chosen = ask_video("Select");
    if (chosen.isEmpty()) return;
    QImage first_frame;
    if (!make_current(chosen, first_frame)) return;
    // The flag is only raised here; show_coords_gradually_mul lowers it when it finds no data
    // file.
    if (std::filesystem::exists(document().data_path())) document().set_data_flag(true);
    reopen_with_frame(first_frame, true, false);
}

void on_select_arg(const QString& path) {
    if (path.isEmpty()) return;
    QImage first_frame;
    if (!make_current(path, first_frame)) return;
    // Raised without looking for the file, since show_coords_gradually_mul checks that before it
    // shows anything. The recent list is left as it is.
    document().set_data_flag(true);
    reopen_with_frame(first_frame, false, true);
}

// Takes its background from get_bg_mul and selects the first animal, which runs on_animal_changed.
// Neither the recent list nor the window title is changed.
void on_pairwise_select() {
    const QString chosen = ask_video("Select");
    if (chosen.isEmpty()) return;
    QImage first_frame;
    if (!make_current(chosen, first_frame)) return;
    document().set_data_text_unshown(document().read_data_text());
    set_animal_options(animal_options(document().data_text()), true);
    document().invalidate_background();
    show_in_display(first_frame);
    auto background = get_bg_mul(document().video_path());
    if (!background.ok()) handle_error(background.error());
}

void refresh_animal_options() {
    const QComboBox* select = state().animal_select;
    if (!select) return;
    const QStringList options = animal_options(document().data_text());
    // If the chosen ID still exists it is kept silently. If not, the first animal is selected and
    // its handler runs, so the document does not keep an ID that the data lacks.
    set_animal_options(options, !options.contains(select->currentText()));
}

void reopen_video(bool with_recent) {
    auto frame = first_frame_of(document().video_path());
    if (!frame.ok()) {
        handle_error(frame.error());
        return;
    }
    reopen_with_frame(*frame, with_recent, false);
}

void recover_current_video() {
    if (document().video_path().empty()) return;
    // The current path can itself name a data file; it is then replaced by the video beside it
    // before anything is opened.
    if (is_data_path(document().video_path())) {
        auto video = resolve_choice(document().video_path());
        if (!video.ok()) {
            handle_error(video.error());
            return;
        }
        document().rename_video(std::move(*video));
    }
    reopen_video(true);
}

void show_coords_gradually_mul() {
    auto& st = state();
    // Without a video or its data file there is nothing to show, and the flag is lowered to match.
    if (!document().data_flag() || document().video_path().empty() ||
        !std::filesystem::exists(document().data_path())) {
        document().set_data_flag(false);
        return;
    }
    const long long position = slider() ? slider()->value() : 0;
    auto* length_field = qobject_cast<QLineEdit*>(st.entries.value("entry_length").data());
    const size_t length = window_length(length_field ? length_field->text().toStdString() : "");

    const ViewWindow window =
        view_window(document().data_text(), document().animal_id(), position, length);
    // Positions count from 0, so a block of 500 ends at slider position 499.
    set_slider_maximum(static_cast<long long>(window.block_size) - 1);
    if (window.block_size == 0) return;

    // Must come before the view is filled: setPlainText runs update_gui_file, which would
    // otherwise write the new text over the range shown before.
    document().set_covered_range(window.range);
    if (QPlainTextEdit* view = track_view()) {
        const QString text = QString::fromStdString(window.text);
        // Equal text is not set again, because setPlainText would move the cursor and throw away
        // the view's own undo steps.
        if (view->toPlainText() != text) view->setPlainText(text);
    }
}

void show_coords_gradually() { show_coords_gradually_mul(); }

void update_gui_file() {
    QPlainTextEdit* view = track_view();
    // Before the first showing no range is covered, so there is no place to write the text to.
    if (!document().covered_range() || !view) return;
    auto written = write_back(document().data_text(), *document().covered_range(),
                              view->toPlainText().toStdString());
    if (!written) return;
    set_slider_maximum(static_cast<long long>(written->old_block_size) - 1);
    // An edit can make the text longer or shorter, so the next one has to replace the new range
    // and not the old.
    document().set_covered_range(written->range);
    if (written->changed) document().set_data_text_unshown(std::move(written->text));
}

void on_arena_changed(const QString& name) {
    // The name is empty when the select has no current item, and a name already in force needs no
    // reload.
    if (name.isEmpty() || name.toStdString() == document().arena()) return;
    document().set_arena(name.toStdString());
    std::error_code error;
    document().set_data_flag(std::filesystem::exists(document().data_path(), error));
    document().set_data_text_unshown(document().read_data_text());
    refresh_animal_options();
    if (QSlider* s = slider()) {
        // Blocked because on_slider_changed would show and draw before the new data is in place;
        // both happen once at the end.
        const QSignalBlocker quiet(s);
        s->setValue(0);
    }
    document().hide_data_text();
    document().show_data_text();
    on_draw(true);
}

void on_animal_changed(const QString& option) {
    document().set_animal_id(option.toInt());
    // Reads the data file again, so the track below is taken from what is on disk for the new ID.
    document().set_data_text_unshown(document().read_data_text());
    if (document().video_path().empty()) return;
    const Track track = get_coordinates(document().data_text(), document().animal_id());
    set_slider_maximum(static_cast<long long>(track.size()) - 1);
    // Signals are not blocked here: moving back to 0 runs on_slider_changed, which shows the new
    // animal's lines and draws.
    if (QSlider* s = slider()) s->setValue(0);
}

// The argument is not needed, as the position is read from the slider. The text is shown before
// drawing, so the covered range is already up to date.
void on_slider_changed(int) {
    show_coords_gradually_mul();
    on_draw(true);
}

}  // namespace velt::gui
