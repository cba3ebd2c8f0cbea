/*
 * Holds the state of the current video and reports changes to the views by signals. A new data
 * text runs through show_data_text(), which always sends the header but sends data_shown only
 * while the data file is flagged as shown and exists. Rewrites reach the history with their
 * contents before and after; undo and redo share step(), which compares the files with the disk,
 * writes them, moves the history and then reloads the text.
 */
#include "gui/base/document.hpp"

#include <filesystem>

#include "core/common/file_io.hpp"
#include "core/track/arena_files.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "core/tracking/data_targets.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/translate.hpp"

namespace velt::gui {

std::string Document::data_path() const {
    if (video_path_.empty()) return {};
    return arena_.empty() ? fname_to_data(video_path_) : arena_data_path(video_path_, arena_);
}

void Document::set_arenas(std::vector<std::string> names) {
    arenas_ = std::move(names);
    // Without arenas the name becomes empty, which makes data_path() fall back to the data file of
    // the whole video.
    arena_ = arenas_.empty() ? std::string() : arenas_.front();
    emit arenas_changed();
}

void Document::set_video(std::string path) {
    // The steps that can be undone belong to the data file of one video.
    if (path != video_path_) history_.clear();
    // Selecting the same path again keeps the undo history but still drops the mask and, through
    // rename_video(), the background.
    mask_image_.reset();
    // The test spares listeners an arenas_changed when the previous video had no arenas either.
    if (!arenas_.empty()) set_arenas({});
    rename_video(std::move(path));
}

void Document::rename_video(std::string path) {
    video_path_ = std::move(path);
    invalidate_background();
}

void Document::clear_video() {
    set_video({});
    // set_video() leaves the text alone, so it has to be emptied here.
    data_text_.clear();
}

void Document::reset() {
    clear_video();
    data_flag_ = false;
    animal_id_ = 1;
    header_fields_ = {};
    covered_range_.reset();
}

void Document::set_data_text(std::string text) {
    data_text_ = std::move(text);
    show_data_text();
}

void Document::show_data_text() {
    emit header_changed(QString::fromStdString(header_text(data_text_)));
    std::error_code error;
    // With the error_code overload a failing check does not throw but counts as a missing file.
    // The flag is then dropped, so later texts refresh only the header until the flag is set
    // again.
    if (!data_flag_ || video_path_.empty() || !std::filesystem::exists(data_path(), error)) {
        data_flag_ = false;
        return;
    }
    emit data_shown();
}

void Document::hide_data_text() {
    emit data_hidden();
    covered_range_.reset();
    emit header_changed({});
}

void Document::set_data_text_unshown(std::string text) { data_text_ = std::move(text); }

std::string Document::read_data_text() const {
    if (video_path_.empty()) return {};
    auto text = read_regular_file(data_path());
    return text.ok() ? std::move(text.value()) : std::string();
}

void Document::set_calibration(double coefficient, std::string units) {
    header_fields_.coefficient = coefficient;
    header_fields_.units = std::move(units);
}

void Document::set_coord_format(std::string format) {
    header_fields_.coord_format = std::move(format);
}

// Copies single fields, so the calibration and the coordinate format set for later runs survive.
void Document::take_run_header(const HeaderFields& run, bool with_animals) {
    header_fields_.frame_count = run.frame_count;
    header_fields_.duration = run.duration;
    if (with_animals) header_fields_.animals = run.animals;
}

void Document::invalidate_background() {
    background_cache_.invalidate();
    automatic_background_ = false;
}

void Document::store_background(const cv::Mat& grey) {
    background_cache_.store(grey);
    automatic_background_ = false;
}

void Document::choose_automatic_background(const cv::Mat& floor) {
    // An empty `floor` leaves the cached picture as it was; the flag is set either way.
    if (!floor.empty()) background_cache_.store(floor);
    automatic_background_ = true;
}

bool Document::require_video(const QString& command) const {
    if (!video_path_.empty()) return true;
    show_info(main_window(), command, "Select a video first (File > Select).");
    return false;
}

Status Document::commit(std::string text, const QString& command) {
    const std::string path = data_path();
    // The old content has to be read before write_text() replaces it, or there would be nothing to
    // go back to. The version is taken before the write as well, so it describes the history as it
    // stood when the command began.
    Result<FileContent> before = content_on_disk(path);
    const uint64_t version = history_.version();
    WrittenText written = write_text(path, std::move(text));
    // The text was moved into write_text(), which hands it back in its result; from here on
    // data_text_ holds it.
    set_data_text(std::move(written.text));
    // What the file holds now is the text just written: no need to read it back.
    if (written.status.ok() && before) {
        // If the old content could not be read, no step is recorded, yet the status returned is
        // still that of the write.
        history_.record({{path, std::move(before.value()), data_text_}},
                        (command.isEmpty() ? last_command() : command).toStdString(), version);
    }
    return written.status;
}

void Document::record_rewrite(const std::string& video, std::vector<FileChange> before,
                              const QString& command, uint64_t version) {
    // The current video may have changed since the files were written, and this history belongs to
    // the current one only.
    if (video.empty() || video_path_.empty() || !same_file(video, video_path_)) return;
    for (FileChange& file : before) {
        auto after = content_on_disk(file.path);
        // One file that cannot be read drops the whole step, so no step is recorded with an
        // incomplete set of new contents.
        if (!after) return;
        file.after = std::move(after.value());
    }
    history_.record(std::move(before), (command.isEmpty() ? last_command() : command).toStdString(),
                    version);
}

void Document::undo() { step(FilesHistory::Direction::back); }

void Document::redo() { step(FilesHistory::Direction::forward); }

void Document::step(FilesHistory::Direction direction) {
    const bool back = direction == FilesHistory::Direction::back;
    if (!history_.can_step(direction)) {
        emit told(translate(back ? "Nothing to undo" : "Nothing to redo"));
        return;
    }
    // In both directions `before` is what the disk should hold now. After a commit that turned A
    // into B, undo therefore expects to find B.
    const std::vector<FileChange> files = history_.next(direction);
    // Writing over a file someone else has changed would lose their change.
    for (const FileChange& file : files) {
        const Result<FileContent> on_disk = content_on_disk(file.path);
        // A file that cannot be read counts as changed. The loop checks the whole list before
        // anything is written, so a mismatch in the last file still leaves the others untouched.
        if (!on_disk || *on_disk != file.before) {
            history_.clear();
            emit failed(QString::fromStdString(file.path) +
                        " has changed since VELT last wrote it, so its earlier versions can no "
                        "longer be brought back.");
            return;
        }
    }
    std::error_code error;
    // Asked before the files are replaced, since the step itself may create or remove the data
    // file.
    const bool existed = std::filesystem::exists(data_path(), error);
    // On failure the history is not moved, so the same step remains the next one.
    if (const Status put = put_in_place(files); !put) {
        emit failed(QString::fromStdString(put.error()));
        return;
    }
    // Read before the history moves; afterwards next_name() would refer to another step.
    const QString name = QString::fromStdString(history_.next_name(direction));
    history_.step(direction);
    show_rewound_data(existed);
    const QString done = translate(back ? "Undone: %1" : "Redone: %1").arg(name);
    // A step without a name gets the plain wording, without the placeholder.
    emit rewound(name.isEmpty() ? translate(back ? "Undone" : "Redone") : done);
}

void Document::show_rewound_data(bool existed) {
    std::error_code error;
    if (std::filesystem::exists(data_path(), error)) {
        // A track brought back is shown as the run that wrote it showed it.
        if (!existed) data_flag_ = true;
        // The flag must be set by now, because show_data_text() tests it before sending
        // data_shown.
        set_data_text(read_data_text());
    } else {
        data_flag_ = false;
        // Emptied before the views are told, so a listener that reads the text finds none.
        data_text_.clear();
        hide_data_text();
    }
    announce_animals();
}

Document& document() {
    static Document instance;
    return instance;
}

}  // namespace velt::gui
