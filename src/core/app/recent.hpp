#pragma once
// The recent-videos list "recent.cache": one full path a line, oldest first.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velt {

inline constexpr const char* recent_file_name = "recent.cache";
inline constexpr size_t recent_limit = 10;

using PathExists = std::function<bool(const std::string&)>;

// True when the path names an existing file or folder.
bool path_exists(const std::string& path);

// The list after opening `video`: appended when not yet present (an entry
// keeps its place), the oldest one dropped when over the limit, then every
// entry that no longer exists dropped.
std::vector<std::string> updated_recent_list(std::string_view list_text, const std::string& video,
                                             const PathExists& exists = path_exists);

// The entries to offer in the menu: non-empty lines naming existing paths, in order.
std::vector<std::string> recent_entries(std::string_view list_text,
                                        const PathExists& exists = path_exists);

// The list as it is written to the file: lines joined by line feeds, no final one.
std::string join_recent_list(const std::vector<std::string>& entries);

}  // namespace velt
