#pragma once
// velt-track: the single-animal trackers over many videos, without the GUI.

#include <atomic>
#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "cli/cli_options.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt::cli {

// Exit statuses.
inline constexpr int exit_tracked = 0;      // every video was tracked
inline constexpr int exit_not_tracked = 1;  // at least one was not
inline constexpr int exit_usage = 2;        // the arguments were wrong

// Tracks one video as the options say, writing its data file beside it;
// `warn` receives the line about a resting animal that the automatic
// background keeps.
RunResult track_video(const CliOptions& options, const std::string& video,
                      const RunCallbacks& callbacks,
                      const std::function<void(const std::string&)>& warn = {});

// How run_velt_track tracks one video: track_video, or a stand-in in tests.
using TrackVideo =
    std::function<RunResult(const CliOptions&, const std::string&, const RunCallbacks&,
                            const std::function<void(const std::string&)>&)>;

// Runs the command on the arguments after the program's name. Failures go
// to `err` as "path: reason"; `live_progress` draws bars on `err` (a
// terminal). Setting `interrupt` stops every run without writing its data
// file and starts no further one. Each video is tracked by `track`; an
// exception escaping it is that video's failure, and the others go on.
int run_velt_track(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const std::atomic<bool>& interrupt, bool live_progress,
                   const TrackVideo& track = track_video);

}  // namespace velt::cli
