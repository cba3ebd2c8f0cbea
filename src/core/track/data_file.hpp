#pragma once
// The per-video data file: its name, its header of "Key: value" lines and
// how header values are looked up. Layout of a file:
//   single animal: header "\n[\n" lines "\n]"
//   several:       header "\n[\n" lines of animal 1 "\n]\n[\n" lines of animal 2 ... "\n]"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/track/header_fields.hpp"

namespace velt {

// The data file of a video: the same folder and name with the file name's
// last extension replaced by ".data", or ".data" appended when the file name
// has no extension (a folder's dots are never touched, so two videos in one
// folder never share a data file).
std::string fname_to_data(std::string_view video_path);

// The data file path of a video chosen by path; the same mapping.
inline std::string vid_data(std::string_view video_path) { return fname_to_data(video_path); }

// The value of header key `key` in `data_text`: the rest of the first line
// (before the first block opener) holding "<key>: " followed by at least one
// character, trailing blanks and carriage returns included. Empty when no
// header line has it. The key is plain text, never pattern syntax.
std::string get_variable(std::string_view data_text, std::string_view key);

// get_variable on the content of the file at `path`; the read error when the
// file cannot be read or is no regular file (a named pipe is not waited on).
Result<std::string> get_variable_file(std::string_view key, const std::filesystem::path& path);

// Whether `units` can name the units of a calibration. They stand on one
// header line, so a line feed or carriage return is refused, and so is ": ",
// which get_variable would take for the start of a later header value.
Status check_units(std::string_view units);

// The header of a single-animal file built from `fields` (Version "v2",
// Format `coord_format`, Coefficient and Units only when a unit name is set).
// The units and the template are written up to their first line break, so
// that no value can add lines of its own to the header (check_units and
// check_coordinate_template refuse such values before any run).
std::string make_data_fields(const HeaderFields& fields);

// The header of a multi-animal file: Version "v2-m", the default template as
// Format and an Animals line with `animals`, or with `fields.animals` when
// `animals` is 0. Units as in make_data_fields.
std::string make_data_fields_multiple(const HeaderFields& fields, int64_t animals);

// Whether the coordinate readers treat `data_text` as a multi-animal file:
// its Version value is exactly "v2-m".
bool is_multi_animal(std::string_view data_text);

// The blocks of `data_text`: its lines that are exactly "[".
size_t count_blocks(std::string_view data_text);

// How many animals `data_text` has, numbered from 1: its "Animals" value (1
// without one, 0 when it is not a whole number), but never more than the
// blocks the text really has, nor than 1 when it has none.
int64_t animal_count(std::string_view data_text);

// Everything of `data_text` before its first block opener, without the line
// feed in front of the opener; the whole text when it has no block.
std::string_view kept_header(std::string_view data_text);

// The coordinate line template of `data_text`: the rest of the first line
// that begins with "Format:", blanks removed at both ends; empty when there is
// no such line. Readers and writers both use it, so what is written reads back.
std::string data_format(std::string_view data_text);

}  // namespace velt
