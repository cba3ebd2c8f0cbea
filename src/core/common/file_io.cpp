#include "core/common/file_io.hpp"

#include <fcntl.h>
#include <re2/re2.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace velt {

namespace fs = std::filesystem;

Result<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Error{"open " + path.string() + ": " + std::strerror(errno)};
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        return Error{"read " + path.string() + ": read failed"};
    }
    return buffer.str();
}

namespace {

// The process's file creation mask, read without changing it (umask() would
// briefly change it for every thread).
mode_t process_umask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            if (key == "Umask:") {
                std::string value;
                status >> value;
                return static_cast<mode_t>(std::stoul(value, nullptr, 8));
            }
        }
        return static_cast<mode_t>(022);
    }();
    return mask;
}

Error os_error(const std::string& what, const fs::path& path, int code) {
    return Error{what + " " + path.string() + ": " + std::strerror(code)};
}

// Linux gives up on a chain of symbolic links after 40 of them (ELOOP).
constexpr int max_link_hops = 40;

// The file that writing to `path` replaces: `path` itself, or the last file
// of its chain of symbolic links, so that the links stay links. A link whose
// file does not exist yet leads to a new file there, when its folder exists.
Result<fs::path> link_target(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop <= max_link_hops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (current == path) return current;  // opening the file reports any error
            const fs::path dir = current.has_parent_path() ? current.parent_path() : ".";
            std::error_code ec;
            if (!fs::is_directory(dir, ec)) {
                return Error{"write " + path.string() + ": the symbolic link leads to " +
                             current.string() + ", whose folder " + dir.string() +
                             " does not exist"};
            }
            return current;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return os_error("read link", current, ec.value());
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return os_error("write", path, ELOOP);
}

// The machine's name in temporaries: folders may be shared between machines,
// and a process number only tells whether a writer lives on this machine.
const std::string& host_name() {
    static const std::string name = [] {
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
            return std::string("host");
        std::string text(buffer);
        std::replace(text.begin(), text.end(), '/', '_');
        return text;
    }();
    return name;
}

// Temporaries are named ".<name>.<host>.<pid>.<16 hex digits>.tmp": a later
// write of the same file finds those its own machine's dead processes left.
std::string temporary_prefix(const fs::path& target) {
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += ".";
    prefix += host_name();
    prefix += ".";
    return prefix;
}

std::string random_suffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// The process that wrote `entry`, when it is a temporary of the target whose
// temporaries begin with `prefix`.
std::optional<pid_t> temporary_owner(std::string_view entry, std::string_view prefix) {
    if (!entry.starts_with(prefix)) return std::nullopt;
    static const RE2 rest(R"(([1-9][0-9]{0,9})\.[0-9a-f]{16}\.tmp)");
    int64_t pid = 0;
    if (!RE2::FullMatch(entry.substr(prefix.size()), rest, &pid)) return std::nullopt;
    if (pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Removes the temporaries of `target` left by processes of this machine that
// no longer run (killed while writing). Those of a live process, this one
// included, may still be renamed over the target and stay.
void remove_stale_temporaries(const fs::path& dir, const fs::path& target) {
    const std::string prefix = temporary_prefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto owner = temporary_owner(it->path().filename().string(), prefix);
        if (!owner || *owner == ::getpid()) continue;
        // Cleaning is a courtesy: a temporary that cannot go costs only space.
        if (::kill(*owner, 0) == -1 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

// A new temporary beside `target`, open for writing, or the error.
Result<std::pair<int, fs::path>> create_temporary(const fs::path& dir, const fs::path& target) {
    const std::string prefix = temporary_prefix(target) + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temp = dir / (prefix + random_suffix() + ".tmp");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return std::pair{fd, temp};
        if (errno != EEXIST) return os_error("create", target, errno);
    }
    return os_error("create", target, EEXIST);
}

// What an existing target that is not a regular file is, for messages.
std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// The type of the file that `path` names after following its links; none
// when nothing is there yet (or it cannot be told, and writing reports why).
std::optional<mode_t> existing_type(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & S_IFMT;
}

Status write_all(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{std::strerror(errno)};
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

Result<std::string> read_regular_file(const fs::path& path) {
    return read_regular_file(path, 0, nullptr);
}

Result<std::string> read_regular_file(const fs::path& path, size_t head_size,
                                      const HeadCheck& check) {
    // Opening a pipe without O_NONBLOCK waits for a writer; the type is
    // judged on what was opened, so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return os_error("open", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return os_error("open", path, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error{"open " + path.string() + ": " + kind_of(st.st_mode & S_IFMT) +
                     ", not a regular file"};
    }
    std::string content;
    char buffer[1 << 16];
    // Appends to `content` until it holds `most` bytes or the file ends.
    const auto read_up_to = [&](size_t most) -> Status {
        while (content.size() < most) {
            const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - content.size()));
            if (n == 0) break;
            if (n < 0) {
                const int code = errno;
                if (code == EINTR) continue;
                return os_error("read", path, code);
            }
            content.append(buffer, static_cast<size_t>(n));
        }
        return {};
    };
    Status outcome = {};
    if (check) {
        outcome = read_up_to(head_size);
        if (outcome) outcome = check(content, static_cast<uint64_t>(st.st_size));
    }
    if (outcome) outcome = read_up_to(std::numeric_limits<size_t>::max());
    ::close(fd);
    if (!outcome) return error_of(outcome);
    return content;
}

Result<FileWriter> FileWriter::replacing(const fs::path& path, fs::perms mode,
                                         bool keep_existing_mode) {
    if (const auto type = existing_type(path); type && *type != S_IFREG) {
        return Error{"write " + path.string() + ": " + kind_of(*type) +
                     ", not a regular file; only a regular file is replaced"};
    }
    const auto resolved = link_target(path);
    if (!resolved) return error_of(resolved);
    FileWriter writer;
    writer.path_ = path;
    writer.target_ = *resolved;

    // Like a file created with open(path, ..., mode): the umask applies.
    writer.bits_ = static_cast<mode_t>(mode) & 07777 & ~process_umask();
    if (keep_existing_mode) {
        struct stat existing {};
        if (::stat(writer.target_.c_str(), &existing) == 0) writer.bits_ = existing.st_mode & 07777;
    }

    const fs::path dir = writer.target_.has_parent_path() ? writer.target_.parent_path() : ".";
    remove_stale_temporaries(dir, writer.target_);
    auto created = create_temporary(dir, writer.target_);
    if (!created) return error_of(created);
    writer.fd_ = created->first;
    writer.temp_ = created->second;
    return writer;
}

Result<FileWriter> FileWriter::output(const fs::path& path, fs::perms mode,
                                      bool keep_existing_mode) {
    const auto type = existing_type(path);
    if (!type || *type == S_IFREG) return replacing(path, mode, keep_existing_mode);
    if (*type == S_IFDIR) return os_error("write", path, EISDIR);
    // O_NOCTTY: a terminal named as the output must not become ours.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return os_error("open", path, errno);
    FileWriter writer;
    writer.fd_ = fd;
    writer.path_ = path;
    return writer;
}

FileWriter::FileWriter(FileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      bits_(other.bits_),
      failure_(std::move(other.failure_)) {
    other.temp_.clear();
}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        other.temp_.clear();
        bits_ = other.bits_;
        failure_ = std::move(other.failure_);
    }
    return *this;
}

FileWriter::~FileWriter() { discard(); }

void FileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Status FileWriter::write(std::string_view content) {
    if (!failure_.empty()) return Error{failure_};
    if (fd_ < 0) return Error{"write " + path_.string() + ": the file is already closed"};
    if (auto written = write_all(fd_, content); !written) {
        failure_ = "write " + path_.string() + ": " + written.error();
        discard();
        return Error{failure_};
    }
    return {};
}

Status FileWriter::commit() {
    if (!failure_.empty()) return Error{failure_};
    if (fd_ < 0) return Error{"write " + path_.string() + ": the file is already closed"};
    const auto fail = [&](const char* what) {
        failure_ = os_error(what, path_, errno).message;
        discard();
        return Error{failure_};
    };
    if (temp_.empty()) {
        // A terminal, a pipe or a device: what was written has gone to it.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) return fail("close");
        return {};
    }
    // The temporary is created 0600; fchmod is not subject to the umask.
    if (::fchmod(fd_, bits_) != 0) return fail("chmod");
    if (::fsync(fd_) != 0) return fail("sync");
    if (::close(std::exchange(fd_, -1)) != 0) return fail("close");
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail("rename");
    temp_.clear();
    return {};
}

namespace {

Status write_whole(Result<FileWriter> writer, std::string_view content) {
    if (!writer) return error_of(writer);
    if (auto written = writer->write(content); !written) return written;
    return writer->commit();
}

}  // namespace

Status write_file_atomic(const fs::path& path, std::string_view content, fs::perms mode,
                         bool keep_existing_mode) {
    return write_whole(FileWriter::replacing(path, mode, keep_existing_mode), content);
}

Status write_output_file(const fs::path& path, std::string_view content, fs::perms mode,
                         bool keep_existing_mode) {
    return write_whole(FileWriter::output(path, mode, keep_existing_mode), content);
}

}  // namespace velt
