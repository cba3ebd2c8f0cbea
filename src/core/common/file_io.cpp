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

}  // namespace

Status write_file_atomic(const fs::path& path, std::string_view content, fs::perms mode,
                         bool keep_existing_mode) {
    // Like a file created with open(path, ..., mode): the umask applies.
    mode_t bits = static_cast<mode_t>(mode) & 07777 & ~process_umask();
    if (keep_existing_mode) {
        struct stat existing {};
        if (::stat(path.c_str(), &existing) == 0) bits = existing.st_mode & 07777;
    }

    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return os_error("create", path, errno);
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
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return os_error("rename", path, code);
    }
    return {};
}

}  // namespace velt
