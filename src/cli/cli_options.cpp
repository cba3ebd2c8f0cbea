/*
 * Turns velt-track's arguments into CliOptions, and derives from them the help text, the input of
 * a run and the share of cores for a video. parse_cli gives scan_arguments a table of options
 * whose callbacks check one value at a time and store it, while Given notes which options were
 * named. Rules that join several options wait until the scan is over, because the options may come
 * in any order. Multi-animal defaults are filled in at that point as well, so they never overwrite
 * a value the user typed.
 */
#include "cli/cli_options.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "cli/argument_scanner.hpp"
#include "cli/background_option.hpp"
#include "core/common/bounded_number.hpp"
#include "core/common/number_text.hpp"
#include "core/track/coordinate.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/parallel_frames.hpp"

namespace velt::cli {

namespace {

Error bad(const std::string& message) { return Error{message}; }

// The finiteness test is separate from the parsing, so a text that parses to infinity or NaN is
// refused with the same message as one that is no number.
Result<double> finite_real(std::string_view option, const std::string& text) {
    const std::optional<double> value = parse_real(text);
    if (!value || !std::isfinite(*value)) {
        return bad(std::string(option) + " needs a number, not \"" + text + "\"");
    }
    return *value;
}

// The option's value within its bounds; the message is the one the forms
// show for the same number, after the option's name.
Result<int64_t> bounded(std::string_view option, std::string_view label, const std::string& text,
                        int64_t minimum, int64_t maximum) {
    // The bounds are inclusive as the callers use them: they pass 1 and a maximum that the usage
    // text prints as allowed. The label goes into the shared message and the option's name is put
    // before it, so a failure reads "--blur: " followed by that message.
    auto value = read_bounded_whole(label, text, minimum, maximum);
    if (!value) return bad(std::string(option) + ": " + value.error());
    return value;
}

// Which options the command line named, for the checks between options.
struct Given {
    // The stored values cannot show whether an option was typed, because a typed value may equal
    // the default. "--animals 3 --blur 5" must keep 5, while "--animals 3" alone gets
    // default_multi_blur, although options.params.blur may look the same after both scans.
    bool units = false;
    bool coefficient = false;
    bool method = false;
    bool blur = false;
    bool threshold = false;
    bool format = false;
    bool identity = false;
};

// Builds an option that takes no value: the 0 is the number of values, and its callback ignores
// the span. The target is captured by reference, so the bool has to outlive the returned option.
ArgumentOption flag(std::vector<std::string> names, bool& target) {
    return {std::move(names), 0, [&target](std::span<const std::string>) {
                target = true;
                return Status{};
            }};
}

// The callbacks capture `options` and `given` by reference and write to them during the scan, so
// both must outlive the returned table. A callback returns an empty Status when it accepts the
// value and an Error when it does not. To add an option that other options depend on, add a field
// to Given, set it here and test it in parse_cli after the scan.
std::vector<ArgumentOption> track_options(CliOptions& options, Given& given) {
    return {
        flag({"--help", "-h"}, options.help),
        flag({"--quiet", "-q"}, options.quiet),
        flag({"--verbose"}, options.verbose),
        valued("--method",
               [&](const std::string& value) -> Status {
                   given.method = true;
                   if (value == "absolute")
                       options.method = Method::absolute;
                   else if (value == "differential")
                       options.method = Method::differential;
                   else
                       return bad("--method is absolute or differential, not \"" + value + "\"");
                   return {};
               }),
        valued("--background",
               [&](const std::string& value) -> Status {
                   auto choice = parse_background_option(value);
                   if (!choice) return error_of(choice);
                   // Whether this choice suits the method is not asked here, since --method may
                   // still follow on the command line; parse_cli compares the two after the scan.
                   options.params.background = *choice;
                   return {};
               }),
        valued("--threshold",
               [&](const std::string& value) -> Status {
                   given.threshold = true;
                   auto fraction = finite_real("--threshold", value);
                   if (!fraction) return error_of(fraction);
                   // finite_real has already ruled out infinity and NaN, so check_fraction judges
                   // a finite number. The option's name is put before its message, as bounded does
                   // for whole numbers.
                   if (auto usable = check_fraction(*fraction); !usable)
                       return bad("--threshold: " + usable.error());
                   options.params.fraction = *fraction;
                   return {};
               }),
        valued("--blur",
               [&](const std::string& value) -> Status {
                   given.blur = true;
                   auto blur = bounded("--blur", "Blur radius", value, 1, max_blur);
                   if (!blur) return error_of(blur);
                   options.params.blur = *blur;
                   return {};
               }),
        valued("--buffer",
               [&](const std::string& value) -> Status {
                   auto buffer = bounded("--buffer", "Buffer size", value, 1, max_buffer);
                   if (!buffer) return error_of(buffer);
                   options.params.buffer = *buffer;
                   return {};
               }),
        valued("--format",
               [&](const std::string& value) -> Status {
                   given.format = true;
                   // The template is checked while the arguments are read, so one that cannot be
                   // used ends the command before a video is touched. The check's own error is
                   // passed on unchanged.
                   if (auto readable = check_template(value); !readable) return readable;
                   options.params.coord_template = value;
                   return {};
               }),
        valued("--units",
               [&](const std::string& value) -> Status {
                   // Noted so that parse_cli can require --coefficient beside it; an empty units
                   // text alone would not show whether the option was given.
                   given.units = true;
                   if (auto usable = check_units(value); !usable) return usable;
                   options.units = value;
                   return {};
               }),
        valued("--coefficient",
               [&](const std::string& value) -> Status {
                   given.coefficient = true;
                   auto coefficient = finite_real("--coefficient", value);
                   if (!coefficient) return error_of(coefficient);
                   options.coefficient = *coefficient;
                   return {};
               }),
        valued("--animals",
               [&](const std::string& value) -> Status {
                   // 1 is accepted and means the same as leaving the option out: the checks in
                   // parse_cli that concern several animals start at 2.
                   auto animals = bounded("--animals", "Animal count", value, 1, max_animals);
                   if (!animals) return error_of(animals);
                   options.params.animals = *animals;
                   return {};
               }),
        valued("--arenas",
               [&](const std::string& value) -> Status {
                   // An empty options.arenas means that no arenas were asked for, and parse_cli
                   // tests it that way. An empty value, as in "--arenas=", therefore has to be
                   // refused here or it would be ignored without a word.
                   if (value.empty()) return Error{"--arenas needs a file of arenas"};
                   options.arenas = value;
                   return {};
               }),
        valued("--identity",
               [&](const std::string& value) -> Status {
                   // Set for "nearest" as well as for "motion", so naming either rule without
                   // --animals 2 or more is refused, even though "nearest" may change nothing.
                   given.identity = true;
                   if (value == "nearest") {
                       options.params.identity = IdentityRule::nearest;
                   } else if (value == "motion") {
                       options.params.identity = IdentityRule::motion;
                   } else {
                       return bad("--identity is nearest or motion, not \"" + value + "\"");
                   }
                   return {};
               }),
        valued("--jobs",
               [&](const std::string& value) -> Status {
                   auto jobs = bounded("--jobs", "Jobs", value, 1, max_jobs);
                   if (!jobs) return error_of(jobs);
                   options.jobs = *jobs;
                   return {};
               }),
        valued("--threads",
               [&](const std::string& value) -> Status {
                   // The minimum of 1 keeps 0 free for its meaning in CliOptions, all of this
                   // machine's cores. A typed 0 is an error rather than a request for all of them.
                   auto threads = bounded("--threads", "Threads", value, 1, max_threads);
                   if (!threads) return error_of(threads);
                   options.threads = *threads;
                   return {};
               }),
    };
}

}  // namespace

// Works in three steps: scan, then the early return for help, then the rules between options. The
// rules return at the first one that is broken, so their order decides which message a user sees
// when several apply. `options` is filled while the scan runs, and on an error it is dropped as a
// whole.
Result<CliOptions> parse_cli(std::span<const std::string> args) {
    CliOptions options;
    Given given;
    // The table refers to the two locals above it, which is why they are declared first and stay
    // in this function until the scan is done.
    const std::vector<ArgumentOption> known = track_options(options, given);
    // What the scanner does not take as an option arrives here as a video. The list keeps the
    // order in which the videos are handed over.
    auto scanned = scan_arguments(
        args, known, [&](const std::string& video) { options.videos.push_back(video); });
    if (!scanned) return error_of(scanned);
    // Help is answered before the rules between options, so "--help --units cm" shows the text
    // instead of complaining about a missing coefficient. An error from the scan itself still
    // comes first.
    if (options.help) return options;
    // The two flags differ exactly when one option was named without the other; both or neither
    // pass.
    if (given.units != given.coefficient) {
        return bad("--units and --coefficient go together: the calibration needs both");
    }
    if (given.identity && options.params.animals < 2) {
        return bad(
            "--identity chooses how several animals keep their identities; it needs "
            "--animals N with N of 2 or more");
    }
    if (options.params.animals >= 2) {
        // The multi-animal tracker compares with the background and always
        // writes the default template.
        if (given.method && options.method != Method::absolute)
            return bad("--animals works with the absolute method only");
        // The format is refused whenever it was named, even if it spells out the default template,
        // because the test asks whether it was given and not what it says.
        if (given.format)
            return bad("--animals writes the template \"" + std::string(default_template) +
                       "\"; --format cannot be used with it");
        // Multi-animal defaults replace the single-animal ones just where nothing was typed.
        // "--animals 3 --threshold 0.1" keeps 0.1 and still takes default_multi_blur. This has to
        // come after the scan: done inside the --animals callback, it would depend on which option
        // came first.
        if (!given.blur) options.params.blur = default_multi_blur;
        if (!given.threshold) options.params.fraction = default_multi_fraction;
    }
    // The arenas' runs keep identities by the nearest rule and write no
    // uncertain list: motion asked for would silently do nothing.
    if (!options.arenas.empty() && options.params.identity == IdentityRule::motion)
        return bad(
            "--identity motion cannot be used with --arenas: the arenas' animals keep their "
            "identities by the nearest rule");
    // The differential method compares frames with earlier frames and uses
    // no background at all: a clean one asked for would silently do nothing.
    if (options.method == Method::differential &&
        options.params.background.rule == BackgroundChoice::Rule::clean)
        return bad(
            "--background clean works with the absolute method only: the differential "
            "method uses no background");
    // Tested after the scan like the clean rule above, so "--background auto --method
    // differential" is refused in either order of the two options.
    if (options.method == Method::differential &&
        options.params.background.rule == BackgroundChoice::Rule::automatic)
        return bad(
            "--background auto works with the absolute method only: the differential "
            "method uses no background");
    // Comes last, so a conflict between options is reported even when no video was named.
    if (options.videos.empty()) return bad("no video given");
    return options;
}

// For example, 8 threads with --jobs 4 and 2 videos: no more than 2 runs can go at once, so each
// may use 4 threads instead of 2. The division rounds down: 8 threads for 3 runs at once give 2
// each and leave 2 unassigned.
int64_t threads_per_video(const CliOptions& options, size_t videos) {
    const int64_t threads = options.threads > 0 ? options.threads : available_cores();
    // The inner max keeps the upper bound at 1 or more. With no videos it would otherwise be 0,
    // below the lower bound, and std::clamp is undefined for such a pair.
    const int64_t at_once =
        std::clamp<int64_t>(options.jobs, 1, std::max<int64_t>(1, static_cast<int64_t>(videos)));
    // With fewer threads than runs the quotient is 0, as in 3 threads for 4 runs; the run still
    // gets one.
    return std::max<int64_t>(1, threads / at_once);
}

// The maxima and the default template are joined in from the constants, and the callbacks above
// check against the same maxima, so those cannot drift apart. The other defaults, such as 0.25 for
// the threshold or blur 6 with several animals, are plain text here and must be edited by hand
// when a default changes. The first piece is a std::string because two string literals cannot be
// added with +; each later + then has a std::string on its left.
std::string usage_text() {
    return std::string(R"text(Usage: velt-track [OPTION]... VIDEO...

Tracks one animal in each VIDEO and writes its positions, one line per frame,
into the data file beside the video: the video's name with ".data" in place of
its extension, the same file that File > Process writes in VELT. With
--animals N (N of 2 or more) it follows N animals filmed together instead and
writes one block of positions per animal, the same file that Pairwise >
Process writes.

Options:
  --method absolute|differential
                      absolute (default): compare every frame with the
                      video's background; differential: compare it with the
                      frame BUFFER - 1 frames earlier
)text") + background_usage() +
           R"text(  --threshold F       a frame counts as found when its difference exceeds F
                      times the largest difference so far, F from 0 to 1
                      (default 0.25)
  --blur N            side of the box filter in pixels, 1 to )text" +
           std::to_string(max_blur) + R"text( (default 5)
  --buffer N          frames kept by the differential method, 1 to )text" +
           std::to_string(max_buffer) + R"text(
                      (default 60)
  --format TEMPLATE   coordinate line template (default ")text" +
           default_template + R"text(")
  --units U --coefficient C
                      calibration for the header: C units U per pixel
  --animals N         follow N animals, 1 to )text" +
           std::to_string(max_animals) + R"text( (default 1). From 2 on: the
                      multi-animal tracker, with blur 6 and threshold 0
                      unless given; each frame's N strongest differences
                      go to the animals whose last positions are nearest,
                      and an animal's line is missing in frames where it
                      was not found. Absolute method and default template
                      only.
  --arenas FILE       track the arenas of FILE in each video in one run: one
                      line per arena, NAME=x,y x,y ... (a polygon in the
                      picture's pixels) or NAME=MASK.png, as velt-analyze
                      --zones reads them; names of letters, digits, "-" and
                      "_". Each video is decoded once; each arena has its
                      own running maximum (and N animals with --animals N)
                      and its own data file VIDEO-STEM.NAME.data, in the
                      whole picture's pixels, whose header also names the
                      video and the arena. An arena where nothing moved
                      gets a track and a warning
  --identity nearest|motion
                      with --animals: how the animals keep their identities.
                      nearest (default): as above. motion: each animal's
                      position is predicted from its recent motion and the
                      frame's regions of difference go to the predictions,
                      one each, so animals keep their identities through
                      contacts; an animal without a region of its own keeps
                      its predicted or last position and has a line in every
                      frame. Those frames, and those where animals lying in
                      one region were told apart by motion alone, are
                      counted per video ("path: N uncertain frames in S
                      stretches") and listed in "<video stem>.uncertain.csv"
                      beside the data file (animal,first_frame,last_frame,
                      reason: predicted, held or shared), rewritten by every
                      such run; a run by nearest removes it. Best with
                      --background auto. Not with --arenas, whose
                      animals keep their identities by nearest
  --jobs N            track up to N videos at once, 1 to )text" +
           std::to_string(max_jobs) + R"text( (default 1)
  --threads N         cores to use, 1 to )text" +
           std::to_string(max_threads) + R"text(, shared by the videos tracked at
                      once (default: all of this machine's). A video coded
                      with key frames only (Motion JPEG, FFV1, HuffYUV, PNG,
                      raw) is cut into stretches decoded side by side; others
                      are read in one piece, which keeps about two cores
                      busy. The data file is the same either way
  -q, --quiet         no progress bars
      --verbose       let the video decoder's own messages (FFmpeg's about
                      damaged data) through to standard error
  -h, --help          show this text and exit

Progress bars appear on standard error when it is a terminal; the line left
for a tracked video says whether it was cut into stretches ("3 threads") or
read in one piece ("sequential", with the reason when more threads were
allowed). A video that cannot be tracked is reported on standard error as "path: reason" and gets no
data file; the other videos are tracked all the same. A video of which no frame
can be read keeps its data file. A video in which the animal is found in no
frame is reported as not tracked too; its track, which holds no position, is
written only where the video has no data file yet. So is a video whose
data file would be the video itself or the data file of an earlier VIDEO
(a.avi and a.mkv both write a.data: a.mkv is not tracked). A video that ends
before the frame count its header promises is tracked and reported as
"path: the video ended after R of N frames"; its data file's Frames and
Duration then describe the R frames read. A frame that does not decode is
passed over: it counts as a frame where nothing was found (an invalid line;
no line in the blocks of --animals), the frames after it are tracked, and the
video is reported as "path: K frames could not be decoded and count as frames
where nothing was found: F1, F2, ..." (frame numbers from 1, the first ten of
many). Only 100 such frames in a row end the video. Ctrl+C stops every run without
writing its data file; a data file is always written whole.

With --background first, each video's background is compared with the clean
one, made of a few dozen frames spread over the video, which holds no animal
even where one rests for most of the video: where an animal rests at the
start of the video, it stays in the first as a ghost the tracker may follow
instead of the animal. Such a video is tracked all the same and reported on
standard error as "path: an animal resting at (x, y) stays in the background
(N pixels) and may be tracked in place of the animal; --background auto
avoids it".

Exit status: 0 when every video was tracked, 1 when any was not, 2 on bad
arguments.

Examples:
  velt-track trials/*.avi
  velt-track --jobs 2 --method differential --buffer 30 day1/*.mp4
  velt-track --threads 4 long_session.avi
  velt-track --units cm --coefficient 0.0425 --format "{frame_n} {x} {y}" arena.avi
  velt-track --animals 3 pond/*.avi
  velt-track --arenas tanks.arenas --threads 4 tanks.avi
  velt-track --animals 4 --identity motion --background spread tadpoles/*.avi
)text";
}

// Copies what a run needs out of the options, so one CliOptions can serve all the videos. Neither
// the method nor the arenas file goes into the input; the caller has to read those from the
// options itself.
RunInput run_input(const CliOptions& options, const std::string& video) {
    RunInput input;
    input.video_path = video;
    input.params = options.params;
    // Without --units the name is empty and the coefficient is 0; parse_cli lets the pair through
    // only when both were named or neither was.
    input.header.units = options.units;
    input.header.coefficient = options.coefficient;
    // This is the whole number of cores, not divided among the jobs. A caller that tracks several
    // videos at once gets a video's share from threads_per_video.
    input.threads = options.threads > 0 ? options.threads : available_cores();
    return input;
}

}  // namespace velt::cli
