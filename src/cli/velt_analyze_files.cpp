#include "cli/velt_analyze_files.hpp"

#include "core/app/redirect.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/data_targets.hpp"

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
        if (source.zone && !source.zone->mask_path.empty()) {
            read.push_back({source.zone->mask_path, "the mask " + source.zone->mask_path});
        }
    }
    for (const auto& [video, png] : options.backgrounds) {
        read.push_back({video, "the video " + video});
    }
    return read;
}

std::vector<NamedFile> files_written(const AnalyzeOptions& options) {
    std::vector<NamedFile> written;
    if (!options.out_path.empty())
        written.push_back({options.out_path, "--out " + options.out_path});
    if (!options.visits_path.empty()) {
        written.push_back({options.visits_path, "--visits " + options.visits_path});
    }
    for (const auto& [video, png] : options.backgrounds) {
        written.push_back({png, "the background picture " + png});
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
        for (size_t earlier = 0; earlier < w; ++earlier) {
            if (same_file(written[w].path, written[earlier].path)) {
                return Error{written[earlier].name + " and " + written[w].name +
                             " would write the same file"};
            }
        }
    }
    return {};
}

}  // namespace velt::cli
