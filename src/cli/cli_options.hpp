#pragma once
// The command line of velt-track.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/tracking/tracking_params.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt::cli {

enum class Method { absolute, differential };

struct CliOptions {
    Method method = Method::absolute;
    // With 2 or more, the multi-animal tracker (params.animals) runs instead.
    TrackerParams params;
    // Calibration: written into every header when a unit name is given.
    std::string units;
    double coefficient = 0.0;
    int64_t jobs = 1;
    // A file of arenas ("NAME=x,y x,y ..." or "NAME=MASK.png" a line): each
    // video's arenas are tracked in one run, one data file per arena.
    std::string arenas;
    // Cores shared by the videos tracked at once; 0: all of this machine's.
    int64_t threads = 0;
    bool quiet = false;
    bool verbose = false;  // let the video decoder's own messages through
    bool help = false;
    std::vector<std::string> videos;
};

// Reads the arguments that follow the program's name. Options take their
// value as the next argument or after "=" ("--blur 7", "--blur=7"); "--"
// ends the options. An error names what is wrong; a request for help needs
// no videos.
Result<CliOptions> parse_cli(std::span<const std::string> args);

// The threads each of the videos tracked at once may use: the cores that
// --threads gives (all by default) shared among --jobs runs, at least 1.
int64_t threads_per_video(const CliOptions& options, size_t videos);

// The text that --help prints.
std::string usage_text();

// The input of the run over `video` as the options ask for it: parameters,
// calibration and the cores to use (all of this machine's when not given).
RunInput run_input(const CliOptions& options, const std::string& video);

}  // namespace velt::cli
