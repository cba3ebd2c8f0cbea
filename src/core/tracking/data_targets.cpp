/*
 * Works out which files a tracking run writes and turns away videos whose output would land on a
 * video or on another output. Both the checks of one video and the check of a whole batch rest on
 * same_file, which compares names after resolving them through the file system. Nothing is written
 * here, and the answers hold for the disk as it stands at the call, so the checks belong before
 * the run that writes.
 */
#include "core/tracking/data_targets.hpp"

#include <filesystem>
#include <system_error>

#include "core/track/arena_files.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/uncertain_report.hpp"

namespace velt {

namespace {

namespace fs = std::filesystem;

// Links followed one after another at most this often; a longer chain is a
// loop, which the system refuses to follow as well.
constexpr int most_link_hops = 40;

// The path made absolute with the links of its existing part resolved; the
// lexically normal absolute path when the file system cannot tell more. A
// link to a file not written yet is followed too: it leads to where a write
// through it would land.
fs::path resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return fs::path(path).lexically_normal();
    // A file that does not exist has a status that is no link, which ends the loop without
    // counting as a failure. The error this may leave behind does no harm, since weakly_canonical
    // sets it afresh.
    for (int hops = 0; hops < most_link_hops && fs::is_symlink(fs::symlink_status(absolute, error));
         ++hops) {
        const fs::path target = fs::read_symlink(absolute, error);
        if (error) break;
        // A relative target counts from the folder of the link, not from the working directory:
        // /v/a.data linking to b.data leads to /v/b.data.
        absolute = target.is_absolute() ? target : absolute.parent_path() / target;
    }
    // Resolves the folders that exist and appends the rest as given, so a data file not written
    // yet still gets a path that can be compared.
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error) return absolute.lexically_normal();
    return canonical.lexically_normal();
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    // Comparing paths comes first because it also works for files that do not exist yet; the test
    // below adds the names that differ as paths, such as hard links.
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

Status check_uncertain_target(const std::string& video_path) {
    const std::string data = fname_to_data(video_path);
    // The list's name is derived from the data file's name, not from the video's.
    const std::string list = uncertain_path(data);
    std::string what;
    if (same_file(list, video_path)) {
        what = "the video itself";
    } else if (same_file(list, data)) {
        what = "its data file " + data;
    } else {
        return {};
    }
    return Error{"The uncertain list of " + video_path + ", " + list + ", is " + what +
                 ": writing the list would replace it. Remove or rename " + list +
                 " and track the video then."};
}

std::vector<std::string> run_output_paths(const std::string& video,
                                          std::span<const std::string> arena_names,
                                          bool uncertain_list) {
    std::vector<std::string> paths;
    for (const std::string& name : arena_names) paths.push_back(arena_data_path(video, name));
    // Runs with arenas end here, so `uncertain_list` has no effect on them.
    if (!arena_names.empty()) return paths;
    paths.push_back(fname_to_data(video));
    // The front is the video's own data file, just added to an empty list.
    if (uncertain_list) paths.push_back(uncertain_path(paths.front()));
    return paths;
}

std::vector<std::string> data_file_refusals(std::span<const std::string> videos,
                                            bool uncertain_lists) {
    // One entry per video, so the answers keep the order of `videos`; an entry still empty at the
    // end means the video may be tracked.
    std::vector<std::string> refusals(videos.size());
    std::vector<std::string> data_files;
    std::vector<std::string> lists;
    data_files.reserve(videos.size());
    for (const std::string& video : videos) {
        data_files.push_back(fname_to_data(video));
        lists.push_back(uncertain_path(data_files.back()));
    }

    for (size_t i = 0; i < videos.size(); ++i) {
        if (auto own = check_own_data_file(videos[i]); !own) {
            refusals[i] = own.error();
            continue;
        }
        if (uncertain_lists) {
            if (auto own = check_uncertain_target(videos[i]); !own) {
                refusals[i] = own.error();
                continue;
            }
        }
        // All other videos count here, later ones and refused ones too, since each is a file that
        // must survive the batch. The first clash found stops this loop and skips the later ones.
        for (size_t j = 0; j < videos.size() && refusals[i].empty(); ++j) {
            if (j != i && same_file(data_files[i], videos[j]))
                refusals[i] = "its data file would replace the video " + videos[j];
        }
        // Only earlier videos that were accepted claim their data file, as a refused one writes
        // nothing. With the same video given twice, the first is tracked and the second refused;
        // were the first refused for another reason, it would not block the second here.
        for (size_t j = 0; j < i && refusals[i].empty(); ++j) {
            if (refusals[j].empty() && same_file(data_files[i], data_files[j]))
                refusals[i] = "its data file would replace the track of " + videos[j];
        }
        if (!uncertain_lists) continue;
        // The list is held against the data files of later videos too. A data file that would land
        // on another video's list therefore needs no loop of its own: that clash is found when the
        // other video has its turn.
        for (size_t j = 0; j < videos.size() && refusals[i].empty(); ++j) {
            if (j == i) continue;
            if (same_file(lists[i], videos[j]))
                refusals[i] = "its uncertain list would replace the video " + videos[j];
            else if (same_file(lists[i], data_files[j]))
                refusals[i] = "its uncertain list would replace the track of " + videos[j];
        }
        for (size_t j = 0; j < i && refusals[i].empty(); ++j) {
            if (refusals[j].empty() && same_file(lists[i], lists[j]))
                refusals[i] = "its uncertain list would replace that of " + videos[j];
        }
    }
    return refusals;
}

}  // namespace velt
