/*
 * Tracks one video over all its arenas and folds the outcome into the single result the command
 * reports; the differential method calls track_arenas directly, the others go through
 * track_with_background.
 */
#include "cli/velt_track_arenas.hpp"

#include "cli/background_option.hpp"

namespace velt::cli {

ArenasResult track_video_arenas(const CliOptions& options, const std::string& video,
                                const std::vector<ArenaShape>& arenas,
                                const RunCallbacks& callbacks,
                                const std::function<void(const std::string&)>& warn) {
    const RunInput input = run_input(options, video);
    if (options.method == Method::differential)
        return track_arenas(input, arenas, true, {}, callbacks);
    ArenasResult result;
    track_with_background(video, options.params.background, warn,
                          [&](const BackgroundSource& background) {
                              // The callback returns only the video's run, so the full result is
                              // kept through the capture.
                              result = track_arenas(input, arenas, false, background, callbacks);
                              return result.video;
                          });
    return result;
}

RunResult arenas_summary(const ArenasResult& result) {
    RunResult summary = result.video;
    // Only a finished run takes on the arenas' failure; a run that ended otherwise keeps its own
    // outcome.
    if (!result.ok() && summary.outcome == RunOutcome::finished)
        summary.write_status = Error{result.failure()};
    return summary;
}

}  // namespace velt::cli
