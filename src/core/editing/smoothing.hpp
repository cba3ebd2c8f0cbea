#pragma once
// Smoothing of a jittery track: distance smoothing holds the position until the
// animal leaves a radius, step smoothing follows the track only after a given
// path length; the smoothing test measures the track after growing steps.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// Distance smoothing. A record moves the position only when it lies farther
// than `radius` pixels from the last recorded position; once the animal has
// stayed for `time_limit` seconds' worth of records (`duration` is the
// video's length in seconds), every frame repeats the resting position until
// the next move. The result holds one record per frame, from frame 1 to the
// track's last frame. An empty track gives an empty result; a one-record
// track, or one in which nothing is recorded, comes back unchanged. Fails when
// `radius` lies outside 0 to max_smoothing_distance, and when `duration` is
// not a positive number, since the time limit cannot be turned into a number
// of records without it.
Result<Track> smoothen(const Track& track, int64_t radius, double time_limit, double duration);

// Step smoothing: the position follows the raw track only after it has
// covered more than `step` pixels since the last move. The result has as many
// records as the track; the first keeps its frame number, record j gets j + 1.
Track smoothen2(const Track& track, double step);

// The sum of the Euclidean distances between consecutive records, multiplied
// by `coefficient` when one is given.
double get_coord_length(const Track& list, std::optional<double> coefficient = std::nullopt);

// What the smoothing test shows: the unsmoothed length followed by the lengths
// after step smoothing with the steps S, 2S, 3S, 4S and 5S.
struct SmoothingTest {
    std::vector<double> lengths;
    std::string text;   // the lengths as "%.3f", joined by "; "
    std::string title;  // "Smoothening start=...; step=...; units=..."
};

// Runs the smoothing test on `track` with step `step`. Lengths are multiplied
// by `coefficient` when one is given; `units` is the data file's Units value.
SmoothingTest run_smoothing_test(const Track& track, double step, std::optional<double> coefficient,
                                 std::string_view units);

}  // namespace velt
