/*
 * Recognises a data file by its ending and searches its folder for the video that shares its name.
 */
#include "core/track/redirect.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace velt {

namespace fs = std::filesystem;

bool is_data_path(const std::string& path) { return path.ends_with(".data"); }

// Expects a path for which is_data_path() holds: five characters are cut from the name without a
// check.
Result<std::string> video_for_data(const std::string& data_path) {
    const fs::path data(data_path);
    // The name less its final ".data", then a dot: "clip." for "clip.data".
    const std::string prefix =
        data.filename().string().substr(0, data.filename().string().size() - 5) + ".";
    const fs::path folder = data.has_parent_path() ? data.parent_path() : fs::path(".");

    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix)) names.push_back(name);
    }
    if (error) return Error{folder.string() + ": " + error.message()};
    // Directory iteration has no fixed order, so the choice below depends on this sort.
    // "clip.data" comes before "clip.mp4", which makes index 1 the video; "clip.avi" comes before
    // "clip.data" and is taken at index 0.
    std::sort(names.begin(), names.end());

    size_t pick = 0;
    if (!names.empty() && names[0].ends_with(".data")) pick = 1;
    if (pick >= names.size()) {
        return Error{"No video named like " + data.filename().string() + " was found beside it."};
    }
    return (folder / names[pick]).string();
}

}  // namespace velt
