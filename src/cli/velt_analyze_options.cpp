#include "cli/velt_analyze_options.hpp"

#include <cmath>
#include <string_view>

#include "core/common/bounded_number.hpp"
#include "core/common/number_text.hpp"

namespace velt::cli {

namespace {

Error bad(const std::string& message) { return Error{message}; }

Result<int64_t> bounded(const std::string& text, int64_t low, int64_t high,
                        const std::string& message) {
    const std::optional<int64_t> value = parse_integer(text);
    if (!value || *value < low || *value > high) return bad(message + ", not \"" + text + "\"");
    return *value;
}

// "AxB" with both whole numbers from `low` to `high`.
Result<std::pair<int64_t, int64_t>> pair_of(const std::string& text, int64_t low, int64_t high,
                                            const std::string& message) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return bad(message + ", not \"" + text + "\"");
    auto a = bounded(text.substr(0, x), low, high, message);
    auto b = bounded(text.substr(x + 1), low, high, message);
    if (!a || !b) return bad(message + ", not \"" + text + "\"");
    return std::pair{*a, *b};
}

Status apply(AnalyzeOptions& options, std::string_view name, const std::string& value) {
    if (name == "--zone") {
        auto zone = parse_zone_text(value);
        if (!zone) return bad("--zone \"" + value + "\": " + zone.error());
        options.zones.push_back({std::move(*zone), {}});
        return {};
    }
    if (name == "--zones") {
        options.zones.push_back({std::nullopt, value});
        return {};
    }
    if (name == "--bins") {
        auto bins = bounded(value, 1, most_bins, whole_bound_message("Bins", 1, most_bins));
        if (!bins) return bad(bins.error());
        options.bins = *bins;
        return {};
    }
    if (name == "--bin-seconds") {
        const std::optional<double> seconds = parse_real(value);
        if (!seconds || !std::isfinite(*seconds) || !(*seconds > 0)) {
            return bad("Bin seconds must be a number above 0, not \"" + value + "\"");
        }
        options.bin_seconds = *seconds;
        return {};
    }
    if (name == "--grid") {
        auto grid = pair_of(value, 1, most_grid_lines,
                            "The grid must be CxR, columns and rows whole numbers from 1 to " +
                                std::to_string(most_grid_lines));
        if (!grid) return bad(grid.error());
        options.grid = GridSize{grid->first, grid->second};
        return {};
    }
    if (name == "--min-stay") {
        auto frames = bounded(value, 0, 1000000000,
                              "Min stay must be a whole number of frames from 0 to 1000000000");
        if (!frames) return bad(frames.error());
        options.min_stay = *frames;
        return {};
    }
    if (name == "--animal") {
        auto animal =
            bounded(value, 1, 1000000, "The animal must be a whole number from 1 to 1000000");
        if (!animal) return bad(animal.error());
        options.animal = *animal;
        return {};
    }
    if (name == "--size") {
        const std::string message = "The picture size must be WxH, whole numbers from 1 to " +
                                    std::to_string(largest_picture_side) + " and at most " +
                                    std::to_string(most_picture_pixels) + " pixels";
        auto size = pair_of(value, 1, largest_picture_side, message);
        if (!size) return bad(size.error());
        if (size->first * size->second > most_picture_pixels) {
            return bad(message + ", not \"" + value + "\"");
        }
        options.picture = cv::Size(static_cast<int>(size->first), static_cast<int>(size->second));
        return {};
    }
    if (name == "--visits") {
        if (value.empty()) return bad("--visits needs a file name");
        options.visits_path = value;
        return {};
    }
    if (name == "--out") {
        if (value.empty()) return bad("--out needs a file name");
        options.out_path = value;
        return {};
    }
    return bad("unknown option " + std::string(name));
}

bool takes_value(std::string_view name) {
    for (std::string_view known : {"--zone", "--zones", "--bins", "--bin-seconds", "--grid",
                                   "--min-stay", "--animal", "--size", "--visits", "--out"}) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

Result<AnalyzeOptions> parse_analyze_options(std::span<const std::string> args) {
    AnalyzeOptions options;
    bool options_ended = false;
    bool bins_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--background") {
            if (i + 2 >= args.size()) return bad("--background needs a video and a PNG file name");
            options.backgrounds.emplace_back(args[i + 1], args[i + 2]);
            i += 2;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (!takes_value(name)) return bad("unknown option " + name);
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return bad(name + " needs a value");
        }
        if (auto applied = apply(options, name, value); !applied) return bad(applied.error());
        bins_given = bins_given || name == "--bins";
    }
    if (options.help) return options;
    if (bins_given && options.bin_seconds) {
        return bad("--bins and --bin-seconds cannot be given together");
    }
    if (options.inputs.empty() && options.backgrounds.empty()) {
        return bad("no data file or video given");
    }
    return options;
}

int64_t rows_per_bin(size_t zones, const std::optional<GridSize>& grid) {
    return 3 + 6 * static_cast<int64_t>(zones) + (grid ? grid->columns * grid->rows : 0);
}

}  // namespace velt::cli

namespace velt::cli {

std::string analyze_usage_text() {
    return R"text(Usage: velt-analyze [OPTION]... DATA_OR_VIDEO...
       velt-analyze --background VIDEO OUT.png

Measures the tracks of many data files at once and writes one long ("tidy")
CSV table, a row per file, animal, zone, time bin and measure:

  file,animal,zone,bin_start_s,bin_end_s,measure,value,unit

Each DATA_OR_VIDEO is a data file (".data") or a video whose data file lies
beside it. A multi-animal file gives one set of rows per animal.

Measures:
  zone "arena" (the whole picture): time_s, distance, mean_speed
  each zone: time_s (time inside), latency_s (from the bin's start to the
    first entry; empty when there is none), entries, mean_visit_s (time_s
    over entries; empty without entries), distance (steps whose two ends
    are both inside), coverage_percent (of the zone's pixels that the drawn
    path touches; empty for a zone without pixels)
  each grid cell "cell_R_C" (row and column from 1): time_s
Times are in seconds, a sample counting Duration / Frames of its data file
and sample i being seen at Duration x i / Frames; each sample lies in the one
bin whose span holds its time, and a step between two samples counts in the
bin of the sample it starts from, so the bins add up to the whole track.
Distances are in each file's calibrated unit, "pix" without one. Time in a
zone, latency and coverage of a single bin are the figures of the Stats
window (Seconds, Entrance, Path coverage). A bin is measured as a track of
its own: one that starts inside a zone starts with an entry.

The lines a tracker wrote at (0, 0) before it first found the animal are
left out of every figure (their time passes, but they lie in no zone, cell
or step); standard error then says "path: animal K: the first N frames,
before the animal was first found, are left out". Coordinates outside the
picture lie in no zone and no cell.

Options:
  --zone NAME=x,y x,y ...
                      a polygonal zone, its vertices in picture pixels
                      (0 to 32767), filled as the Polygon window fills it
  --zone NAME=MASK.png
                      a zone drawn as a picture of the video's size: its
                      pixels that are not black (nor fully transparent)
  --zones FILE        one NAME=... per line (blank lines skipped); masks
                      named without a folder are looked for beside FILE
  --bins N            cut each video's duration into N equal parts (1 to
                      100000; default 1, the whole track)
  --bin-seconds S     cut each track into parts of S seconds instead
  --grid CxR          time in each cell of a grid of C columns and R rows
                      (1 to 1000 each), the cells of the Sectors map
  --min-stay F        ignore entries and exits after which the animal stays
                      fewer than F frames on the new side, so that a track
                      wobbling across a border makes one visit (default 0)
  --animal K          only animal K of each file
  --visits FILE       also write one row per visit: file, animal, zone,
                      entry_frame, exit_frame (empty when the track ends
                      inside), entry_s, duration_s, distance, unit
  --out FILE          write the table to FILE instead of standard output
  --size WxH          the picture size for data files without a video beside
                      them, when no mask zone gives it (zones and the grid
                      need it)
  --background VIDEO OUT.png
                      write the background of VIDEO as a PNG picture, to
                      draw mask zones on in any image editor
  -h, --help          show this text and exit

The picture of each file is its video's: the video given, or the one beside
the data file; without one, the size of the mask zones, or --size. Zone names
"arena" and "cell_..." are kept for the table's own rows. Values are written
with a decimal point, rounded to 12 significant digits and as short as they
read back (14, not 13.999999999999998).

The table is written as each file is measured, in the order of the files,
into a temporary file put in place at the end; a named output that is a
device or a pipe (--out /dev/stdout) is written into directly. No output may
be an input, a zone file, a mask, a video (also the one beside a data file
given) or another output: such a command is refused before anything is read. Data files, zone files and masks must be
regular files (a named pipe is refused); masks are PNG pictures of at most
32767 pixels on a side and 67108864 in all. A file that cannot be measured
is reported on standard error as "path: reason"; the other files are still
in the table.

Exit status: 0 when every file was measured, 1 when any was not (or a table
or picture could not be written), 2 on bad arguments.

Examples:
  velt-analyze --background trials/t01.avi arena.png
  velt-analyze --zones zones.txt --bins 6 --min-stay 5 --grid 4x3 \
      --visits visits.csv --out study.csv trials/*.avi
)text";
}

}  // namespace velt::cli
