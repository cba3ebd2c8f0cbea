/*
 * Turns sample counts into seconds and cuts a track into bins, either a given number of equal
 * parts or parts of a given length. Both cutters set the spans first, then walk the samples in
 * rising order, so a bin needs only its first index and a count. equal_bins places samples with
 * integers alone, while second_bins goes through samples_seconds and allows for rounding.
 */
#include "core/analysis/time_bins.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace velt {

// Multiplies before dividing, since the duration of one frame is often not exact in binary. A
// `frames` of 0 gives infinity or NaN here, so callers rule it out first.
double samples_seconds(const TrackTiming& timing, double count) {
    return count * timing.duration / static_cast<double>(timing.frames);
}

std::vector<TimeBin> equal_bins(size_t samples, int64_t parts, const TrackTiming& timing) {
    std::vector<TimeBin> bins;
    if (samples == 0 || parts <= 0 || timing.frames <= 0) return bins;
    const auto count = static_cast<size_t>(parts);
    const double whole = static_cast<double>(parts);
    bins.resize(count);
    for (size_t k = 0; k < count; ++k) {
        bins[k].start_s = static_cast<double>(k) * timing.duration / whole;
        bins[k].end_s = static_cast<double>(k + 1) * timing.duration / whole;
    }
    // Whole numbers throughout: i × P ÷ Frames is exact, so no sample can
    // slip across a boundary by a rounding.
    const auto frames = static_cast<unsigned __int128>(timing.frames);
    for (size_t i = 0; i < samples; ++i) {
        // With 10 frames and 3 parts, sample 3 gives 9 / 10 = 0 and sample 4 gives 12 / 10 = 1, so
        // the bins hold 4, 3 and 3 samples. The 128-bit product cannot overflow.
        const auto place = static_cast<unsigned __int128>(i) * count / frames;
        const size_t k = place >= count ? count - 1 : static_cast<size_t>(place);
        if (bins[k].count == 0) bins[k].first = i;
        ++bins[k].count;
    }
    return bins;
}

Result<std::vector<TimeBin>> second_bins(size_t samples, double seconds, const TrackTiming& timing,
                                         int64_t most) {
    // Written as negated comparisons so that a NaN duration fails too.
    if (!(timing.frames > 0) || !(timing.duration > 0) || !std::isfinite(timing.duration)) {
        return Error{"the header's Frames and Duration cannot place the samples in time"};
    }
    const double end = samples_seconds(timing, static_cast<double>(samples));
    // A sample exactly on a boundary must not fall short of it by a rounding.
    constexpr double slack = 1e-9;
    const double needed = std::ceil(end / seconds - slack);
    // Compared as a double, before the cast below, so a huge quotient is refused instead of
    // overflowing size_t.
    if (needed > static_cast<double>(most)) {
        return Error{"bins of " + fixed3(seconds) + " s would cut the track into more than " +
                     std::to_string(most) + " bins"};
    }
    // An empty track still gets one bin, from 0 to 0 s.
    const auto count = static_cast<size_t>(std::max(needed, 1.0));
    std::vector<TimeBin> bins(count);
    for (size_t j = 0; j < count; ++j) {
        bins[j].start_s = static_cast<double>(j) * seconds;
        bins[j].end_s = std::min(static_cast<double>(j + 1) * seconds, end);
    }
    for (size_t i = 0; i < samples; ++i) {
        const double place = samples_seconds(timing, static_cast<double>(i)) / seconds + slack;
        const size_t j = std::min(static_cast<size_t>(place), count - 1);
        if (bins[j].count == 0) bins[j].first = i;
        ++bins[j].count;
    }
    return bins;
}

}  // namespace velt
