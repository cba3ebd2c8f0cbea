#pragma once
// velt-track --arenas: one run per video over all the arenas of the file.

#include <functional>
#include <string>
#include <vector>

#include "cli/cli_options.hpp"
#include "core/tracking/arena_run.hpp"

namespace velt::cli {

// Tracks the arenas of `video` as the options say; `warn` as for track_video.
ArenasResult track_video_arenas(const CliOptions& options, const std::string& video,
                                const std::vector<ArenaShape>& arenas,
                                const RunCallbacks& callbacks,
                                const std::function<void(const std::string&)>& warn);

// What the command reports of an arenas run: the video's run, failed when
// an arena's data file could not be written.
RunResult arenas_summary(const ArenasResult& result);

}  // namespace velt::cli
