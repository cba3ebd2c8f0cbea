#pragma once
// Time bins: a track cut into equal parts of the video's duration, or into
// parts of a fixed number of seconds. Sample i is seen at Duration × i ÷
// Frames seconds and belongs to exactly one bin, the one whose span holds
// that time.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/analysis/zone_stats.hpp"
#include "core/common/result.hpp"

namespace velt {

struct TimeBin {
    double start_s = 0.0;  // seconds from the start of the video
    double end_s = 0.0;
    size_t first = 0;  // the bin's samples are first … first + count - 1
    size_t count = 0;  // 0 when no sample falls in the bin

    bool operator==(const TimeBin&) const = default;
};

// The seconds that `count` samples last, Duration × count ÷ Frames,
// computed so that whole figures come out whole (140 samples of a 795-frame,
// 79.5-second video are 14 seconds, not 13.999999999999998).
double samples_seconds(const TrackTiming& timing, double count);

// `parts` bins of a track of `samples` samples: bin k spans k × Duration ÷ P
// to (k + 1) × Duration ÷ P and holds the samples i with k ≤ i × P ÷ Frames
// < k + 1; samples at or past Frames fall in the last bin. None for an empty
// track or a timing without frames.
std::vector<TimeBin> equal_bins(size_t samples, int64_t parts, const TrackTiming& timing);

// Bins of `seconds` each, from 0 up to the time of the end of the track
// (Duration × samples ÷ Frames), the last one cut short there. Sample i lies
// in bin trunc(its time ÷ `seconds`); a sample exactly on a boundary opens
// the next bin. Fails when the timing cannot place samples in time, or when
// the track would need more than `most` bins.
Result<std::vector<TimeBin>> second_bins(size_t samples, double seconds, const TrackTiming& timing,
                                         int64_t most);

}  // namespace velt
