/*
 * Builds the text of a zone order by filling each polygon into a picture, testing the found
 * samples against those pictures and joining the resulting numbers.
 */
#include "core/analysis/zone_order.hpp"

#include "core/analysis/zone_stats.hpp"
#include "core/track/leading_frames.hpp"

namespace velt {

std::vector<size_t> visit_order(const std::vector<cv::Mat>& zones, const Track& track) {
    std::vector<size_t> visits;
    for (const Coordinate& sample : track) {
        for (size_t z = 0; z < zones.size(); ++z) {
            const size_t number = z + 1;
            // Only the last number is compared, so two samples in overlapping zones 1 and 2 give
            // 1, 2, 1, 2.
            if (!visits.empty() && visits.back() == number) continue;
            if (in_zone(zones[z], sample.X, sample.Y)) visits.push_back(number);
        }
    }
    return visits;
}

std::string order_text(const std::vector<size_t>& visits) {
    std::string text = "[";
    for (size_t i = 0; i < visits.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(visits[i]);
    }
    return text + "]";
}

std::string zone_order(const std::vector<Polygon>& zones, cv::Size size, const Track& track) {
    std::vector<cv::Mat> images;
    for (const Polygon& points : zones) {
        // Skipping happens before numbering: with the second of three polygons empty, the third
        // becomes zone 2.
        if (!points.empty()) images.push_back(zone_image(size, points));
    }
    // The records before the animal was first found say nothing of its visits.
    return order_text(visit_order(images, without_leading_unfound(track)));
}

}  // namespace velt
