/*
 * Measures how far apart two tracks are on average and words the result. mean_distance samples
 * both tracks at the same fractions of their lengths, whatever their frame numbers. pair_by_frame
 * prepares tracks that must be compared frame by frame: it returns two lists of equal length, so
 * mean_distance with as many samples as pairs compares record i with record i. Distances stay in
 * pixels until distance_text applies the factor.
 */
#include "core/analysis/distances.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/common/bounded_number.hpp"
#include "core/common/diagnostics.hpp"
#include "core/common/number_text.hpp"
#include "core/track/step_length.hpp"

namespace velt {

namespace {

std::string no_coordinates(std::string_view name) {
    return std::string(name) +
           " has no coordinates: the mean distance needs at least one position of each animal.";
}

// The records of `track` ordered by frame, one per frame (the first one).
Track one_per_frame(const Track& track) {
    Track ordered = track;
    // The sort has to be stable: records of one frame keep their order, so std::unique below
    // retains the earliest. std::unique also needs equal frames side by side.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Coordinate& a, const Coordinate& b) {
        return a.Frame_N < b.Frame_N;
    });
    const auto repeated = std::unique(
        ordered.begin(), ordered.end(),
        [](const Coordinate& a, const Coordinate& b) { return a.Frame_N == b.Frame_N; });
    ordered.erase(repeated, ordered.end());
    return ordered;
}

struct SamplePair {
    size_t a = 0;
    size_t b = 0;
};

}  // namespace

Result<int64_t> distance_samples(double parts) {
    const int64_t samples = truncate_to_int64(parts);
    if (samples > max_parts) return Error{whole_bound_message("Parts", 1, max_parts)};
    return samples < 1 ? 0 : samples;
}

Result<MeanDistance> mean_distance(const Track& first, const Track& second, int64_t samples,
                                   std::string_view first_name, std::string_view second_name,
                                   size_t first_found, size_t second_found) {
    // This comes before the checks for empty tracks, so asking for no samples succeeds even
    // without coordinates.
    if (samples < 1) return MeanDistance{};
    if (first.empty()) return Error{no_coordinates(first_name)};
    if (second.empty()) return Error{no_coordinates(second_name)};
    const double p = static_cast<double>(samples);
    const double m1 = static_cast<double>(first.size());
    const double m2 = static_cast<double>(second.size());
    std::vector<SamplePair> kept;
    MeanDistance result;
    for (int64_t i = 0; i < samples; ++i) {
        // Tracks of 10 and 4 records with 5 samples pair the indices 0-0, 2-0, 4-1, 6-2 and 8-3.
        // Since i stays below samples, both indices stay inside their tracks.
        const auto a = static_cast<size_t>(m1 * static_cast<double>(i) / p);
        const auto b = static_cast<size_t>(m2 * static_cast<double>(i) / p);
        // The first found record itself is kept; one early index is enough to drop the whole pair.
        if (a < first_found || b < second_found) {
            ++result.left_out;
            diagnostic_line(std::to_string(a) + " " + std::to_string(b) + " left out");
        } else {
            kept.push_back({a, b});
        }
    }
    if (kept.empty()) {
        return Error{"Every sample falls before " + std::string(first_name) + " or " +
                     std::string(second_name) +
                     " was first found: ask for more parts to measure the distance."};
    }
    // The divisor is the number of kept pairs, known only after the first loop, which is why the
    // distances are added in a second one.
    const double count = static_cast<double>(kept.size());
    for (const SamplePair& pair : kept) {
        const int64_t dx = first[pair.a].X - second[pair.b].X;
        const int64_t dy = first[pair.a].Y - second[pair.b].Y;
        // Each distance is divided as it is added, so the total is already the mean; dx and dy
        // serve only the diagnostic line.
        result.pixels += step_length(first[pair.a], second[pair.b]) / count;
        diagnostic_line(std::to_string(pair.a) + " " + std::to_string(pair.b) + " " +
                        std::to_string(dx) + " " + std::to_string(dy));
    }
    diagnostic_line("Sum: " + std::to_string(result.pixels));
    return result;
}

FramePairs pair_by_frame(const Track& first, const Track& second) {
    const Track a = one_per_frame(first);
    const Track b = one_per_frame(second);
    FramePairs pairs;
    auto i = a.begin();
    auto j = b.begin();
    // Both lists are sorted without repeated frames, so the smaller frame number cannot occur
    // later in the other list and is one-sided. Frames 1, 2, 4 against 2, 3, 4 give the pairs 2
    // and 4 and a one_sided of 2.
    while (i != a.end() && j != b.end()) {
        if (i->Frame_N < j->Frame_N) {
            ++pairs.one_sided;
            ++i;
        } else if (j->Frame_N < i->Frame_N) {
            ++pairs.one_sided;
            ++j;
        } else {
            pairs.first.push_back(*i++);
            pairs.second.push_back(*j++);
        }
    }
    // At most one list still has records here, and none of them has a partner.
    pairs.one_sided += std::distance(i, a.end()) + std::distance(j, b.end());
    return pairs;
}

std::string distance_text(double pixels, double factor, std::string_view unit) {
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", pixels * factor);
    return std::string(number) + " " + std::string(unit);
}

}  // namespace velt
