#pragma once
// A data text split into lines with every coordinate line already read
// through the text's own template. Parsing a long track costs far more than
// walking it, and the editors read the same text on every pointer movement,
// so recent parses are kept, keyed on the exact text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/track/coordinate.hpp"

namespace velt {

enum class LineKind : uint8_t { opener, closer, other };

struct ParsedLine {
    size_t begin = 0;  // offset in the text
    size_t length = 0;
    LineKind kind = LineKind::other;
    int64_t record = -1;  // index in `records`; -1 when the line does not match
};

struct ParsedText {
    std::string text;
    std::vector<ParsedLine> lines;
    std::vector<Coordinate> records;
    // Index in `lines` of the first line inside a block (after an opener,
    // before its closer) that is neither blank nor read by the template;
    // -1 when every such line reads.
    int64_t first_unreadable = -1;

    std::string_view line_text(const ParsedLine& line) const {
        return std::string_view(text).substr(line.begin, line.length);
    }
};

// The parse of `data_text`, shared with other callers of the same text. Safe
// to call from several threads.
std::shared_ptr<const ParsedText> parse_data_text(std::string_view data_text);

}  // namespace velt
