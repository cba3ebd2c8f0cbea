#pragma once
// The one rule for how far apart two positions lie. Every stored figure
// built from distances (the tracker's Delta, activity parts, zone
// statistics, path lengths) goes through it, so they agree to the last bit.

#include <span>

#include "core/track/coordinate.hpp"

namespace velt {

// The straight-line distance in pixels: the square root of the summed
// squared differences of X and Y. The differences are taken in doubles, so
// coordinates read from text never overflow; below 2^26 pixels the squares
// are exact and the result is the true distance rounded once.
double step_length(const Coordinate& from, const Coordinate& to);

// The length in pixels of the path through `samples`: the sum of the
// steps between consecutive samples, added from the first on.
double path_length(std::span<const Coordinate> samples);

}  // namespace velt
