/*
 * Composes data texts from a header and tracks, and writes them to disk. New texts get a freshly
 * made header, while replacements keep the header of the existing text. Both paths meet in
 * compose_data_text, which lays out the blocks. write_track chains replacement and writing, and a
 * failed replacement ends it before the file is touched.
 */
#include "core/track/data_writer.hpp"

#include <vector>

#include "core/common/file_io.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/coordinate_template.hpp"
#include "core/track/data_file.hpp"

namespace velt {

namespace fs = std::filesystem;

Status write_data_file(const fs::path& path, std::string_view text) {
    // Someone who made a data file read-only for others, or group-writable,
    // keeps that when the program rewrites it.
    return write_file_atomic(path, text, fs::perms(0644), true);
}

std::string compose_data_text(std::string_view header, std::span<const Track> tracks,
                              std::string_view format) {
    const TemplateWriter writer(format);
    std::string text(header);
    for (size_t k = 0; k < tracks.size(); ++k) {
        // From the second track on, the separator also closes the block before it, so only the
        // last block needs closing after the loop.
        text += k == 0 ? "\n[\n" : "\n]\n[\n";
        for (size_t i = 0; i < tracks[k].size(); ++i) {
            if (i > 0) text += '\n';
            text += writer.format(tracks[k][i]);
        }
    }
    if (!tracks.empty()) text += "\n]";
    return text;
}

std::string compose_single(const HeaderFields& fields, const Track& track) {
    HeaderFields used = fields;
    if (trim_blanks(fields.coord_format).empty()) used.coord_format = default_template;
    const std::string header = make_data_fields(used);
    // The template is taken back from the finished header, so the lines match what a reader will
    // find there: "{x}\n{y}" is cut to "{x}" in both places.
    return compose_data_text(header, std::span(&track, 1), data_format(header));
}

std::string compose_multiple(const HeaderFields& fields, std::span<const Track> tracks) {
    const std::string header =
        make_data_fields_multiple(fields, static_cast<int64_t>(tracks.size()));
    return compose_data_text(header, tracks, default_template);
}

Result<std::string> replace_track(std::string_view data_text, const Track& track,
                                  int64_t animal_id) {
    const std::string format = data_format(data_text);
    // Lines that could not be read back are not written; and a Format past the
    // reader's bounds could take minutes to write with.
    if (const Status readable = check_data_lines(data_text); !readable) {
        return error_of(readable);
    }
    // Here animal_id is not looked at.
    if (!is_multi_animal(data_text)) {
        return compose_data_text(kept_header(data_text), std::span(&track, 1), format);
    }
    std::vector<Track> tracks = read_all_blocks(data_text);
    // Checked before the cast below, where an id of 0 would turn into a huge index; id 1 is
    // element 0.
    if (animal_id < 1 || animal_id > static_cast<int64_t>(tracks.size())) {
        return Error{"the data has no track of animal " + std::to_string(animal_id)};
    }
    tracks[static_cast<size_t>(animal_id - 1)] = track;
    return compose_data_text(kept_header(data_text), tracks, format);
}

std::string replace_all_tracks(std::string_view data_text, std::span<const Track> tracks,
                               std::string_view format) {
    return compose_data_text(kept_header(data_text), tracks, format);
}

WrittenText write_text(const fs::path& path, std::string text) {
    Status status = write_data_file(path, text);
    // The text is moved only after the write, which still views it.
    return {std::move(text), std::move(status)};
}

WrittenText write_track(const fs::path& path, std::string_view data_text, const Track& track,
                        int64_t animal_id) {
    auto text = replace_track(data_text, track, animal_id);
    // The caller gets its old text back together with the reason.
    if (!text) return {std::string(data_text), error_of(text)};
    return write_text(path, std::move(*text));
}

}  // namespace velt
