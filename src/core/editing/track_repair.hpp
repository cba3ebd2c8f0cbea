#pragma once
// Repairs shared by the smoothing and the editors: ordering a track by frame
// and filling the frames it lacks.

#include <cstdint>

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

}  // namespace velt
