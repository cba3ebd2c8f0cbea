/*
 * Decides before tracking whether the arenas' data files may be written, without writing anything
 * itself. The names are compared with one another first, needing no disk; each target path is then
 * held against the video, its neighbours in the folder and any file already there. The first
 * conflict found is the one reported.
 */
#include "core/tracking/arena_targets.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "core/common/file_io.hpp"
#include "core/track/arena_files.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/data_targets.hpp"

namespace velt {

namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
    // tolower() is undefined for negative values, so bytes above 127 must arrive as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A file in the folder whose own data file would be `data_path`: named like
// it with another extension ("a.b.mkv" for "a.b.data"). Empty when none.
std::string video_writing(const fs::path& data_path) {
    const std::string data_name = data_path.filename().string();
    // Drops the four letters "data" but keeps the dot, so "a.b" cannot match "a.bc.mkv".
    const std::string prefix = data_name.substr(0, data_name.size() - 4);  // "a.b."
    // A bare file name has an empty parent, which cannot be listed.
    const fs::path folder = data_path.has_parent_path() ? data_path.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name == data_name || !name.starts_with(prefix)) continue;
        // Another dot means a longer data name: "a.b.c.mkv" writes "a.b.c.data" and is no
        // conflict.
        if (name.find('.', prefix.size()) == std::string::npos) return it->path().string();
    }
    return {};
}

}  // namespace

Status check_arena_names(const std::vector<std::string>& names) {
    std::map<std::string, std::string> seen;
    for (const std::string& name : names) {
        // The key is lower case and the value keeps the first spelling, so "Left" and "left"
        // collide here but are both quoted as typed.
        const auto [it, fresh] = seen.emplace(lower(name), name);
        if (fresh) continue;
        if (it->second == name) return Error{"two arenas are named \"" + name + "\""};
        return Error{"the arenas \"" + it->second + "\" and \"" + name +
                     "\" would share one data file where case is ignored"};
    }
    return {};
}

std::string arena_target_refusal(const std::string& video_path, const std::string& name) {
    const std::string path = arena_data_path(video_path, name);
    if (same_file(path, video_path))
        return "the data file of arena " + name + " is the video itself";
    // Asked before the existence test, so a video not tracked yet keeps its data file name too.
    if (std::string video = video_writing(path); !video.empty()) {
        return "the data file of arena " + name + ", " + path +
               ", would replace the track of the video " + video;
    }
    if (!fs::exists(path)) return {};
    auto text = read_regular_file(path);
    if (!text) return "the data file of arena " + name + " cannot be checked: " + text.error();
    // Both must match for a repeated run to replace its own file. The video is compared by file
    // name without its folder.
    const bool ours = arena_of(*text) == name &&
                      get_variable(*text, "Video") == fs::path(video_path).filename().string();
    if (ours) return {};
    return "the data file of arena " + name + ", " + path + ", holds another track (not arena " +
           name + " of this video)";
}

}  // namespace velt
