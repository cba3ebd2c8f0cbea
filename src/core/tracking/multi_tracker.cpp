/*
 * Follows several animals through a video in two halves per frame: a const scoring half that keeps
 * no state, and an applying half that needs frames in order, since each assignment starts from the
 * positions the earlier ones left. The identity rule decides which of the two assignment objects
 * is fed and later read. Around the frame loop, the run functions check the input, obtain the
 * reference, and turn the tracks into the data file and the list of uncertain stretches.
 */
#include "core/tracking/multi_tracker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/track/data_writer.hpp"
#include "core/track/step_length.hpp"
#include "core/tracking/frame_loop.hpp"
#include "core/tracking/regions.hpp"
#include "core/tracking/scoring.hpp"

namespace velt {

namespace {

// Widening before subtracting keeps the result exact: a dx of 50000 squares to 2500000000, which a
// 32-bit int cannot hold.
int64_t squared_distance(cv::Point a, cv::Point b) {
    const int64_t dx = int64_t{a.x} - b.x;
    const int64_t dy = int64_t{a.y} - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// A count below 1 is raised to 1. The other vectors take their size from tracks_, so it must stay
// declared before them.
TrackAssignment::TrackAssignment(int64_t animals)
    : tracks_(static_cast<size_t>(std::max<int64_t>(animals, 1))),
      last_(tracks_.size()),
      squared_(tracks_.size()),
      received_(tracks_.size()) {}

void TrackAssignment::receive(size_t animal, cv::Point peak, int64_t frame_n) {
    Last& last = last_[animal];
    // A second peak in the same frame moves the last position but writes no record. If frame 2
    // gives an animal (3,4) and then (6,8), the record says (3,4), the next peak is compared with
    // (6,8), and the next Delta starts from (3,4).
    if (!last.any || frame_n > last.frame) {
        Track& track = tracks_[animal];
        Coordinate c;
        c.X = peak.x;
        c.Y = peak.y;
        c.Frame_N = frame_n;
        c.Is_Valid = true;
        if (!track.empty()) c.Delta = step_length(track.back(), c);
        track.push_back(std::move(c));
    }
    last.any = true;
    last.at = peak;
    last.frame = frame_n;
}

void TrackAssignment::add_frame(int64_t frame_n, std::span<const cv::Point> peaks) {
    // Returning before started_ is set lets leading frames without peaks pass, so the numbering
    // waits for the first real find.
    if (peaks.empty()) return;
    if (!started_) {
        // Surplus peaks of this frame are dropped; with too few, the remaining animals stay
        // without a position until a later frame.
        const size_t first = std::min(peaks.size(), tracks_.size());
        for (size_t k = 0; k < first; ++k) receive(k, peaks[k], frame_n);
        started_ = true;
        return;
    }
    for (const cv::Point peak : peaks) {
        std::fill(received_.begin(), received_.end(), 0);
        // After this pass each animal has a position, which the distances below rely on. An animal
        // placed here stands at distance 0, so another one also gets this peak only if it was
        // already on that very pixel.
        for (size_t t = 0; t < tracks_.size(); ++t) {
            if (!last_[t].any) {
                receive(t, peak, frame_n);
                received_[t] = 1;
            }
        }
        int64_t nearest = std::numeric_limits<int64_t>::max();
        for (size_t t = 0; t < tracks_.size(); ++t) {
            squared_[t] = squared_distance(peak, last_[t].at);
            nearest = std::min(nearest, squared_[t]);
        }
        for (size_t t = 0; t < tracks_.size(); ++t) {
            if (squared_[t] == nearest && !received_[t]) receive(t, peak, frame_n);
        }
    }
}

MultiAnimalStep::MultiAnimalStep(int64_t animals, int blur, double fraction, IdentityRule identity,
                                 cv::Size picture)
    : animals_(static_cast<int>(animals)),
      blur_(blur),
      fraction_(fraction),
      identity_(identity),
      assignment_(animals),
      motion_(animals, motion_rules_for_blur(blur), picture) {}

// Parallel workers call this on one shared step at the same time, so it may write only to its
// arguments, never to members.
void MultiAnimalStep::score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& mask,
                            cv::Mat& difference, FrameScore& score) const {
    if (identity_ == IdentityRule::nearest) {
        score.peaks = algo5mul3(prepared, reference, mask, animals_, blur_, fraction_, difference,
                                &score.top);
        return;
    }
    score.top = algo5(prepared, reference, mask, difference).score;
    // Needs the difference picture that algo5 has just filled, so the two calls cannot be swapped.
    find_region_pixels(difference, animals_, fraction_, score.regions, score.region_holds);
    // What the picture marks: the split the areas alone tell, before the
    // motion of the frames before refines it.
    score.peaks = region_centres(score.regions, score.region_holds);
}

// The index counts from 0 while records count frames from 1, hence the + 1 in both branches.
size_t MultiAnimalStep::apply(int64_t index, const FrameScore& score) {
    strongest_ = std::max(strongest_, score.top);
    if (identity_ == IdentityRule::nearest) {
        assignment_.add_frame(index + 1, score.peaks);
    } else if (!score.damaged) {
        // A frame that did not decode says nothing about where anyone went.
        motion_.add_regions(index + 1, score.regions, score.region_holds);
    }
    return score.peaks.size();
}

const std::vector<Track>& MultiAnimalStep::tracks() const {
    return identity_ == IdentityRule::nearest ? assignment_.tracks() : motion_.tracks();
}

std::vector<UncertainStretch> MultiAnimalStep::uncertain() const {
    if (identity_ == IdentityRule::nearest) return {};
    return motion_.uncertain();
}

bool MultiAnimalStep::found_any() const {
    const std::vector<Track>& tracks = this->tracks();
    return std::any_of(tracks.begin(), tracks.end(), [](const Track& t) { return !t.empty(); });
}

RunResult track_multiple(FrameSource& source, const VideoTiming& timing, const RunReference& run,
                         const RunInput& given, const RunCallbacks& callbacks) {
    RunInput input = noted_input(given, run);
    input.params.coord_template = default_template;
    input.header.animals = input.params.animals;
    if (auto checked = check_multiple_input(input); !checked) {
        return failed_run(input, true, timing, checked.error());
    }
    const cv::Mat& background = run.background;
    if (background.empty()) {
        return failed_run(input, true, timing,
                          "The background of " + input.video_path + " is empty.");
    }
    try {
        const int blur = static_cast<int>(input.params.blur);
        const std::unique_ptr<FrameReference> reference = frame_reference(run, blur);
        MultiAnimalStep step(input.params.animals, blur, input.params.fraction,
                             input.params.identity, background.size());
        const LoopResult loop =
            run_frames(source, timing, *reference, step, EmptyFrame::damaged, input, callbacks);
        // finds_stand is asked only about a finished run; a cancelled or failed one keeps whatever
        // positions it has.
        const bool found = step.found_any() &&
                           (loop.outcome != RunOutcome::finished || finds_stand(input, run, step));
        RunResult result =
            finish_run(input, timing, loop, found, [&step](const HeaderFields& header) {
                return compose_multiple(header, step.tracks());
            });
        // Without a written data file, an uncertain list already on disk is neither replaced nor
        // removed.
        if (result.data_text.empty() || !result.write_status.ok()) return result;
        if (input.params.identity == IdentityRule::motion) {
            result.uncertain = step.uncertain();
            // The list's status replaces that of the data file, which was ok to get here, so a
            // failure with the list still reaches the caller.
            result.write_status = write_uncertain(result.data_path, result.uncertain);
        } else {
            result.write_status = remove_uncertain(result.data_path);
        }
        return result;
    } catch (const std::exception&) {
        return thrown_run(input, timing);
    }
}

RunResult process_multiple(const RunInput& given, const BackgroundSource& background,
                           const RunCallbacks& callbacks) {
    RunInput input = given;
    input.params.coord_template = default_template;
    // Bad input is rejected before the video is opened; track_multiple checks again because it can
    // also be called directly.
    if (auto checked = check_multiple_input(input); !checked) {
        return failed_run(input, false, {}, checked.error());
    }
    return open_and_track(
        input, background, callbacks.cancel,
        [&](FrameSource& source, const VideoTiming& timing, const RunReference& run) {
            return track_multiple(source, timing, run, input, callbacks);
        });
}

}  // namespace velt
