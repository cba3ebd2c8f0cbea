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

}  // namespace

Status write_file_atomic(const fs::path& path, std::string_view content, fs::perms mode,
                         bool keep_existing_mode) {
    const auto resolved = link_target(path);
    if (!resolved) return Error{resolved.error()};
    const fs::path& target = *resolved;

    // Like a file created with open(path, ..., mode): the umask applies.
    mode_t bits = static_cast<mode_t>(mode) & 07777 & ~process_umask();
    if (keep_existing_mode) {
        struct stat existing {};
        if (::stat(target.c_str(), &existing) == 0) bits = existing.st_mode & 07777;
    }

    const fs::path dir = target.has_parent_path() ? target.parent_path() : ".";
    remove_stale_temporaries(dir, target);
    auto created = create_temporary(dir, target);
    if (!created) return Error{created.error()};
    const int fd = created->first;
    const fs::path temp = created->second;

    auto fail = [&](const char* what) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return os_error(what, path, code);
    };

    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write");
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // The temporary is created 0600; fchmod is not subject to the umask.
    if (::fchmod(fd, bits) != 0) return fail("chmod");
    if (::fsync(fd) != 0) return fail("sync");
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return os_error("close", path, code);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return os_error("rename", path, code);
    }
    return {};
}

}  // namespace velt
