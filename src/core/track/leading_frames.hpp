#pragma once
// The frames a tracker wrote before it first found the animal. The single-
// animal trackers write a line for every frame; until the first frame whose
// difference passes the threshold they repeat the starting position (0, 0).
// Measured as a path, those lines would add a jump from the picture's corner
// to the animal, so analyses start at the first found frame instead.

#include <cstddef>
#include <span>

#include "core/track/coordinate.hpp"

namespace velt {

// How many records at the start of `track` sit at (0, 0) before the first
// record anywhere else; the whole track when the animal was never found.
size_t leading_unfound(std::span<const Coordinate> track);

// `track` from its first found record on (empty when it has none).
Track without_leading_unfound(std::span<const Coordinate> track);

}  // namespace velt
