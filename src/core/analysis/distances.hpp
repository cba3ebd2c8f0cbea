#pragma once
// How far apart two animals are on average. Tracks of two videos are sampled
// at the same fractions of their length (by position in the list); the
// blocks of one multi-animal file are first matched frame by frame, since a
// block has no line for a frame in which its animal was not found.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The number of samples a "Parts:" value asks for: the value truncated toward
// zero (2.9 is 2; below 1 is no sample at all). Fails on a value that would
// ask for more than max_parts samples.
Result<int64_t> distance_samples(double parts);

// The mean distance and the samples it leaves out.
struct MeanDistance {
    double pixels = 0.0;
    int64_t left_out = 0;  // samples that fell on a record before its track's first found one
};

// The mean distance in pixels between `first` and `second` over `samples`
// samples: sample i (0 to samples - 1) pairs first[trunc(M1 * i / samples)]
// with second[trunc(M2 * i / samples)], M1 and M2 the tracks' lengths. A
// sample whose index in `first` lies below `first_found` or whose index in
// `second` lies below `second_found` (the records a tracker wrote before it
// first found the animal) is left out, and the mean is taken over the rest.
// No sample gives 0. Fails, naming the track by `first_name` or
// `second_name`, when a track to be sampled has no coordinates, and when
// every sample is left out. Each sample and the sum go out as diagnostic
// lines.
Result<MeanDistance> mean_distance(const Track& first, const Track& second, int64_t samples,
                                   std::string_view first_name, std::string_view second_name,
                                   size_t first_found = 0, size_t second_found = 0);

// Two blocks of one file matched frame by frame: the records of the frames
// that both have, in frame order (of several records of one frame the first
// counts), and how many frames only one of them has.
struct FramePairs {
    Track first;
    Track second;
    int64_t one_sided = 0;
};
FramePairs pair_by_frame(const Track& first, const Track& second);

// The result line: the distance times the calibration's factor, three
// decimals, then the unit ("3.000 cm").
std::string distance_text(double pixels, double factor, std::string_view unit);

}  // namespace velt
