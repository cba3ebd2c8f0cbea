#include "core/track/track_view.hpp"

#include <algorithm>
#include <charconv>

namespace velt {

namespace {

// Where block `block`'s coordinate lines start and end in the text (byte
// offsets, end exclusive, the line feed before the closer not included), and
// their views.
struct BlockSpan {
    size_t begin = 0;
    size_t end = 0;
    std::vector<std::string_view> lines;
    bool opener_ends_text = false;  // the opener is the text's last line, without a line feed
};

std::optional<BlockSpan> find_block(std::string_view text, int block) {
    int seen = 0;
    bool inside = false;
    BlockSpan span;
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view line = text.substr(start, stop - start);
        if (line == "[") {
            ++seen;
            inside = true;
            if (seen == block) {
                // An opener on the last line has no line feed after it: its
                // lines begin, and end, at the end of the text.
                span.opener_ends_text = stop == text.size();
                span.begin = std::min(stop + 1, text.size());
            }
        } else if (line == "]") {
            if (inside && seen == block) {
                span.end = start == 0 ? 0 : start - 1;
                if (span.end < span.begin) span.end = span.begin;
                return span;
            }
            inside = false;
        } else if (inside && seen == block) {
            span.lines.push_back(line);
        }
        start = stop + 1;
    }
    if (inside && seen == block) {
        // An unclosed last block runs to the end of the text.
        span.end = std::max(span.begin, text.size());
        return span;
    }
    return std::nullopt;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    while (true) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
}

std::string join(const std::vector<std::string_view>& lines, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) {
        if (i > from) text += '\n';
        text += lines[i];
    }
    return text;
}

}  // namespace

std::optional<std::vector<std::string_view>> block_lines(std::string_view text, int block) {
    auto span = find_block(text, block);
    if (!span) return std::nullopt;
    return std::move(span->lines);
}

std::string header_text(std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        if (text.substr(start, stop - start) == "[") {
            return std::string(text.substr(0, start == 0 ? 0 : start - 1));
        }
        start = stop + 1;
    }
    return std::string(text);
}

size_t window_length(std::string_view typed) {
    long long value = 0;
    const char* first = typed.data();
    const char* last = typed.data() + typed.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < 0) return 0;
    return static_cast<size_t>(value);
}

ViewWindow view_window(std::string_view text, int block, long long position, size_t length) {
    ViewWindow window;
    auto lines = block_lines(text, block);
    if (!lines) return window;
    window.block_size = lines->size();
    const size_t first = position < 0 ? 0 : static_cast<size_t>(position);
    const size_t last = std::min(first + std::min(length, lines->size()), lines->size());
    window.range = {block, first, last > first ? last - first : 0};
    window.text = join(*lines, first, first + window.range.count);
    return window;
}

std::optional<WriteBack> write_back(std::string_view text, const CoveredRange& range,
                                    std::string_view view_text) {
    auto span = find_block(text, range.block);
    if (!span) return std::nullopt;
    const auto& old_lines = span->lines;
    const auto new_lines = split_lines(view_text);
    const size_t first = std::min(range.first, old_lines.size());
    // Never first + count: a huge count would wrap around.
    const size_t last = first + std::min(range.count, old_lines.size() - first);

    std::vector<std::string_view> merged(old_lines.begin(), old_lines.begin() + first);
    merged.insert(merged.end(), new_lines.begin(), new_lines.end());
    merged.insert(merged.end(), old_lines.begin() + last, old_lines.end());

    WriteBack result;
    result.old_block_size = old_lines.size();
    result.range = {range.block, range.first, new_lines.size()};
    // A refresh writes back the lines it has just shown: nothing to rebuild.
    if (last - first == new_lines.size() &&
        std::equal(new_lines.begin(), new_lines.end(), old_lines.begin() + first)) {
        result.changed = false;
        return result;
    }
    result.text.reserve(text.size() + view_text.size());
    result.text.append(text.substr(0, span->begin));
    if (span->opener_ends_text && !merged.empty()) result.text += '\n';
    result.text.append(join(merged, 0, merged.size()));
    // A block written as "[" directly followed by "]" has no line feed of its own to reuse.
    if (old_lines.empty() && !merged.empty() && span->end < text.size()) result.text += '\n';
    result.text.append(text.substr(span->end));
    return result;
}

}  // namespace velt
