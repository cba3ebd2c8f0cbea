#pragma once
// Zone order: in which order the animal visited several polygonal zones,
// numbered from 1 in the order they were drawn.

#include <cstddef>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/geometry/polygon.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The zone numbers (from 1) in the order in which the samples of `track`
// fall into the zones of `zones` (zone_image pictures), never the same
// number twice in a row. A sample is tested against every zone in zone
// order, so one inside two overlapping zones adds both numbers.
std::vector<size_t> visit_order(const std::vector<cv::Mat>& zones, const Track& track);

// "[" + the numbers in decimal joined by ", " + "]".
std::string order_text(const std::vector<size_t>& visits);

// The "Order" message of the polygons `zones` drawn on a picture of `size`.
// A polygon without vertices is no zone: it gets no number.
std::string zone_order(const std::vector<Polygon>& zones, cv::Size size, const Track& track);

}  // namespace velt
