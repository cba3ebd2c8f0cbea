/*
 * Chooses the program's per-user folder from two environment values, then prepares it and moves
 * the process into it. Preparation runs in a fixed order: folder, icon, working folder.
 */
#include "core/app/user_folder.hpp"

#include <system_error>

#include "core/common/file_io.hpp"

namespace fs = std::filesystem;

namespace velt {

namespace {

// Null is tested first because a path cannot be built from it; an empty string gives a path that
// is not absolute.
bool absolute_folder(const char* value) { return value && fs::path(value).is_absolute(); }

}  // namespace

Result<fs::path> user_folder(const char* xdg_data_home, const char* home) {
    if (absolute_folder(xdg_data_home)) return fs::path(xdg_data_home) / "velt";
    if (absolute_folder(home)) return fs::path(home) / ".local" / "share" / "velt";
    return Error{
        "no folder for VELT's files: neither XDG_DATA_HOME nor HOME names an "
        "absolute folder"};
}

Status enter_user_folder(const fs::path& folder, std::string_view icon_png) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error{folder.string() + ": " + ec.message()};
    if (!fs::is_directory(folder, ec)) return Error{folder.string() + ": not a folder"};

    const fs::path icon = folder / main_icon_file_name;
    if (!fs::exists(icon, ec)) {
        const Status written = write_file_atomic(icon, icon_png, fs::perms(0644));
        if (!written.ok()) return written;
    }

    // Comes last, so that an earlier error returns before the process has moved.
    fs::current_path(folder, ec);
    if (ec) return Error{folder.string() + ": " + ec.message()};
    return {};
}

}  // namespace velt
