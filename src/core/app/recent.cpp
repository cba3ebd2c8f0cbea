/*
 * Keeps the recent list as plain text: it is split into lines, updated or filtered in memory, and
 * joined again for writing.
 */
#include "core/app/recent.hpp"

#include <algorithm>

namespace velt {

namespace {

// Gives at least one line: empty text yields one empty string, which both callers filter out
// later.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

bool path_exists(const std::string& path) {
    // The overload with an error code returns false on a failed lookup instead of throwing.
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

std::vector<std::string> updated_recent_list(std::string_view list_text, const std::string& video,
                                             const PathExists& exists) {
    auto entries = lines_of(list_text);
    if (std::find(entries.begin(), entries.end(), video) == entries.end()) {
        entries.push_back(video);
    }
    // The limit counts empty and missing entries too, as they are dropped only afterwards. One
    // erase is enough for a stored list within the limit, since at most one entry was added.
    if (entries.size() > recent_limit) entries.erase(entries.begin());
    std::erase_if(entries,
                  [&](const std::string& entry) { return entry.empty() || !exists(entry); });
    return entries;
}

std::vector<std::string> recent_entries(std::string_view list_text, const PathExists& exists) {
    auto entries = lines_of(list_text);
    std::erase_if(entries,
                  [&](const std::string& entry) { return entry.empty() || !exists(entry); });
    return entries;
}

std::string join_recent_list(const std::vector<std::string>& entries) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) text += '\n';
        text += entries[i];
    }
    return text;
}

}  // namespace velt
