#pragma once
// Data texts are read line by line, split at every line feed; a carriage
// return stays part of its line.

#include <string_view>
#include <vector>

namespace velt {

// The lines of `text` split at every "\n" (so "" is one empty line and a
// final line feed gives a last empty line). The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// Calls `visit(line)` for each line of `text` in order until it returns false.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!visit(line) || end == std::string_view::npos) return;
        start = end + 1;
    }
}

// `text` without blanks (space, tab, line feed, carriage return, vertical
// tab, form feed) at either end.
std::string_view trim_blanks(std::string_view text);

// A line of exactly "[" opens a block, a line of exactly "]" closes it.
inline bool is_block_opener(std::string_view line) { return line == "["; }
inline bool is_block_closer(std::string_view line) { return line == "]"; }

}  // namespace velt
