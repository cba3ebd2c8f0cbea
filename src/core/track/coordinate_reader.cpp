/*
 * Picks tracks out of a data text and checks that its lines can be read. parse_data_text classes
 * the lines as openers, closers or others and holds the records; the block readers walk those
 * lines in order, tracking which block they are in, and copy the records they want. read_view is
 * the exception: it applies the Format's template directly to the text of the view. The readers
 * pass over lines without a record silently, so get_coordinates_file runs check_data_lines before
 * it reads.
 */
#include "core/track/coordinate_reader.hpp"

#include <string>
#include <unordered_set>

#include "core/common/file_io.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/coordinate_template.hpp"
#include "core/track/data_file.hpp"
#include "core/track/parsed_text.hpp"

namespace velt {

namespace {

// Reads every line of the track view, which holds no block markers of its own.
Track read_view(std::string_view data_text, std::string_view view) {
    // The template comes from the data text, since the view holds coordinate lines without a
    // header.
    const TemplateReader reader(data_format(data_text));
    Track track;
    for_each_line(view, [&](std::string_view line) {
        if (is_block_opener(line) || is_block_closer(line)) return true;
        if (auto record = reader.read(line)) track.push_back(std::move(*record));
        return true;
    });
    return track;
}

// The records of the chosen lines, copied once into a track of exact size.
Track records_of(const ParsedText& parsed, const std::vector<size_t>& chosen) {
    Track track;
    track.reserve(chosen.size());
    for (size_t record : chosen) track.push_back(parsed.records[record]);
    return track;
}

}  // namespace

Track read_first_block(std::string_view data_text) {
    const auto parsed = parse_data_text(data_text);
    std::vector<size_t> chosen;
    bool opened = false;
    // Any further opener before the first closer is skipped, not a new block.
    for (const ParsedLine& line : parsed->lines) {
        // A closer before the first opener is ignored. Once a block is open, the first closer ends
        // the reading, so later blocks are not looked at.
        if (line.kind == LineKind::closer && opened) break;
        if (line.kind == LineKind::opener) opened = true;
        // `record` is an index into parsed->records, negative for a line that has none.
        if (opened && line.record >= 0) chosen.push_back(static_cast<size_t>(line.record));
    }
    return records_of(*parsed, chosen);
}

std::vector<Track> read_all_blocks(std::string_view data_text) {
    const auto parsed = parse_data_text(data_text);
    std::vector<Track> tracks;
    bool inside = false;
    for (const ParsedLine& line : parsed->lines) {
        if (line.kind == LineKind::opener) {
            // An opener starts a new track even if the previous block was not closed, unlike in
            // read_first_block. A block without records leaves an empty track, so that the track
            // at index 2 still belongs to block 3.
            tracks.emplace_back();
            inside = true;
        } else if (line.kind == LineKind::closer) {
            inside = false;
        } else if (inside && line.record >= 0) {
            tracks.back().push_back(parsed->records[static_cast<size_t>(line.record)]);
        }
    }
    return tracks;
}

Track get_coordinates(std::string_view data_text, int64_t animal_id,
                      std::optional<std::string_view> track_view) {
    // Comes before the view is considered: a multi-animal view is matched against the lines of one
    // block instead of being read by itself.
    if (is_multi_animal(data_text)) return get_coordinates_mul(data_text, animal_id, track_view);
    if (track_view) return read_view(data_text, *track_view);
    return read_first_block(data_text);
}

Track get_coordinates_mul(std::string_view data_text, int64_t n,
                          std::optional<std::string_view> track_view) {
    // An empty view shows no track; reading the whole text never depends on it.
    if (n < 1 || (track_view && track_view->empty())) return {};
    std::unordered_set<std::string_view> shown;
    if (track_view) {
        const auto lines = split_lines(*track_view);
        shown.insert(lines.begin(), lines.end());
    }

    const auto parsed = parse_data_text(data_text);
    std::vector<size_t> chosen;
    int64_t block = 0;
    for (const ParsedLine& line : parsed->lines) {
        if (line.kind == LineKind::opener) {
            // Openers number the blocks from 1. For n = 2, the second opener makes `block` 2 and
            // reading starts; a third makes it 3 and ends the loop, even without a closer. If
            // there are fewer than n blocks, the track is empty.
            if (++block > n) break;
            continue;
        }
        if (block != n || line.record < 0) {
            // Closers of earlier blocks are passed over; the one of block n ends the search.
            if (line.kind == LineKind::closer && block == n) break;
            continue;
        }
        // Compares the line's text, so a view line that has been altered or cut off matches
        // nothing.
        if (track_view && !shown.contains(parsed->line_text(line))) continue;
        chosen.push_back(static_cast<size_t>(line.record));
    }
    return records_of(*parsed, chosen);
}

Status check_data_format(std::string_view data_text) {
    const std::string format = data_format(data_text);
    // Built just to see whether the expression compiles within the reader's limits; no line is
    // read here.
    const TemplateReader reader(format);
    if (!reader.ok()) return Error{"The coordinate lines cannot be read: " + reader.error() + "."};
    return {};
}

Status check_data_lines(std::string_view data_text) {
    // The Format goes first: if its expression is unusable, no line can be read, and the message
    // should name the Format rather than a line.
    if (Status format = check_data_format(data_text); !format) return format;
    const auto parsed = parse_data_text(data_text);
    if (parsed->first_unreadable < 0) return {};
    const auto index = static_cast<size_t>(parsed->first_unreadable);
    std::string_view line = parsed->line_text(parsed->lines[index]);
    // A line can be as long as the file: the message shows its start.
    constexpr size_t shown = 80;
    std::string quoted(line.substr(0, shown));
    // 80 characters are quoted whole; from 81 on the dots show that the line was cut.
    if (line.size() > shown) quoted += "...";
    return Error{"line " + std::to_string(index + 1) + ", \"" + quoted +
                 "\", does not read as a coordinate line of the Format \"" +
                 data_format(data_text) + "\""};
}

Result<Track> get_coordinates_file(const std::filesystem::path& path) {
    auto content = read_regular_file(path);
    if (!content) return error_of(content);
    if (const Status readable = check_data_lines(*content); !readable) {
        return Error{path.string() + ": " + readable.error()};
    }
    return read_first_block(*content);
}

}  // namespace velt
