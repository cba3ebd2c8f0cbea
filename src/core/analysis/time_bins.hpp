#pragma once
// Time bins: a track cut into equal parts as the activity graph cuts it, or
// into parts of a fixed number of seconds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/analysis/zone_stats.hpp"
#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

struct TimeBin {
    double start_s = 0.0;  // seconds from the start of the video
    double end_s = 0.0;
    size_t first = 0;     // the bin's samples are first … first + count - 1
    size_t count = 0;     // 0 when no sample falls in the bin
    double length = 0.0;  // the steps between the bin's samples, pixels × factor

    bool operator==(const TimeBin&) const = default;
};

// The parts of activity_parts: part k of P spans k ÷ P × Duration to
// (k + 1) ÷ P × Duration seconds (the activity CSV's times) and holds the
// same samples with the same length. None for an empty track.
std::vector<TimeBin> equal_bins(const Track& track, int64_t parts, const TrackTiming& timing,
                                double factor);

// Bins of `seconds` each, from 0 up to the time of the end of the track
// (Duration × samples ÷ Frames), the last one cut short there. Sample i,
// seen at Duration × (i ÷ Frames), lies in bin trunc(its time ÷ `seconds`).
// Fails when the timing cannot place samples in time, or when the track
// would need more than `most` bins.
Result<std::vector<TimeBin>> second_bins(const Track& track, double seconds,
                                         const TrackTiming& timing, double factor, int64_t most);

}  // namespace velt
