#include "cli/velt_track_arenas.hpp"

#include "cli/background_option.hpp"
#include "core/tracking/parallel_frames.hpp"

namespace velt::cli {

ArenasResult track_video_arenas(const CliOptions& options, const std::string& video,
                                const std::vector<ArenaShape>& arenas,
                                const RunCallbacks& callbacks,
                                const std::function<void(const std::string&)>& warn) {
    RunInput input;
    input.video_path = video;
    input.params = options.params;
    input.header.units = options.units;
    input.header.coefficient = options.coefficient;
    input.threads = options.threads > 0 ? options.threads : available_cores();
    if (options.method == Method::differential)
        return track_arenas(input, arenas, true, {}, callbacks);
    ArenasResult result;
    track_with_background(video, options.params.background, warn,
                          [&](const BackgroundSource& background) {
                              result = track_arenas(input, arenas, false, background, callbacks);
                              return result.video;
                          });
    return result;
}

RunResult arenas_summary(const ArenasResult& result) {
    RunResult summary = result.video;
    if (!result.ok() && summary.outcome == RunOutcome::finished)
        summary.write_status = Error{result.failure()};
    return summary;
}

}  // namespace velt::cli
