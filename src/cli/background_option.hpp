#pragma once
// velt-track's --background: which frames each video's background is
// estimated from, and the warning when the automatic one keeps a resting
// animal.

#include <functional>
#include <string>

#include "core/common/result.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"

namespace velt::cli {

// "first", "spread", "clean" or four frame numbers "F1,F2,F3,F4" (0-based, as the
// background editor's sliders give them). An error names what is wrong.
Result<BackgroundChoice> parse_background_option(const std::string& value);

// The lines of the usage text that describe --background.
std::string background_usage();

// Runs `track` with the background of `video` by `choice` as its source.
// With the automatic background the ghost check goes on beside the run;
// when it finds a resting animal, `warn` receives the one line that names
// the video, the place and the cure once the run has ended (unless it was
// cancelled). The track is the same as without the check.
RunResult track_with_background(const std::string& video, const BackgroundChoice& choice,
                                const std::function<void(const std::string&)>& warn,
                                const std::function<RunResult(const BackgroundSource&)>& track);

}  // namespace velt::cli
