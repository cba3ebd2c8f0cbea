#include "core/analysis/time_bins.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/analysis/activity.hpp"

namespace velt {

std::vector<TimeBin> equal_bins(const Track& track, int64_t parts, const TrackTiming& timing,
                                double factor) {
    std::vector<TimeBin> bins;
    const std::vector<ActivityPart> activity = activity_parts(track, parts, factor);
    const double count = static_cast<double>(activity.size());
    for (size_t k = 0; k < activity.size(); ++k) {
        const ActivityPart& part = activity[k];
        bins.push_back({static_cast<double>(k) / count * timing.duration,
                        static_cast<double>(k + 1) / count * timing.duration, part.first,
                        part.last - part.first + 1, part.length});
    }
    return bins;
}

Result<std::vector<TimeBin>> second_bins(const Track& track, double seconds,
                                         const TrackTiming& timing, double factor, int64_t most) {
    if (!(timing.frames > 0) || !(timing.duration > 0) || !std::isfinite(timing.duration)) {
        return Error{"the header's Frames and Duration cannot place the samples in time"};
    }
    const double end = seconds_at(timing, static_cast<double>(track.size()));
    // A sample exactly on a boundary must not fall short of it by a rounding.
    constexpr double slack = 1e-9;
    const double needed = std::ceil(end / seconds - slack);
    if (needed > static_cast<double>(most)) {
        return Error{"bins of " + fixed3(seconds) + " s would cut the track into more than " +
                     std::to_string(most) + " bins"};
    }
    const auto count = static_cast<size_t>(std::max(needed, 1.0));
    std::vector<TimeBin> bins(count);
    for (size_t j = 0; j < count; ++j) {
        bins[j].start_s = static_cast<double>(j) * seconds;
        bins[j].end_s = std::min(static_cast<double>(j + 1) * seconds, end);
    }
    for (size_t i = 0; i < track.size(); ++i) {
        const double place = seconds_at(timing, static_cast<double>(i)) / seconds + slack;
        const size_t j = std::min(static_cast<size_t>(place), count - 1);
        if (bins[j].count == 0) bins[j].first = i;
        ++bins[j].count;
    }
    for (TimeBin& bin : bins) {
        bin.length = path_length(std::span(track).subspan(bin.first, bin.count)) * factor;
    }
    return bins;
}

}  // namespace velt
