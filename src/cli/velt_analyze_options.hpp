#pragma once
// The command line of velt-analyze.

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/grid_cells.hpp"
#include "core/analysis/study_zones.hpp"
#include "core/analysis/zone_texts.hpp"
#include "core/common/bounded_number.hpp"
#include "core/common/result.hpp"

namespace velt::cli {

// Bounds that keep every table within memory.
inline constexpr int64_t most_bins = max_parts;
inline constexpr int64_t most_grid_lines = 1000;  // columns, and rows
inline constexpr int64_t most_rows_per_track = 10000000;

// A zone typed on the command line (already read), or a file of zones to
// read when the work starts; kept in the order given.
struct ZoneSource {
    std::optional<ZoneText> zone;
    std::string file;
};

struct AnalyzeOptions {
    std::vector<ZoneSource> zones;
    int64_t bins = 1;
    std::optional<double> bin_seconds;
    std::optional<GridSize> grid;
    int64_t min_stay = 0;
    std::optional<int64_t> animal;
    std::string visits_path;  // empty: no visit table
    std::string out_path;     // empty: standard output
    std::optional<cv::Size> picture;
    std::vector<std::pair<std::string, std::string>> backgrounds;  // video, PNG
    bool checks = false;                                           // the rows of the track checks
    std::string report_folder;                                     // empty: no report
    bool help = false;
    std::vector<std::string> inputs;
};

// Reads the arguments that follow the program's name. Options take their
// value as the next argument or after "=" ("--bins 10", "--bins=10");
// --background takes two arguments; "--" ends the options. An error names
// what is wrong, with the character at fault in a zone text. Either inputs
// or --background are needed, except for --help.
Result<AnalyzeOptions> parse_analyze_options(std::span<const std::string> args);

// The number of table rows one bin of one track gives: 3 for the arena, 6
// per zone, 1 per grid cell.
int64_t rows_per_bin(size_t zones, const std::optional<GridSize>& grid);

// The text that --help prints.
std::string analyze_usage_text();

}  // namespace velt::cli
