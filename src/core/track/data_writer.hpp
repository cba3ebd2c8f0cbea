#pragma once
// Building and writing data files. Every writer of the program composes its
// new text here and writes it through write_data_file, so that all data
// files share one layout and one crash-safe write.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"
#include "core/track/header_fields.hpp"

namespace velt {

// A new data text and how writing it went. The text is kept even when the
// write failed, so that the program can still show the unsaved result.
struct WrittenText {
    std::string text;
    Status status;
};

// Writes `text` whole to `path` through a temporary file renamed over the
// target: a crash or a full disk leaves the old file or the new one, never a
// truncated one. An existing file keeps its permission bits; a new one gets
// 0644 less the umask.
Status write_data_file(const std::filesystem::path& path, std::string_view text);

// `header`, then one block per track ("\n[\n", the lines joined by "\n",
// "\n]"; blocks joined by "\n"), each record formatted with `format`. A track
// without records gives the block "[", "", "]"; no track gives the header.
std::string compose_data_text(std::string_view header, std::span<const Track> tracks,
                              std::string_view format);

// A new single-animal file: make_data_fields(fields), the track formatted with
// the template that its Format line gives (fields.coord_format without
// surrounding blanks; the default template when that is empty).
std::string compose_single(const HeaderFields& fields, const Track& track);

// A new multi-animal file: make_data_fields_multiple(fields, number of
// tracks), every track formatted with the default template.
std::string compose_multiple(const HeaderFields& fields, std::span<const Track> tracks);

// `data_text` with the track of the chosen animal replaced, written in the
// text's own Format after its kept header. A single-animal text becomes the
// header and one block; in a multi-animal text only block `animal_id` takes
// `track`, every other block being read back and written again in the same
// Format. An error, and no text, when a multi-animal text has no such block
// or when the text's lines cannot all be read (check_data_lines).
Result<std::string> replace_track(std::string_view data_text, const Track& track,
                                  int64_t animal_id);

// `data_text`'s kept header followed by one block per track in `format`.
std::string replace_all_tracks(std::string_view data_text, std::span<const Track> tracks,
                               std::string_view format);

// Writes `text` to `path` (write_data_file) and hands the text back with
// the outcome.
WrittenText write_text(const std::filesystem::path& path, std::string text);

// replace_track, then write_text. When there is no block to replace, nothing
// is written and the text stays `data_text`.
WrittenText write_track(const std::filesystem::path& path, std::string_view data_text,
                        const Track& track, int64_t animal_id);

}  // namespace velt
