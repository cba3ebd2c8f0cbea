/*
 * Turns a track into visits to a zone: zone_membership flags the samples inside, zone_visits
 * groups the flags into runs and keeps the long enough ones as borders, and visit_membership
 * spreads the visits back over the samples.
 */
#include "core/analysis/visits.hpp"

#include "core/analysis/zone_stats.hpp"

namespace velt {

std::vector<char> zone_membership(const cv::Mat& zone, std::span<const Coordinate> track) {
    std::vector<char> inside(track.size());
    for (size_t i = 0; i < track.size(); ++i) inside[i] = in_zone(zone, track[i].X, track[i].Y);
    return inside;
}

std::vector<Visit> zone_visits(const std::vector<char>& inside, int64_t min_stay) {
    std::vector<Visit> visits;
    bool in_visit = false;
    size_t start = 0;
    while (start < inside.size()) {
        // One run of samples on the same side.
        size_t end = start + 1;
        while (end < inside.size() && inside[end] == inside[start]) ++end;
        const bool side = inside[start] != 0;
        // A run that is too short leaves in_visit alone, so its neighbours merge: with min_stay 3,
        // flags 1 1 1 0 1 1 1 give one visit from 0 to 7.
        if (side != in_visit && static_cast<int64_t>(end - start) >= min_stay) {
            if (side) {
                visits.push_back({start, inside.size()});
            } else {
                visits.back().end = start;
            }
            in_visit = side;
        }
        start = end;
    }
    return visits;
}

std::vector<char> visit_membership(const std::vector<Visit>& visits, size_t samples) {
    std::vector<char> member(samples, 0);
    for (const Visit& visit : visits) {
        for (size_t i = visit.entry; i < visit.end; ++i) member[i] = 1;
    }
    return member;
}

}  // namespace velt
