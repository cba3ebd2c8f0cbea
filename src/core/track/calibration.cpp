/*
 * Reads the calibration from a data text's header, checks a typed length and unit, and writes a
 * new calibration into the header. A typed calibration goes through calibration_length and
 * calibration_units, which return a message on bad input. with_calibration checks neither of its
 * values, so callers validate first. It rebuilds the header line by line and appends the blocks as
 * they were.
 */
#include "core/track/calibration.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/data_file.hpp"

namespace velt {

namespace {

// A file saved with carriage returns keeps them at the end of its values.
std::string trimmed(std::string text) {
    constexpr std::string_view blanks = " \t\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The ": " must follow directly, so a longer key that merely begins with "Units" does not match.
bool starts_with_key(std::string_view line, std::string_view key) {
    return line.starts_with(key) && line.substr(key.size()).starts_with(": ");
}

std::string coefficient_line(double coefficient) {
    // The same "%f" a tracker writes, so both kinds of file read alike.
    const int size = std::snprintf(nullptr, 0, "Coefficient: %f", coefficient);
    // The size from the first snprintf leaves out the terminating null. The second call gets one
    // more, and its null lands on the string's own terminator.
    std::string line(static_cast<size_t>(size), '\0');
    std::snprintf(line.data(), line.size() + 1, "Coefficient: %f", coefficient);
    return line;
}

}  // namespace

Calibration calibration(std::string_view data_text) {
    const std::string coefficient = trimmed(get_variable(data_text, "Coefficient"));
    // The default Calibration has factor 1 and unit "pix", so distances stay in pixels.
    if (coefficient.empty()) return {};
    return {real_or_zero(coefficient), trimmed(get_variable(data_text, "Units"))};
}

Result<double> calibration_length(std::string_view length_text) {
    const std::optional<double> length = parse_real(trim_blanks(length_text));
    // The finite check is needed for NaN, which would pass both comparisons.
    if (!length || !std::isfinite(*length) || *length <= 0.0 ||
        *length > longest_calibration_length) {
        return Error{"Length \"" + std::string(length_text) +
                     "\" is not a number above 0 and at most 1000000 (write it with a decimal "
                     "point, as in 2.5)."};
    }
    return *length;
}

Result<std::string> calibration_units(std::string_view units_text) {
    std::string units = trimmed(std::string(units_text));
    if (units.empty()) {
        return Error{
            "Type the name of the units (as in cm): without it the distances stay in "
            "pixels."};
    }
    if (const Status usable = check_units(units); !usable) return error_of(usable);
    return units;
}

std::string with_calibration(std::string_view data_text, double coefficient,
                             std::string_view units) {
    const std::string_view header = kept_header(data_text);
    const std::string_view blocks = data_text.substr(header.size());

    std::vector<std::string> lines;
    for (std::string_view line : split_lines(header)) {
        // Old lines go even when `units` is empty; that alone removes a calibration. It also keeps
        // a repeated call from piling up lines.
        if (starts_with_key(line, "Coefficient") || starts_with_key(line, "Units")) continue;
        lines.emplace_back(line);
    }
    if (!units.empty()) {
        // Stays at the end unless a Version line is found. The index is taken after the old lines
        // are gone: with Version at 3, the new lines become 3 and 4 and Version moves to 5.
        size_t at = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (starts_with_key(lines[i], "Version")) {
                at = i;
                break;
            }
        }
        const std::string units_line = "Units: " + std::string(units);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                     {coefficient_line(coefficient), units_line});
    }

    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Breaks go between header lines; none is added before the blocks.
        if (i > 0) text += '\n';
        text += lines[i];
    }
    text += blocks;
    return text;
}

}  // namespace velt
