#include "core/common/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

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
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return os_error("create", target, errno);
    const fs::path temp = pattern;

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
    // mkstemp creates the file 0600; fchmod is not subject to the umask.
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
