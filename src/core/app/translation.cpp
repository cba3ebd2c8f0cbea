/*
 * Turns the interface table into a lookup map and rewrites decimal points in shown text. Parsing
 * cuts the table into lines and each line into cells, picks a column from the first row, then
 * fills the map from the rows below. Number rewriting is separate and uses no table.
 */
#include "core/app/translation.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace velt {

namespace {

// Yields at least one part, even for empty text, so lines.front() and cells[0] below exist. Empty
// fields are kept: "a;;b" gives "a", "" and "b".
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string without_cr(std::string text) {
    std::erase(text, '\r');
    return text;
}

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

Translations parse_translation_table(std::string_view table, std::string_view language) {
    Translations result;
    auto lines = split(table, '\n');
    for (auto& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    const auto names = split(lines.front(), ';');
    const std::string wanted = without_cr(std::string(language));
    for (size_t i = 0; i < names.size(); ++i) {
        // Without a match the index stays 0, so each text maps to itself.
        if (without_cr(names[i]) == wanted) result.lang_index = static_cast<int>(i);
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        if (blank(lines[i])) continue;
        const auto cells = split(lines[i], ';');
        const size_t column = static_cast<size_t>(result.lang_index);
        // A row without the chosen column shows its English text.
        result.texts[cells[0]] = column < cells.size() ? cells[column] : cells[0];
    }
    return result;
}

std::string localize_numbers(std::string_view text, std::string_view language) {
    if (language == "English") return std::string(text);
    return with_decimal_commas(text);
}

std::string with_decimal_commas(std::string_view text) {
    std::string result(text);
    static const RE2 number(R"((-?[^\.]\d+\.\d+(?:\n|$|%$|\s)))");
    std::vector<std::string> matches;
    re2::StringPiece input(text.data(), text.size());
    std::string match;
    // Each match moves `input` past itself while `result` is still untouched: "x 1.5 y" yields "
    // 1.5 ", surrounding blanks included.
    while (!input.empty() && RE2::FindAndConsume(&input, number, &match)) {
        matches.push_back(match);
    }
    for (const auto& found : matches) {
        std::string replacement = found;
        std::replace(replacement.begin(), replacement.end(), '.', ',');
        size_t at = 0;
        // Replaces every occurrence, so a match collected twice finds nothing the second time.
        while ((at = result.find(found, at)) != std::string::npos) {
            result.replace(at, found.size(), replacement);
            at += replacement.size();
        }
    }
    return result;
}

}  // namespace velt
