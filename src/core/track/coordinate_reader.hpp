#pragma once
// Reading tracks back from a data text. Every reader takes the template from
// the text's own Format line and skips lines its expression does not match;
// records come in the order of their lines, unsorted and ungapped. A short
// track must never pass for the whole one, so whoever reads a text from a
// file checks it with check_data_lines first and reports what it finds.
//
// Track-view mode: `track_view` holds the text of the main window's track
// view (a window of consecutive coordinate lines of the current track), and
// the readers return only what it shows. Without it they read the data text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The track of the current animal. A multi-animal text (Version "v2-m")
// gives get_coordinates_mul(data_text, animal_id, track_view). Otherwise,
// without a view: the lines of the first block; with a view: every line of
// the view, markers skipped, read with the data text's template.
Track get_coordinates(std::string_view data_text, int64_t animal_id,
                      std::optional<std::string_view> track_view = std::nullopt);

// The track of animal `n` (counting from 1): the lines of the n-th block.
// With a view, only the lines that also stand, character for character, in
// the view; an empty view then gives an empty track.
Track get_coordinates_mul(std::string_view data_text, int64_t n,
                          std::optional<std::string_view> track_view = std::nullopt);

// The track of the first block, whatever the text's Version says.
Track read_first_block(std::string_view data_text);

// The tracks of every block, in block order.
std::vector<Track> read_all_blocks(std::string_view data_text);

// Whether the coordinate lines of `data_text` can be read at all: the
// error of its Format's expression (one that does not compile, or "this
// Format is too complex to read"). The readers above read no line of a text
// that fails it.
Status check_data_format(std::string_view data_text);

// check_data_format, then whether every line inside a block reads: blank
// lines and the block markers are no coordinate lines, any other line that
// the template does not read is an error naming the first such line (its
// number in the text, from 1, and its start) and the Format.
Status check_data_lines(std::string_view data_text);

// The first block of the data file at `path`, which must be a regular file
// (a named pipe is refused, not waited on); the read error when it cannot be
// read, check_data_lines' error after the path when its lines cannot be.
Result<Track> get_coordinates_file(const std::filesystem::path& path);

}  // namespace velt
