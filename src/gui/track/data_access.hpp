#pragma once
// The track data of the current video as the windows see it: header values
// of document().data_text(), its coordinates (also those the main window's track
// view shows), and writing a new data text back to its file. Failures that
// the user must see go to an error dialog; the callers get empty results.

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"
#include "core/track/data_writer.hpp"

namespace velt::gui {

// The value of a header key of the current data text; empty when absent.
std::string get_variable(std::string_view key);

// The value of a header key in the data file at `path`. A file that cannot
// be read, or is no regular file (a named pipe is not waited on), shows an
// error dialog on the main window and gives empty text.
std::string get_variable_file(std::string_view key, const std::string& path);

// The text of the main window's track view; empty without a track view.
std::string track_view_text();

// The current animal's track (document().animal_id() for a multi-animal
// file) from the data text, or while that is empty from the data file when
// there is one (no file: an empty track). The error, naming the data file,
// when the file cannot be read or is no regular file, or when a line of its
// blocks does not read (check_data_lines): a short track never passes for
// the whole one.
Result<Track> read_current_track();

// The track of animal `n` (from 1) likewise; the data file, when the data
// text is empty, must exist.
Result<Track> read_animal_track(int64_t n);

// The current animal's track: read_current_track, its error shown in a
// dialog on the main window with an empty track instead; or, with
// `from_track_view`, only what the track view shows (lines that do not read
// skipped: the view is being typed in, and Save checks it).
Track get_coordinates(bool from_track_view);

// The track of animal `n` (from 1): read_animal_track, its error shown in a
// dialog on the main window with an empty track instead. With
// `from_track_view`, only the lines of that block the view shows, none when
// it is empty.
Track get_coordinates_mul(bool from_track_view, int64_t n);

// The first block of the data file at `path`; an error dialog on the main
// window and an empty track when it cannot be read.
Track get_coordinates_file(const std::string& path);

// Rewrites the current video's data file with `text` as a step that can be
// undone; the data text holds it and is shown, also when writing failed. A
// failed write shows its error on `error_parent` (the main window when null).
// Returns whether the file was written.
bool commit_text(std::string text, QWidget* error_parent = nullptr);

// Writes `track` as the chosen animal's track of the current video's data
// file (kept header, the file's Format, other blocks as they are), then
// commit_text.
bool write_track(const Track& track, QWidget* error_parent = nullptr);

}  // namespace velt::gui
