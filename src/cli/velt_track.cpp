#include "cli/velt_track.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/background_option.hpp"
#include "cli/progress_board.hpp"
#include "cli/velt_track_arenas.hpp"
#include "core/track/arena_files.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/arena_targets.hpp"
#include "core/tracking/arenas_file.hpp"
#include "core/tracking/data_targets.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/multi_tracker.hpp"

namespace velt::cli {

namespace {

// Hands out the videos to the tracking threads one at a time, in order.
class WorkQueue {
public:
    explicit WorkQueue(size_t size) : size_(size) {}
    // The next video's index, or none when all have been handed out.
    std::optional<size_t> take() {
        const size_t index = next_.fetch_add(1);
        if (index >= size_) return std::nullopt;
        return index;
    }

private:
    const size_t size_;
    std::atomic<size_t> next_{0};
};

// How a tracked video was read, for its progress line.
std::string reading_note(const RunResult& result) {
    if (result.workers >= 2) return std::to_string(result.workers) + " threads";
    if (result.why_sequential.empty()) return "sequential";
    return "sequential: " + result.why_sequential;
}

// Runs `track`, turning an exception that escapes it into the video's
// failure: one broken video must not end the tracking of the others.
RunResult track_guarded(const TrackVideo& track, const CliOptions& options,
                        const std::string& video, const RunCallbacks& callbacks,
                        const std::function<void(const std::string&)>& warn) {
    RunResult failed;
    failed.outcome = RunOutcome::failed;
    try {
        return track(options, video, callbacks, warn);
    } catch (const std::exception& e) {
        failed.error = e.what();
    } catch (...) {
        failed.error = "unknown failure";
    }
    return failed;
}

// The same for the arenas of a video: the video's run, each arena's warning
// said on the board.
RunResult track_arenas_guarded(const CliOptions& options, const std::string& video,
                               const std::vector<ArenaShape>& arenas, const RunCallbacks& callbacks,
                               const std::function<void(const std::string&)>& say) {
    RunResult failed;
    failed.outcome = RunOutcome::failed;
    try {
        const ArenasResult result = track_video_arenas(options, video, arenas, callbacks, say);
        for (const RunResult& arena : result.arenas) {
            if (!arena.warning.empty()) say(arena.warning);
        }
        return arenas_summary(result);
    } catch (const std::exception& e) {
        failed.error = e.what();
    } catch (...) {
        failed.error = "unknown failure";
    }
    return failed;
}

// Why the data file of arena `k` of `video` may not be written: it is the
// arenas file, another video of the batch or, by another name, the data
// file of an earlier arena; empty when none of these.
std::string arena_link_refusal(const std::string& video, const std::vector<ArenaShape>& arenas,
                               size_t k, const std::string& arenas_file,
                               std::span<const std::string> videos) {
    const std::string path = arena_data_path(video, arenas[k].name);
    if (same_file(path, arenas_file))
        return "the data file of arena " + arenas[k].name + " would replace the arenas file " +
               arenas_file;
    for (const std::string& other : videos) {
        if (same_file(path, other))
            return "the data file of arena " + arenas[k].name + " would replace the video " + other;
    }
    for (size_t e = 0; e < k; ++e) {
        if (same_file(path, arena_data_path(video, arenas[e].name)))
            return "the data files of arenas " + arenas[e].name + " and " + arenas[k].name +
                   " are one file";
    }
    return {};
}

// Adds to `refusals` the arenas' own: a data file of an arena that would
// replace a video, the arenas file or another track.
void refuse_arena_targets(std::span<const std::string> videos,
                          const std::vector<ArenaShape>& arenas, const std::string& arenas_file,
                          std::vector<std::string>& refusals) {
    for (size_t i = 0; i < videos.size(); ++i) {
        for (size_t k = 0; k < arenas.size() && refusals[i].empty(); ++k) {
            refusals[i] = arena_target_refusal(videos[i], arenas[k].name);
            if (refusals[i].empty())
                refusals[i] = arena_link_refusal(videos[i], arenas, k, arenas_file, videos);
        }
    }
}

}  // namespace

RunResult track_video(const CliOptions& options, const std::string& video,
                      const RunCallbacks& callbacks,
                      const std::function<void(const std::string&)>& warn) {
    const RunInput input = run_input(options, video);
    if (options.method == Method::differential) return process_diff(input, callbacks);
    return track_with_background(video, options.params.background, warn,
                                 [&](const BackgroundSource& background) {
                                     if (options.params.animals >= 2)
                                         return process_multiple(input, background, callbacks);
                                     return process2(input, background, callbacks);
                                 });
}

int run_velt_track(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const std::atomic<bool>& interrupt, bool live_progress,
                   const TrackVideo& track) {
    auto parsed = parse_cli(args);
    if (!parsed) {
        err << "velt-track: " << parsed.error() << "\n\n" << usage_text() << std::flush;
        return exit_usage;
    }
    const CliOptions& options = *parsed;
    if (options.help) {
        out << usage_text() << std::flush;
        return exit_tracked;
    }

    std::vector<ArenaShape> arenas;
    if (!options.arenas.empty()) {
        auto loaded = load_arenas(options.arenas);
        if (!loaded) {
            err << "velt-track: --arenas " << loaded.error() << "\n" << std::flush;
            return exit_usage;
        }
        arenas = std::move(*loaded);
    }

    const std::vector<std::string>& videos = options.videos;
    CliOptions per_video = options;
    per_video.threads = threads_per_video(options, videos.size());
    // Decided before any run, so that no video's track can replace another
    // video or an earlier video's track, whichever thread gets to it first.
    std::vector<std::string> refusals =
        data_file_refusals(videos, arenas.empty() && options.params.animals >= 2 &&
                                       options.params.identity == IdentityRule::motion);
    refuse_arena_targets(videos, arenas, options.arenas, refusals);
    // One element per video, each written by the one thread that tracks it.
    std::vector<char> started(videos.size(), 0);
    std::vector<char> tracked(videos.size(), 0);
    {
        ProgressBoard board(err, live_progress && !options.quiet);
        WorkQueue queue(videos.size());
        auto work = [&] {
            while (!interrupt.load()) {
                const std::optional<size_t> index = queue.take();
                if (!index) return;
                const std::string& video = videos[*index];
                started[*index] = 1;
                ProgressBoard::Entry& entry = board.start(video);
                if (!refusals[*index].empty()) {
                    board.finish(entry, video + ": " + refusals[*index]);
                    continue;
                }
                RunCallbacks callbacks;
                callbacks.cancel = &interrupt;
                callbacks.progress = [&entry](int64_t processed, int64_t frame_count) {
                    entry.processed.store(processed, std::memory_order_relaxed);
                    entry.frame_count.store(frame_count, std::memory_order_relaxed);
                };
                const auto say = [&board](const std::string& line) { board.say(line); };
                const RunResult result =
                    arenas.empty() ? track_guarded(track, per_video, video, callbacks, say)
                                   : track_arenas_guarded(per_video, video, arenas, callbacks, say);
                tracked[*index] = result.ok() ? 1 : 0;
                if (result.ok() && !result.warning.empty()) board.say(result.warning);
                // What the automatic background did to this video's frames.
                if (result.ok() && !result.header.background.empty())
                    board.say(video + ": background " + result.header.background);
                if (!result.damaged_frames.empty())
                    board.say(damaged_frames_text(video, result.damaged_frames));
                if (result.ok() && per_video.params.animals >= 2 &&
                    per_video.params.identity == IdentityRule::motion) {
                    board.say(uncertain_summary(video, result.uncertain));
                }
                std::string line;
                if (!result.ok()) {
                    line = video + ": " + result.failure();
                } else if (live_progress && !options.quiet) {
                    line = ProgressBoard::bar(video, result.frames, result.frames) + " (" +
                           reading_note(result) + ")";
                }
                board.finish(entry, line);
            }
        };
        const size_t workers = static_cast<size_t>(
            std::clamp<int64_t>(options.jobs, 1, static_cast<int64_t>(videos.size())));
        std::vector<std::thread> threads;
        for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();

        // Videos that never started because the command was interrupted.
        for (size_t i = 0; i < videos.size(); ++i) {
            if (!started[i]) board.say(videos[i] + ": interrupted before it was tracked");
        }
    }
    return std::all_of(tracked.begin(), tracked.end(), [](char t) { return t != 0; })
               ? exit_tracked
               : exit_not_tracked;
}

}  // namespace velt::cli
