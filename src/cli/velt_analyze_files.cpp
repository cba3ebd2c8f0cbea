/*
 * Collects the paths a command line would read and write, each with the words that name it, and
 * refuses combinations where an output would destroy something. The two lists are built from the
 * parsed options; one check compares written files with read files and with each other, the other
 * looks for videos reached only through a data file. That second check does open files: it reads
 * data files for an arena header and decodes a frame. Both stop at the first conflict and return
 * it as an Error.
 */
#include "cli/velt_analyze_files.hpp"

#include <filesystem>
#include <system_error>

#include "cli/velt_analyze_report.hpp"
#include "core/common/file_io.hpp"
#include "core/track/arena_files.hpp"
#include "core/track/data_file.hpp"
#include "core/track/redirect.hpp"
#include "core/tracking/data_targets.hpp"
#include "core/vid/frames.hpp"

namespace velt::cli {

std::vector<NamedFile> files_read(const AnalyzeOptions& options) {
    std::vector<NamedFile> read;
    for (const std::string& input : options.inputs) {
        if (is_data_path(input)) {
            read.push_back({input, "the data file " + input});
            continue;
        }
        read.push_back({input, "the video " + input});
        const std::string data = fname_to_data(input);
        read.push_back({data, "the data file " + data + " of " + input});
    }
    for (const ZoneSource& source : options.zones) {
        if (!source.file.empty()) read.push_back({source.file, "the zone file " + source.file});
        // A --zones source adds only its own path here; the masks named inside that file are not
        // in the list. A zone with an empty mask path adds nothing.
        if (source.zone && !source.zone->mask_path.empty()) {
            read.push_back({source.zone->mask_path, "the mask " + source.zone->mask_path});
        }
    }
    // The PNG of each pair is ignored here because it is an output, listed by files_written.
    for (const auto& [video, png] : options.backgrounds) {
        read.push_back({video, "the video " + video});
        const std::string data = fname_to_data(video);
        read.push_back({data, "the data file " + data + " of " + video});
    }
    return read;
}

std::vector<NamedFile> files_written(const AnalyzeOptions& options, size_t zones) {
    std::vector<NamedFile> written;
    if (!options.out_path.empty())
        written.push_back({options.out_path, "--out " + options.out_path});
    if (!options.visits_path.empty()) {
        written.push_back({options.visits_path, "--visits " + options.visits_path});
    }
    for (const auto& [video, png] : options.backgrounds) {
        written.push_back({png, "the background picture " + png});
    }
    if (!options.report_folder.empty()) {
        // report_files gets one more than `zones`: with 3 zones measured it is asked for 4.
        for (const std::string& file :
             report_files(options.report_folder, options.inputs.size(), 1 + zones)) {
            written.push_back({file, "--report " + file});
        }
    }
    return written;
}

Status check_written_files(const std::vector<NamedFile>& read,
                           const std::vector<NamedFile>& written) {
    for (size_t w = 0; w < written.size(); ++w) {
        for (const NamedFile& source : read) {
            if (same_file(written[w].path, source.path)) {
                return Error{written[w].name + " would replace " + source.name};
            }
        }
        // Looking only at earlier outputs compares each pair once and keeps an output from being
        // compared with itself.
        for (size_t earlier = 0; earlier < w; ++earlier) {
            if (same_file(written[w].path, written[earlier].path)) {
                return Error{written[earlier].name + " and " + written[w].name +
                             " would write the same file"};
            }
        }
    }
    return {};
}

namespace {

// Decides by decoding, not by the name: a file counts as a video only when a first frame comes out
// and is not empty.
bool reads_as_video(const std::string& path) {
    auto frame = get_first_frame(path);
    return frame && !frame->empty();
}

// The video an arena's data file names; empty for any other file.
std::string arena_video(const std::string& data_path) {
    // An unreadable file gives an empty result too, so the caller goes on to treat it as a plain
    // data file.
    auto text = read_regular_file(data_path);
    if (!text || arena_of(*text).empty()) return {};
    auto video = video_of_data(data_path, *text);
    return video ? *video : std::string();
}

}  // namespace

Status check_videos_beside(const std::vector<std::string>& inputs,
                           const std::vector<NamedFile>& written) {
    namespace fs = std::filesystem;
    for (const NamedFile& output : written) {
        std::error_code error;
        // Only an existing file can be a video; its real place decides
        // which data files it lies beside.
        if (!fs::is_regular_file(output.path, error)) continue;
        const fs::path real = fs::weakly_canonical(fs::absolute(output.path), error);
        if (error) continue;
        for (const std::string& input : inputs) {
            if (!is_data_path(input)) continue;
            if (auto named = arena_video(input); !named.empty()) {
                // An arena's video may lie in any folder, so no folder or name prefix is compared
                // on this path.
                if (same_file(named, output.path) && reads_as_video(named)) {
                    return Error{output.name + " would replace the video " + named + " of " +
                                 input};
                }
                // The header's answer is final: once it names a video, the search beside the data
                // file is skipped, even when the output is a different file.
                continue;
            }
            const fs::path data = fs::weakly_canonical(fs::absolute(input), error);
            if (error || data.parent_path() != real.parent_path()) continue;
            const std::string stem = data.filename().string();
            // Cuts the five characters of ".data" and keeps a dot, relying on the is_data_path
            // test above. "t01.data" gives "t01.", which lets "t01.avi" through but not
            // "t010.avi".
            const std::string prefix = stem.substr(0, stem.size() - 5) + ".";
            if (!real.filename().string().starts_with(prefix)) continue;
            auto video = video_for_data(input);
            // The folder and prefix tests come first so that the search for a video, and the
            // decoding after it, run only for outputs that could match.
            if (!video || !same_file(*video, output.path)) continue;
            if (reads_as_video(*video)) {
                return Error{output.name + " would replace the video " + *video + " beside " +
                             input};
            }
        }
    }
    return {};
}

}  // namespace velt::cli
