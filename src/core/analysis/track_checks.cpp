/*
 * Measures how plausible a track is from its positions alone, and turns finished checks into flags
 * and table rows. The samples before the first find are set aside throughout, so they count as
 * lost but never as jumps or standing still. check_track fills the figures first. track_flags and
 * check_rows only read them, so whatever a look at the video adds to lost_s and ghost_s must be in
 * place before they run.
 */
#include "core/analysis/track_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/analysis/time_bins.hpp"
#include "core/track/leading_frames.hpp"
#include "core/track/step_length.hpp"

namespace velt {

namespace {

// The limit grows with the area the animal used: found positions spanning 300 by 400 pixels have a
// diagonal of 500 and a limit of 125. A 3 by 4 box would give 1.25, so jump_floor takes over and
// small jitter is no jump.
double jump_limit(const Track& track, size_t first) {
    int64_t x0 = std::numeric_limits<int64_t>::max();
    int64_t y0 = x0;
    int64_t x1 = std::numeric_limits<int64_t>::min();
    int64_t y1 = x1;
    for (size_t i = first; i < track.size(); ++i) {
        x0 = std::min(x0, track[i].X);
        y0 = std::min(y0, track[i].Y);
        x1 = std::max(x1, track[i].X);
        y1 = std::max(y1, track[i].Y);
    }
    // Without found samples the extremes still hold their start values, which would make an
    // enormous diagonal.
    if (first >= track.size()) return jump_floor;
    // Each end is converted before subtracting, because the difference of two far coordinates can
    // overflow int64_t.
    const double diagonal = std::hypot(static_cast<double>(x1) - static_cast<double>(x0),
                                       static_cast<double>(y1) - static_cast<double>(y0));
    return std::max(jump_floor, jump_share * diagonal);
}

std::string percent_of(double part, double whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", whole > 0 ? 100.0 * part / whole : 0.0);
    return text;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

TrackChecks check_track(const Track& track, const TrackTiming& timing) {
    TrackChecks checks;
    checks.track_s = samples_seconds(timing, static_cast<double>(track.size()));
    const size_t first = leading_unfound(track);
    checks.lost_s = samples_seconds(timing, static_cast<double>(first));
    const double limit = jump_limit(track, first);
    int64_t still = 0;
    // Starts at the second found sample, so the step from the unfound (0, 0) lines to the first
    // find is not taken for a jump. Five samples on one spot add four to `still`, one for each
    // repeat.
    for (size_t i = first + 1; i < track.size(); ++i) {
        const Coordinate& a = track[i - 1];
        const Coordinate& b = track[i];
        if (a.X == b.X && a.Y == b.Y) ++still;
        if (step_length(a, b) > limit) ++checks.jumps;
    }
    checks.still_s = samples_seconds(timing, static_cast<double>(still));
    return checks;
}

// Runs over the track once, from one run of equal positions to the next. A run's first sample
// counts towards its length: at 25 frames per second 13 equal samples last 0.52 s and are kept,
// while 12 last 0.48 s and are dropped.
std::vector<FrozenStretch> frozen_stretches(const Track& track, const TrackTiming& timing) {
    std::vector<FrozenStretch> stretches;
    size_t i = leading_unfound(track);
    while (i < track.size()) {
        size_t end = i + 1;
        while (end < track.size() && track[end].X == track[i].X && track[end].Y == track[i].Y) {
            ++end;
        }
        if (samples_seconds(timing, static_cast<double>(end - i)) >= frozen_least_s) {
            stretches.push_back({i, end - i});
        }
        i = end;
    }
    return stretches;
}

std::vector<TrackFlag> track_flags(const TrackChecks& checks) {
    std::vector<TrackFlag> flags;
    if (checks.jumps >= jumps_flagged) {
        flags.push_back({"jumps", "jumps " + std::to_string(checks.jumps) +
                                      " times farther than an animal moves in a frame"});
    }
    // The second test keeps an empty track from being flagged, where 0 >= 0 would hold.
    if (checks.lost_s >= lost_share_flagged * checks.track_s && checks.lost_s > 0) {
        flags.push_back({"lost", "not found for " + seconds_text(checks.lost_s) + " (" +
                                     percent_of(checks.lost_s, checks.track_s) + ")"});
    }
    // No value means the ghost was not looked for, which raises no flag, just as a time of 0 does
    // not.
    if (checks.ghost_s && *checks.ghost_s > 0 &&
        *checks.ghost_s >= ghost_share_flagged * checks.track_s) {
        flags.push_back({"ghost", "sits on the ghost of a resting animal for " +
                                      seconds_text(*checks.ghost_s) + " (" +
                                      percent_of(*checks.ghost_s, checks.track_s) + ")"});
    }
    return flags;
}

std::string check_rows(const TrackKeys& keys, const TrackChecks& checks) {
    const std::string start = csv_field(keys.file) + "," + std::to_string(keys.animal) +
                              ",arena,0," + csv_number(checks.track_s) + ",";
    return start + "jumps," + std::to_string(checks.jumps) + ",count\n" + start + "still_s," +
           csv_number(checks.still_s) + ",s\n" + start + "lost_s," + csv_number(checks.lost_s) +
           ",s\n" + start + "ghost_s," + csv_number(checks.ghost_s) + ",s\n";
}

}  // namespace velt
