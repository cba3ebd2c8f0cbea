/*
 * Measures the distance between two positions and sums it along a path.
 */
#include "core/track/step_length.hpp"

#include <cmath>

namespace velt {

double step_length(const Coordinate& from, const Coordinate& to) {
    const double dx = static_cast<double>(to.X) - static_cast<double>(from.X);
    const double dy = static_cast<double>(to.Y) - static_cast<double>(from.Y);
    return std::sqrt(dx * dx + dy * dy);
}

double path_length(std::span<const Coordinate> samples) {
    double pixels = 0.0;
    // No sample or a single one gives 0; (0, 0), (3, 4), (3, 10) gives 5 + 6 = 11.
    for (size_t i = 1; i < samples.size(); ++i) pixels += step_length(samples[i - 1], samples[i]);
    return pixels;
}

}  // namespace velt
