#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace velt {

// Reads a file whole.
Result<std::string> read_file(const std::filesystem::path& path);

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so a crash or a full disk leaves either the old file
// or the new one, never a truncated one. The file ends with the permission
// bits `mode` less the process's umask, as a newly created file would (those
// of an existing target when `keep_existing_mode` is set).
//
// A symbolic link stays a link: the file at the end of its chain is replaced
// (created, for a link to a missing file in an existing folder). A hard link
// is broken: `path` becomes a new file, the other names keep the old content.
// The temporary is named ".<name>.<host>.<pid>.<random>.tmp"; a write removes
// the temporaries of the same file that dead processes of this host left.
Status write_file_atomic(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode, bool keep_existing_mode = false);

}  // namespace velt
