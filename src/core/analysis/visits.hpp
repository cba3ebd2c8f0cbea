#pragma once
// Visits to a zone: a visit starts at an entry and ends at the exit. Short
// excursions can be ignored, so that a track that wobbles across a border is
// not counted as many visits.

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

#include "core/track/coordinate.hpp"

namespace velt {

// Whether each sample of `track` lies in `zone` (a zone image; in_zone).
std::vector<char> zone_membership(const cv::Mat& zone, std::span<const Coordinate> track);

// A visit holds the samples entry … end - 1; `end` is the sample of the
// exit, or the number of samples when the track ends inside.
struct Visit {
    size_t entry = 0;
    size_t end = 0;

    bool operator==(const Visit&) const = default;
};

// The visits of a track whose samples are inside as `inside` says. The
// animal starts outside, so a track that starts inside starts with a visit.
// With `min_stay` F above 1, an entry or an exit counts only when the animal
// then stays on the new side for at least F samples: a shorter stay inside
// is no visit, and a shorter excursion outside does not end one. The end of
// the track ends a visit whatever its length.
std::vector<Visit> zone_visits(const std::vector<char>& inside, int64_t min_stay);

// Which samples belong to a visit, for a track of `samples` samples.
std::vector<char> visit_membership(const std::vector<Visit>& visits, size_t samples);

}  // namespace velt
