#pragma once
// Repairs shared by the smoothing and the editors: ordering a track by frame
// and filling the frames it lacks.

#include <cstdint>
#include <vector>

#include "core/common/bounded_number.hpp"
#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// Orders `list` in place by Frame_N, ascending; records with equal frame
// numbers keep their order. Returns `list`.
Track& bubble_sort(Track& list);

// The track sorted by frame and running from frame 1 to its last frame number
// without gaps: every missing frame gets a copy of the record before it (the
// first record's copy for the frames before it). Records sharing a frame
// number all stay. Fails, leaving nothing filled, when the last frame number
// exceeds max_restored_frames.
Result<Track> restore_missing(Track list);

// Gives the record at `index` the Delta the trackers give it: its distance
// from the record before it (step_length); the first record, which has none
// before it, gets 0.
void measure_step(Track& track, size_t index);

// measure_step for every record that `changed` marks (by position) and for
// the record right after each, whose step now starts at the changed position.
void measure_changed_steps(Track& track, const std::vector<bool>& changed);

// restore_missing, with the steps measured where it filled: a filled frame
// repeats the position before it (Delta 0), and the record after a filled
// run is measured from it again.
Result<Track> restore_missing_measured(Track list);

}  // namespace velt
