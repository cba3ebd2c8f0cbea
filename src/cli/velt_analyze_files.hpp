#pragma once
// The files velt-analyze reads and writes, checked against each other before
// anything is read, so that no table or picture replaces a track, a video,
// a zone file or a mask, and no two outputs land in one file.

#include <string>
#include <vector>

#include "cli/velt_analyze_options.hpp"
#include "core/common/result.hpp"

namespace velt::cli {

// A file with the words that name it in a message ("the data file a.data",
// "--out a.csv").
struct NamedFile {
    std::string path;
    std::string name;
};

// What the command reads, as far as the arguments tell: each input, the data
// file of each video given, the --zones files, the masks of --zone and the
// videos of --background with their data files (their tracks, which no
// picture may replace either).
std::vector<NamedFile> files_read(const AnalyzeOptions& options);

// What the command writes: --out, --visits, the pictures of --background,
// and the report's files (report_files) for `zones` zones measured.
std::vector<NamedFile> files_written(const AnalyzeOptions& options, size_t zones);

// Fails, naming both, when a written file is one of `read` (compared as
// files: links and other names of one file are caught) or another written
// file.
Status check_written_files(const std::vector<NamedFile>& read,
                           const std::vector<NamedFile>& written);

// Fails when a written file is the video beside a data file given as input,
// which the command reads for the picture's size: the file video_for_data
// finds for it (for an arena's data file, the video its header names), when
// that file opens as a video. Another file found there (a table an earlier
// run wrote beside the data file) may be replaced.
Status check_videos_beside(const std::vector<std::string>& inputs,
                           const std::vector<NamedFile>& written);

}  // namespace velt::cli
