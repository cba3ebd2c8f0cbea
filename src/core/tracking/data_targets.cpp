#include "core/tracking/data_targets.hpp"

#include <filesystem>
#include <system_error>

#include "core/track/data_file.hpp"

namespace velt {

namespace {

namespace fs = std::filesystem;

// The path made absolute with the links of its existing part resolved; the
// lexically normal absolute path when the file system cannot tell more.
fs::path resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return fs::path(path).lexically_normal();
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error) return absolute.lexically_normal();
    return canonical.lexically_normal();
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    if (resolved(a) == resolved(b)) return true;
    std::error_code error;
    // equivalent() needs both files to exist; a data file not yet written
    // cannot be another name of an existing one.
    return fs::equivalent(a, b, error) && !error;
}

Status check_own_data_file(const std::string& video_path) {
    if (!same_file(video_path, fname_to_data(video_path))) return {};
    return Error{"The data file of " + video_path +
                 " is the video itself: its track would replace the video. Rename the video "
                 "to end in its format's extension (such as .avi) and track it then."};
}

std::vector<std::string> data_file_refusals(std::span<const std::string> videos) {
    std::vector<std::string> refusals(videos.size());
    std::vector<std::string> data_files;
    data_files.reserve(videos.size());
    for (const std::string& video : videos) data_files.push_back(fname_to_data(video));

    for (size_t i = 0; i < videos.size(); ++i) {
        if (auto own = check_own_data_file(videos[i]); !own) {
            refusals[i] = own.error();
            continue;
        }
        for (size_t j = 0; j < videos.size() && refusals[i].empty(); ++j) {
            if (j != i && same_file(data_files[i], videos[j]))
                refusals[i] = "its data file would replace the video " + videos[j];
        }
        for (size_t j = 0; j < i && refusals[i].empty(); ++j) {
            if (refusals[j].empty() && same_file(data_files[i], data_files[j]))
                refusals[i] = "its data file would replace the track of " + videos[j];
        }
    }
    return refusals;
}

}  // namespace velt
