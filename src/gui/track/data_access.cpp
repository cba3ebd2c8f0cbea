/*
 * Gets the current video's track data for the windows and writes edited tracks back. Text comes
 * from the document's data text, or from the data file while that text is empty, and its lines are
 * checked before a whole track is parsed from it. Lines typed in the track view skip that check.
 * The read_ functions return their error to the caller; the get_coordinates functions build on
 * them or on the core readers, show the error and return an empty track. Writing goes from
 * write_track through commit_text to the document.
 */
#include "gui/track/data_access.hpp"

#include <QPlainTextEdit>
#include <filesystem>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/state.hpp"

namespace velt::gui {

namespace {

void report(const std::string& error, QWidget* parent = nullptr) {
    show_error(parent ? parent : main_window(), QString::fromStdString(error));
}

// The current video's data: its data text, or while that is empty its data
// file. Without a file that is no error unless `needs_file`.
Result<std::string> current_data(bool needs_file) {
    // A data text that differs from the file wins, for example a new track that could not be
    // written.
    if (!document().data_text().empty()) return document().data_text();
    const std::string path = document().data_path();
    std::error_code error;
    // The error_code overload keeps exists() from throwing; a failed query counts as no file and
    // gives empty text.
    if (!needs_file && (document().video_path().empty() || !std::filesystem::exists(path, error))) {
        return std::string();
    }
    return read_regular_file(path);
}

// Passes when every line of the blocks of `text` reads; else the error
// names the data file and the line.
Status check_lines(std::string_view text) {
    const Status lines = check_data_lines(text);
    if (lines.ok()) return lines;
    return Error{document().data_path() + ": " + lines.error()};
}

}  // namespace

Result<Track> read_current_track() {
    // The choice rests on the data text alone, not on what the data file holds.
    if (is_multi_animal(document().data_text())) return read_animal_track(document().animal_id());
    auto text = current_data(false);
    if (!text) return error_of(text);
    if (const Status lines = check_lines(*text); !lines) return error_of(lines);
    return velt::get_coordinates(*text, document().animal_id());
}

Result<Track> read_animal_track(int64_t n) {
    auto text = current_data(true);
    if (!text) return error_of(text);
    if (const Status lines = check_lines(*text); !lines) return error_of(lines);
    return velt::get_coordinates_mul(*text, n);
}

std::string get_variable(std::string_view key) {
    return velt::get_variable(document().data_text(), key);
}

std::string get_variable_file(std::string_view key, const std::string& path) {
    auto value = velt::get_variable_file(key, path);
    if (!value) {
        report(value.error());
        return {};
    }
    return *value;
}

std::string track_view_text() {
    const QPlainTextEdit* view = track_view();
    return view ? view->toPlainText().toStdString() : std::string();
}

Track get_coordinates(bool from_track_view) {
    if (is_multi_animal(document().data_text()))
        return get_coordinates_mul(from_track_view, document().animal_id());
    if (from_track_view) {
        // The view's lines are read against the data text, without falling back to the data file.
        return velt::get_coordinates(document().data_text(), document().animal_id(),
                                     track_view_text());
    }
    auto track = read_current_track();
    if (!track) {
        report(track.error());
        return {};
    }
    // *track is an lvalue inside the Result, so a plain return would copy the whole track.
    return std::move(*track);
}

Track get_coordinates_mul(bool from_track_view, int64_t n) {
    if (!from_track_view) {
        auto track = read_animal_track(n);
        if (!track) {
            report(track.error());
            return {};
        }
        return std::move(*track);
    }
    const std::string view = track_view_text();
    // Leaves before the data is read, so an empty view never raises a dialog about a missing data
    // file.
    if (view.empty()) return {};
    auto text = current_data(true);
    if (!text) {
        report(text.error());
        return {};
    }
    return velt::get_coordinates_mul(*text, n, view);
}

Track get_coordinates_file(const std::string& path) {
    auto track = velt::get_coordinates_file(path);
    if (!track) {
        report(track.error());
        return {};
    }
    return std::move(*track);
}

bool commit_text(std::string text, QWidget* error_parent) {
    const Status written = document().commit(std::move(text));
    if (written.ok()) return true;
    report(written.error(), error_parent);
    return false;
}

bool write_track(const Track& track, QWidget* error_parent) {
    // Only the text is built here; the document and the file stay as they were until commit_text.
    auto text = replace_track(document().data_text(), track, document().animal_id());
    if (!text) {
        // The data text is still the old one, and it is shown again before the error is reported.
        document().show_data_text();
        report(text.error(), error_parent);
        return false;
    }
    return commit_text(std::move(*text), error_parent);
}

}  // namespace velt::gui
