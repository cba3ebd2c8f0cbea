#pragma once
// The main window's track view shows a window of one animal's coordinate
// lines; edits typed into it are written back into the data text. These are
// the text operations behind it, on the data text's layout of a header, then
// blocks that open with a line "[" and close with a line "]".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt {

// The lines of the track the view stands for: block `block` (from 1), lines
// `first` to `first + count - 1` of it.
struct CoveredRange {
    int block = 0;
    size_t first = 0;
    size_t count = 0;
};

// The coordinate lines of block `block` (counted from 1); nullopt when the
// text has no such block. The views point into `text`.
std::optional<std::vector<std::string_view>> block_lines(std::string_view text, int block);

// The header: the lines before the first "[" line, joined by line feeds (the
// whole text when there is none).
std::string header_text(std::string_view text);

// The window length typed by the user: a decimal integer, 0 when the text is
// no number or negative.
size_t window_length(std::string_view typed);

// The lines shown for slider position `position` and window length `length`.
struct ViewWindow {
    size_t block_size = 0;  // coordinate lines in the block
    CoveredRange range;
    std::string text;  // the shown lines joined by line feeds
};
ViewWindow view_window(std::string_view text, int block, long long position, size_t length);

// Replaces the lines of `range` by the lines of `view_text` (split at line
// feeds; an empty text is no lines). Nullopt when the text has no such block.
struct WriteBack {
    size_t old_block_size = 0;
    CoveredRange range;   // the lines just written
    bool changed = true;  // false: the view shows the covered lines as they are
    std::string text;     // the new data text; empty when nothing changed
};
std::optional<WriteBack> write_back(std::string_view text, const CoveredRange& range,
                                    std::string_view view_text);

}  // namespace velt
