#pragma once
// Checks of one track, for the tracks a researcher should look at before
// trusting a study's table: steps no animal makes in one frame, stretches
// where the tracker found nothing, and a track that sits on the ghost an
// animal resting at the start leaves in the automatic background.
//
// The rules and their limits were chosen on the test-video library (three
// seeds of each kind, 6 seconds each): tracks of walking animals, of animals
// resting at the start (tracked with the spread background) and in the
// middle give no jump, nothing lost and nothing on the ghost; tracks that
// follow the ghost give 30 to 60 jumps and a third of their time on it,
// tracks that jump to a second dark object that comes and goes 11 to 13
// jumps, and tracks that keep the last position while the animal is out of
// the picture 41 % of their time lost. The limits lie well inside the gap.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/study_table.hpp"
#include "core/analysis/zone_stats.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// A step is a jump when it is longer than this share of the diagonal of the
// box the found positions span (and than jump_floor pixels): a quarter of
// the arena within one frame is ten times what a running mouse covers at 25
// frames per second, while a tracker that flips to another object crosses
// about half of it.
inline constexpr double jump_share = 0.25;
inline constexpr double jump_floor = 8.0;

// Exact repeats of a position for this long are looked at in the video: a
// tracker that finds nothing writes the last position again, and so does a
// resting animal in a video without noise.
inline constexpr double frozen_least_s = 0.5;

// The flags: this many jumps, or this share of the track's time lost or on
// the ghost. A single jump is the normal return of a track after the animal
// was hidden; a tenth of the time is the least the researcher would want to
// know about.
inline constexpr int64_t jumps_flagged = 3;
inline constexpr double lost_share_flagged = 0.1;
inline constexpr double ghost_share_flagged = 0.1;

// Samples first … first + count - 1 that repeat one position exactly.
struct FrozenStretch {
    size_t first = 0;
    size_t count = 0;
};

struct TrackChecks {
    double track_s = 0.0;           // the time of every sample
    int64_t jumps = 0;              // steps longer than the jump limit
    double still_s = 0.0;           // found samples at the position of the one before
    double lost_s = 0.0;            // before the first find, and frozen on nothing
    std::optional<double> ghost_s;  // on the ghost with nothing there; none without a video
};

// The checks that need only the track: jumps, still_s, and as lost_s the
// samples before the animal was first found.
TrackChecks check_track(const Track& track, const TrackTiming& timing);

// The found stretches that repeat one position for frozen_least_s or more.
std::vector<FrozenStretch> frozen_stretches(const Track& track, const TrackTiming& timing);

// One reason to look at a track: a short word for scripts ("jumps",
// "lost", "ghost") and a sentence for people.
struct TrackFlag {
    std::string reason;
    std::string text;
};

// The flags the checks raise, in the order jumps, lost, ghost.
std::vector<TrackFlag> track_flags(const TrackChecks& checks);

// The study table's rows of the checks, zone "arena" over the whole track:
// jumps (count), still_s, lost_s and ghost_s (s; empty without a video).
std::string check_rows(const TrackKeys& keys, const TrackChecks& checks);

}  // namespace velt
