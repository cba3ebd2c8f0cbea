#pragma once
// How far apart two animals are on average: both tracks sampled at the same
// fractions of their length (by position in the list, not by frame or time).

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

// The mean distance in pixels between `first` and `second` over `samples`
// samples: sample i (0 to samples - 1) pairs first[trunc(M1 * i / samples)]
// with second[trunc(M2 * i / samples)], M1 and M2 the tracks' lengths. No
// sample gives 0. Fails, naming the track by `first_name` or `second_name`,
// when a track to be sampled has no coordinates. Each sample and the sum go
// out as diagnostic lines.
Result<double> mean_distance(const Track& first, const Track& second, int64_t samples,
                             std::string_view first_name, std::string_view second_name);

// The result line: the distance times the calibration's factor, three
// decimals, then the unit ("3.000 cm").
std::string distance_text(double pixels, double factor, std::string_view unit);

}  // namespace velt
