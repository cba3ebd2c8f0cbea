/*
 * Turns the command's arguments into one AnalyzeOptions value, or into an Error whose message can
 * be shown as it stands. A table of options is built first, each entry holding a handler that
 * checks its text and stores the result; scan_arguments then runs through the arguments, and
 * whatever is not an option becomes an input. Rules that involve several options are tested only
 * after the scan, so the order of the arguments does not matter to them. The usage text and the
 * count of table rows per bin are kept here as well, and both must follow the options and
 * measures.
 */
#include "cli/velt_analyze_options.hpp"

#include <cmath>
#include <string_view>

#include "cli/argument_scanner.hpp"
#include "core/common/bounded_number.hpp"
#include "core/common/number_text.hpp"

namespace velt::cli {

namespace {

Error bad(const std::string& message) { return Error{message}; }

// Both ends are allowed. Text that is no integer and a number out of range give the same message
// with the text quoted at its end, so `message` must read well before ", not": "-1" for --min-stay
// ends in "from 0 to 1000000000, not "-1"".
Result<int64_t> bounded(const std::string& text, int64_t low, int64_t high,
                        const std::string& message) {
    const std::optional<int64_t> value = parse_integer(text);
    if (!value || *value < low || *value > high) return bad(message + ", not \"" + text + "\"");
    return *value;
}

// "AxB" with both whole numbers from `low` to `high`.
Result<std::pair<int64_t, int64_t>> pair_of(const std::string& text, int64_t low, int64_t high,
                                            const std::string& message) {
    // Splits at the first "x", so "4x3" gives "4" and "3", while "4x3x2" leaves "3x2" for the
    // second number. Without an "x" there is nothing to split and the text is refused at once.
    const size_t x = text.find('x');
    if (x == std::string::npos) return bad(message + ", not \"" + text + "\"");
    auto a = bounded(text.substr(0, x), low, high, message);
    auto b = bounded(text.substr(x + 1), low, high, message);
    // The errors of the halves are dropped and the message is built again, because they quote only
    // their half: "4x0" is reported as not "4x0" rather than not "0".
    if (!a || !b) return bad(message + ", not \"" + text + "\"");
    return std::pair{*a, *b};
}

// The handlers keep references to both arguments and write through them during the scan, so
// `options` and `bins_given` must outlive the returned table. A handler that fails returns before
// it stores its value.
std::vector<ArgumentOption> analyze_options(AnalyzeOptions& options, bool& bins_given) {
    return {
        {{"--help", "-h"},
         0,
         [&](std::span<const std::string>) {
             options.help = true;
             return Status{};
         }},
        {{"--background"},
         2,
         [&](std::span<const std::string> values) {
             // Reading values[1] relies on the 2 declared in this entry; the two must change
             // together. Each pair is appended, so several backgrounds can be asked for.
             options.backgrounds.emplace_back(values[0], values[1]);
             return Status{};
         },
         "--background needs a video and a PNG file name"},
        valued("--zone",
               [&](const std::string& value) -> Status {
                   auto zone = parse_zone_text(value);
                   if (!zone) return bad("--zone \"" + value + "\": " + zone.error());
                   // A zone given as text is parsed right away and leaves the file name empty,
                   // while --zones stores just the name and no zone. files_read tells the two
                   // kinds apart by this. Both append to the same list, which keeps their order
                   // among each other.
                   options.zones.push_back({std::move(*zone), {}});
                   return {};
               }),
        valued("--zones",
               [&](const std::string& value) -> Status {
                   options.zones.push_back({std::nullopt, value});
                   return {};
               }),
        valued("--bins",
               [&](const std::string& value) -> Status {
                   // The value alone could not show that the option was used, since --bins 1
                   // equals the default. The flag lets --bins 1 --bin-seconds 5 be refused like
                   // any other such pair.
                   bins_given = true;
                   auto bins =
                       bounded(value, 1, most_bins, whole_bound_message("Bins", 1, most_bins));
                   if (!bins) return error_of(bins);
                   options.bins = *bins;
                   return {};
               }),
        valued("--bin-seconds",
               [&](const std::string& value) -> Status {
                   const std::optional<double> seconds = parse_real(value);
                   // Zero and negative lengths fail the last test; an infinite one would pass it,
                   // which is why finiteness is tested separately.
                   if (!seconds || !std::isfinite(*seconds) || !(*seconds > 0)) {
                       return bad("Bin seconds must be a number above 0, not \"" + value + "\"");
                   }
                   options.bin_seconds = *seconds;
                   return {};
               }),
        valued("--grid",
               [&](const std::string& value) -> Status {
                   auto grid =
                       pair_of(value, 1, most_grid_lines,
                               "The grid must be CxR, columns and rows whole numbers from 1 to " +
                                   std::to_string(most_grid_lines));
                   if (!grid) return error_of(grid);
                   // Columns come first, as in the text: "4x3" is 4 columns and 3 rows, 12 cells.
                   // Swapping the two would still pass the range check but turn the grid round.
                   options.grid = GridSize{grid->first, grid->second};
                   return {};
               }),
        valued("--min-stay",
               [&](const std::string& value) -> Status {
                   // Zero is a valid value here, unlike for the bins, grid, animal and size: it is
                   // the default, with which no entry or exit is ignored.
                   auto frames =
                       bounded(value, 0, 1000000000,
                               "Min stay must be a whole number of frames from 0 to 1000000000");
                   if (!frames) return error_of(frames);
                   options.min_stay = *frames;
                   return {};
               }),
        valued("--animal",
               [&](const std::string& value) -> Status {
                   auto animal = bounded(value, 1, 1000000,
                                         "The animal must be a whole number from 1 to 1000000");
                   if (!animal) return error_of(animal);
                   options.animal = *animal;
                   return {};
               }),
        valued("--size",
               [&](const std::string& value) -> Status {
                   // Kept in a variable because two checks use it: the range of each side and the
                   // pixel total below.
                   const std::string message =
                       "The picture size must be WxH, whole numbers from 1 to " +
                       std::to_string(largest_picture_side) + " and at most " +
                       std::to_string(most_picture_pixels) + " pixels";
                   auto size = pair_of(value, 1, largest_picture_side, message);
                   if (!size) return error_of(size);
                   // The sides are bounded before they are multiplied, and the product is taken in
                   // 64 bits. Each side can be within its limit while the total is not, so both
                   // checks are needed; 640x480 counts as 307200 pixels.
                   if (size->first * size->second > most_picture_pixels) {
                       return bad(message + ", not \"" + value + "\"");
                   }
                   // Narrowing to int comes after the range checks, which keep both sides from 1
                   // to largest_picture_side. cv::Size takes the width first, matching WxH.
                   options.picture =
                       cv::Size(static_cast<int>(size->first), static_cast<int>(size->second));
                   return {};
               }),
        valued("--visits",
               [&](const std::string& value) -> Status {
                   // An empty path means "not asked for" in files_written, so accepting one would
                   // drop the output without a word. The handlers of --report and --out refuse it
                   // for the same reason.
                   if (value.empty()) return bad("--visits needs a file name");
                   options.visits_path = value;
                   return {};
               }),
        {{"--checks"},
         0,
         [&](std::span<const std::string>) {
             options.checks = true;
             return Status{};
         }},
        valued("--report",
               [&](const std::string& value) -> Status {
                   if (value.empty()) return bad("--report needs a folder name");
                   options.report_folder = value;
                   // The report implies the checks. No handler sets this back to false, so
                   // --checks may stand before or after --report, or be left out.
                   options.checks = true;
                   return {};
               }),
        valued("--out",
               [&](const std::string& value) -> Status {
                   if (value.empty()) return bad("--out needs a file name");
                   options.out_path = value;
                   return {};
               }),
    };
}

}  // namespace

Result<AnalyzeOptions> parse_analyze_options(std::span<const std::string> args) {
    AnalyzeOptions options;
    bool bins_given = false;
    // Built after the two variables it refers to and used only within this function, so its
    // references stay valid for the whole scan.
    const std::vector<ArgumentOption> known = analyze_options(options, bins_given);
    auto scanned = scan_arguments(
        args, known, [&](const std::string& input) { options.inputs.push_back(input); });
    if (!scanned) return error_of(scanned);
    // Help is answered before the rules below, since --help alone has no input and would otherwise
    // be refused. A scan that failed has already returned its error by then.
    if (options.help) return options;
    // An accepted --bin-seconds value is above 0, so this test sees it as given. `bins_given`
    // stands in for the same question about --bins.
    if (bins_given && options.bin_seconds) {
        return bad("--bins and --bin-seconds cannot be given together");
    }
    // A --background pair is work enough by itself, so inputs are required only when there is
    // none.
    if (options.inputs.empty() && options.backgrounds.empty()) {
        return bad("no data file or video given");
    }
    return options;
}

// Counts the table rows of one animal in one bin: 3 measures for the arena, 6 for each zone and
// one time for each grid cell. Two zones with a 4x3 grid give 3 + 12 + 12 = 27. The rows of
// --checks are not counted, as they cover the whole track rather than a bin. A measure added to or
// taken from the table has to change these numbers too.
int64_t rows_per_bin(size_t zones, const std::optional<GridSize>& grid) {
    return 3 + 6 * static_cast<int64_t>(zones) + (grid ? grid->columns * grid->rows : 0);
}

}  // namespace velt::cli

namespace velt::cli {

// The limits and defaults in this text are typed out, not built from the constants the handlers
// check against, so a changed constant such as most_bins or most_grid_lines needs the same change
// here. The list of measures likewise has to agree with rows_per_bin.
std::string analyze_usage_text() {
    // As a raw string, the text is printed exactly as laid out: line breaks and indentation count,
    // quotes need no escaping, and the backslash in the last example stays visible as a shell line
    // continuation. Only a closing parenthesis followed by the word text and a quote ends it.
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
                      write the clean background of VIDEO (the arena
                      without its animals, as velt-track --background clean
                      makes it) as a PNG picture, to draw mask zones on in
                      any image editor
  --checks            also write the checks of each track as rows of zone
                      "arena" over the whole track: jumps (steps longer
                      than a quarter of the diagonal of the box the track
                      spans, count), still_s (found samples at the position
                      of the one before), lost_s (before the animal was
                      first found, and positions repeated for half a second
                      or more where the video shows no animal), ghost_s
                      (time on the ghost a resting animal leaves in the
                      automatic background, where the video shows no animal
                      there; empty without a video)
  --report FOLDER     also write a report of the study into FOLDER (made
                      when missing): index.html, each track over its
                      background and its heat map, a chart per zone and bin,
                      the tracks to check at the top, and flags.csv
                      (file,animal,reason: jumps, lost or ghost); implies
                      --checks
  -h, --help          show this text and exit

The picture of each file is its video's: the video given, or the one beside
the data file; without one, the size of the mask zones, or --size. The data
file of an arena (velt-track --arenas) gives its picture's size and video in
its header; its positions are in the whole video's pixels. Zone names
"arena" and "cell_..." are kept for the table's own rows. Values are written
with a decimal point, rounded to 12 significant digits and as short as they
read back (14, not 13.999999999999998).

The table is written as each file is measured, in the order of the files,
into a temporary file put in place at the end; a named output that is a
device or a pipe (--out /dev/stdout) is written into directly. No output may
be an input, a zone file, a mask, a video (also the one beside a data file
given) or another output (the --report folder, its index.html and flags.csv
included): such a command is refused before anything is read. Data files, zone files and masks must be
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
