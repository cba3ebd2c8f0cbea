/*
 * Finds the first record away from (0, 0) and copies the track from there on.
 */
#include "core/track/leading_frames.hpp"

#include <algorithm>

namespace velt {

size_t leading_unfound(std::span<const Coordinate> track) {
    // One non-zero coordinate is enough, so (0, 5) counts as found.
    const auto first_found = std::find_if(track.begin(), track.end(),
                                          [](const Coordinate& c) { return c.X != 0 || c.Y != 0; });
    return static_cast<size_t>(first_found - track.begin());
}

Track without_leading_unfound(std::span<const Coordinate> track) {
    return Track(track.begin() + static_cast<std::ptrdiff_t>(leading_unfound(track)), track.end());
}

}  // namespace velt
