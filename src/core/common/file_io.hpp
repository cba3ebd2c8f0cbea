#pragma once
// Whole-file reads and crash-safe writes, whole or piece by piece.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace velt {

// Reads a file whole.
Result<std::string> read_file(const std::filesystem::path& path);

// Reads a file whole that must be a regular file or a link to one. A named
// pipe, a device or a folder is refused at once ("open <path>: a named pipe,
// not a regular file") instead of waiting for a writer or reading forever.
Result<std::string> read_regular_file(const std::filesystem::path& path);

// Judges a file from its first bytes and its size, before the rest is read.
using HeadCheck = std::function<Status(std::string_view head, uint64_t size)>;

// Reads a file whole like read_regular_file, after `check` has accepted its
// first `head_size` bytes (all of a shorter file) and its size in bytes; a
// file it refuses is never read further, and its error is returned.
Result<std::string> read_regular_file(const std::filesystem::path& path, size_t head_size,
                                      const HeadCheck& check);

// A file written piece by piece. A replacing writer fills a temporary beside
// the target and renames it over the target at commit(), so a crash or a full
// disk leaves either the old file or the new one, never a truncated one; a
// writer dropped before commit() removes its temporary and leaves the target
// as it was. A direct writer writes into an existing target that is not a
// regular file (a terminal, a pipe, a device) as it goes.
class FileWriter {
public:
    // Begins replacing `path` (see write_file_atomic): an existing target,
    // after following its links, that is not a regular file is refused.
    static Result<FileWriter> replacing(const std::filesystem::path& path,
                                        std::filesystem::perms mode,
                                        bool keep_existing_mode = false);

    // Begins writing an output the user named: directly into an existing
    // target that is not a regular file, so that /dev/stdout or a pipe
    // receives the text; by replacing otherwise.
    static Result<FileWriter> output(const std::filesystem::path& path, std::filesystem::perms mode,
                                     bool keep_existing_mode = false);

    FileWriter(FileWriter&& other) noexcept;
    FileWriter& operator=(FileWriter&& other) noexcept;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();

    // Appends `content`. After a failure the writer only reports it again.
    Status write(std::string_view content);

    // Flushes the file to disk and puts it in place; the writer is done then.
    Status commit();

private:
    FileWriter() = default;
    void discard();

    int fd_ = -1;
    std::filesystem::path path_;    // as named, for messages
    std::filesystem::path target_;  // the file a replacing writer renames over
    std::filesystem::path temp_;    // empty for a direct writer
    mode_t bits_ = 0;
    std::string failure_;
};

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so a crash or a full disk leaves either the old file
// or the new one, never a truncated one. The file ends with the permission
// bits `mode` less the process's umask, as a newly created file would (those
// of an existing target when `keep_existing_mode` is set).
//
// A symbolic link stays a link: the file at the end of its chain is replaced
// (created, for a link to a missing file in an existing folder). A hard link
// is broken: `path` becomes a new file, the other names keep the old content.
// A target that exists and is not a regular file (a device, a named pipe, a
// folder, or a link to one) is never replaced: the write fails with an error
// that names the path and says "not a regular file".
// The temporary is named ".<name>.<host>.<pid>.<random>.tmp"; a write removes
// the temporaries of the same file that dead processes of this host left.
Status write_file_atomic(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode, bool keep_existing_mode = false);

// Writes an output the user named (a table, a picture): like
// write_file_atomic, except that an existing target that is not a regular
// file is written into directly rather than refused.
Status write_output_file(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode, bool keep_existing_mode = false);

}  // namespace velt
