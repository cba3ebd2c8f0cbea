#include "core/analysis/distances.hpp"

#include <cmath>

#include "core/common/bounded_number.hpp"
#include "core/common/diagnostics.hpp"
#include "core/track/number_text.hpp"

namespace velt {

namespace {

std::string no_coordinates(std::string_view name) {
    return std::string(name) +
           " has no coordinates: the mean distance needs at least one position of each animal.";
}

}  // namespace

Result<int64_t> distance_samples(double parts) {
    const int64_t samples = truncate_to_int64(parts);
    if (samples > max_parts) return Error{whole_bound_message("Parts", 1, max_parts)};
    return samples < 1 ? 0 : samples;
}

Result<double> mean_distance(const Track& first, const Track& second, int64_t samples,
                             std::string_view first_name, std::string_view second_name) {
    if (samples < 1) return 0.0;
    if (first.empty()) return Error{no_coordinates(first_name)};
    if (second.empty()) return Error{no_coordinates(second_name)};
    const double p = static_cast<double>(samples);
    const double m1 = static_cast<double>(first.size());
    const double m2 = static_cast<double>(second.size());
    double mean = 0.0;
    for (int64_t i = 0; i < samples; ++i) {
        const auto a = static_cast<size_t>(m1 * static_cast<double>(i) / p);
        const auto b = static_cast<size_t>(m2 * static_cast<double>(i) / p);
        const int64_t dx = first[a].X - second[b].X;
        const int64_t dy = first[a].Y - second[b].Y;
        const double distance = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
        mean += distance / p;
        diagnostic_line(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(dx) +
                        " " + std::to_string(dy));
    }
    diagnostic_line("Sum: " + std::to_string(mean));
    return mean;
}

std::string distance_text(double pixels, double factor, std::string_view unit) {
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", pixels * factor);
    return std::string(number) + " " + std::string(unit);
}

}  // namespace velt
