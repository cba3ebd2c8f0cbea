#pragma once
// The per-user working folder that the desktop menu starts the program in, so
// that "settings.conf", "recent.cache" and the main window's icon file have a
// home that does not depend on where the menu happens to start programs.

#include <filesystem>
#include <string_view>

#include "core/common/result.hpp"

namespace velt {

// The file the main window takes its icon from, in the working folder.
inline constexpr const char* main_icon_file_name = "sd-zivo256.png";

// "$XDG_DATA_HOME/velt", or "$HOME/.local/share/velt" when XDG_DATA_HOME is
// unset, empty or relative (the XDG base directory rules ignore a relative
// one). Either argument may be null, as getenv gives it. Fails when neither
// names an absolute folder.
Result<std::filesystem::path> user_folder(const char* xdg_data_home, const char* home);

// Makes `folder` with its missing parents, writes `icon_png` there as the
// main window's icon file unless such a file is already there, and makes
// `folder` the working folder. On failure the working folder is unchanged.
Status enter_user_folder(const std::filesystem::path& folder, std::string_view icon_png);

}  // namespace velt
