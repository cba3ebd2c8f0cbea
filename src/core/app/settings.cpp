/*
 * Reads and writes settings kept as "key: value" lines in a text file. Lookups scan the text line
 * by line, while changes go through with_settings, which rewrites the whole text in memory before
 * set_settings stores it. The calibration is built on top of these as two keys, and reading it
 * back yields either a complete, usable pair or nothing.
 */
#include "core/app/settings.hpp"

#include <re2/re2.h>

#include <charconv>
#include <cmath>

#include "core/common/file_io.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/calibration.hpp"

namespace velt {

namespace {

constexpr const char* coefficient_key = "coefficient";
constexpr const char* units_key = "units";

bool sets_key(std::string_view line, std::string_view key) {
    return line.starts_with(key) && line.substr(key.size()).starts_with(':');
}

// A file that cannot be read counts as empty text, so lookups find nothing and set_settings starts
// without any lines.
std::string settings_text(const std::filesystem::path& file) {
    auto text = read_file(file);
    return text.ok() ? *text : std::string();
}

}  // namespace

std::string lookup_key(std::string_view text, std::string_view key) {
    // The key goes into the pattern as it stands: callers pass fixed key names.
    const RE2 pattern(std::string(key) + ": (?P<var>.+)");
    if (!pattern.ok()) return {};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        std::string value;
        if (RE2::PartialMatch(line, pattern, &value)) return value;
        // A line holding only "[" ends the search, so keys below it are not found.
        if (line == "[") break;
        start = end + 1;
    }
    return {};
}

std::string get_setting(std::string_view key, const std::filesystem::path& file) {
    return lookup_key(settings_text(file), key);
}

// Replaces the first line that begins with the key and a colon, or appends a new one: "a: 1" with
// b set to 2 becomes "a: 1", "b: 2". Other lines keep their text and place, but a final line feed
// is not written back.
std::string with_settings(std::string_view text, const SettingValues& values) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const auto& [key, value] : values) {
        const std::string line = key + ": " + value;
        bool replaced = false;
        for (std::string& old_line : lines) {
            if (sets_key(old_line, key)) {
                old_line = line;
                replaced = true;
                break;
            }
        }
        if (!replaced) lines.push_back(line);
    }
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

Status set_settings(const SettingValues& values, const std::filesystem::path& file) {
    return write_file_atomic(file, with_settings(settings_text(file), values),
                             std::filesystem::perms(0644));
}

Status save_calibration(const SavedCalibration& calibration, const std::filesystem::path& file) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, calibration.coefficient);
    // Both keys go into one call, so the coefficient and its units are stored by the same write.
    return set_settings(
        {{coefficient_key, std::string(buffer, written.ptr)}, {units_key, calibration.units}},
        file);
}

std::optional<SavedCalibration> saved_calibration(const std::filesystem::path& file) {
    const std::string text = settings_text(file);
    // A file edited by hand may end its lines in carriage returns.
    const std::string coefficient(trim_blanks(lookup_key(text, coefficient_key)));
    SavedCalibration saved;
    const char* end = coefficient.data() + coefficient.size();
    const auto parsed = std::from_chars(coefficient.data(), end, saved.coefficient);
    // from_chars may stop early and also accepts "inf" and "nan", so the end pointer and
    // finiteness are checked as well: "2.5x" is refused because parsing stops at the x.
    if (coefficient.empty() || parsed.ec != std::errc() || parsed.ptr != end ||
        !std::isfinite(saved.coefficient) || saved.coefficient <= 0.0) {
        return std::nullopt;
    }
    auto units = calibration_units(lookup_key(text, units_key));
    if (!units) return std::nullopt;
    saved.units = std::move(*units);
    return saved;
}

}  // namespace velt
