#include "core/track/data_file.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "core/common/file_io.hpp"
#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

namespace {

std::string printf_text(const char* format, auto... values) {
    const int size = std::snprintf(nullptr, 0, format, values...);
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, values...);
    return text;
}

// `value` up to its first line feed or carriage return: the rest would stand
// on lines of its own, where the lookup would take it for header values.
std::string first_line(std::string_view value) {
    return std::string(value.substr(0, value.find_first_of("\r\n")));
}

// Lines common to both header kinds, up to and including Version.
std::string header_start(const HeaderFields& fields, const char* version) {
    std::string header =
        printf_text("Frames: %" PRId64 "\nDuration: %.3f", fields.frame_count, fields.duration);
    if (!fields.units.empty()) {
        header += printf_text("\nCoefficient: %f", fields.coefficient);
        header += "\nUnits: " + first_line(fields.units);
    }
    header += "\nVersion: ";
    header += version;
    return header;
}

// Last in the header: readers look keys up by name, and older files lack it.
std::string background_line(const HeaderFields& fields) {
    if (fields.background.empty()) return {};
    return "\nBackground: " + first_line(fields.background);
}

}  // namespace

std::string fname_to_data(std::string_view video_path) {
    const size_t name_start = video_path.find_last_of("/\\") + 1;  // npos + 1 == 0
    const size_t dot = video_path.find_last_of('.');
    const bool has_extension = dot != std::string_view::npos && dot >= name_start;
    const std::string_view stem = has_extension ? video_path.substr(0, dot) : video_path;
    return std::string(stem) + ".data";
}

std::string get_variable(std::string_view data_text, std::string_view key) {
    // A plain search: a key is never pattern syntax, so no key can break the lookup.
    const std::string marker = std::string(key) + ": ";
    std::string value;
    bool found = false;
    for_each_line(data_text, [&](std::string_view line) {
        // Only the line's last marker can lack a character after it, so the
        // first marker decides.
        const size_t at = line.find(marker);
        if (at != std::string_view::npos && at + marker.size() < line.size()) {
            value = line.substr(at + marker.size());
            found = true;
        }
        return !found && !is_block_opener(line);
    });
    return value;
}

Result<std::string> get_variable_file(std::string_view key, const std::filesystem::path& path) {
    auto content = read_regular_file(path);
    if (!content) return error_of(content);
    return get_variable(*content, key);
}

Status check_units(std::string_view units) {
    if (units.find_first_of("\r\n") != std::string_view::npos) {
        return Error{"The units cannot hold a line break: they stand on one line of the data file"};
    }
    // The header lookup finds "Key: " anywhere in a line, and the Units line
    // comes before the Version and Format lines.
    if (units.find(": ") != std::string_view::npos) {
        return Error{
            "The units cannot hold a colon followed by a blank: the data file would read "
            "it as another header value"};
    }
    return {};
}

std::string make_data_fields(const HeaderFields& fields) {
    return header_start(fields, "v2") + "\nFormat: " + first_line(fields.coord_format) +
           background_line(fields);
}

std::string make_data_fields_multiple(const HeaderFields& fields, int64_t animals) {
    return header_start(fields, "v2-m") + "\nFormat: " + default_template +
           printf_text("\nAnimals: %" PRId64, animals == 0 ? fields.animals : animals) +
           background_line(fields);
}

bool is_multi_animal(std::string_view data_text) {
    return get_variable(data_text, "Version") == "v2-m";
}

size_t count_blocks(std::string_view data_text) {
    size_t blocks = 0;
    for_each_line(data_text, [&](std::string_view line) {
        blocks += is_block_opener(line) ? 1 : 0;
        return true;
    });
    return blocks;
}

int64_t animal_count(std::string_view data_text) {
    const std::string value = get_variable(data_text, "Animals");
    int64_t claimed = 1;
    if (!value.empty()) {
        const std::optional<int64_t> whole = parse_integer(trim_blanks(value));
        if (!whole) return 0;
        claimed = *whole;
    }
    // The header's number is only a claim: a damaged file may say two
    // billion over two blocks, and each animal offered becomes a list entry.
    const int64_t blocks = static_cast<int64_t>(std::max<size_t>(count_blocks(data_text), 1));
    return std::clamp<int64_t>(claimed, 0, blocks);
}

std::string_view kept_header(std::string_view data_text) {
    std::string_view header = data_text;
    size_t offset = 0;
    for_each_line(data_text, [&](std::string_view line) {
        if (is_block_opener(line)) {
            header = data_text.substr(0, offset == 0 ? 0 : offset - 1);
            return false;
        }
        offset += line.size() + 1;
        return true;
    });
    return header;
}

std::string data_format(std::string_view data_text) {
    std::string format;
    for_each_line(data_text, [&](std::string_view line) {
        if (!line.starts_with("Format:")) return true;
        format = trim_blanks(line.substr(7));
        return false;
    });
    return format;
}

}  // namespace velt
