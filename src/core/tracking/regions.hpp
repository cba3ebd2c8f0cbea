#pragma once
// Animals as regions of the thresholded difference rather than as its
// strongest points.
//
// A pixel belongs to a region where the difference exceeds a share of the
// frame's strongest difference; 8-connected pixels form one region, and
// specks much smaller than the largest region are dropped. A region may hold
// several animals that touch: the area of a single animal is taken as the
// regions' total area shared among `animals` (or the smallest region, if
// larger: animals out of sight must not make the others look like pairs),
// and a region holds as many animals as its area is that many times larger,
// allowing for the area touching animals lose to each other (at most
// `animals`). A frame
// with one region alone has no other to compare with: there the region's
// shape tells, and a region at least 1.6 times as long as it is wide holds
// two. A region that holds k animals gives k centres, found by splitting its
// pixels into k groups around centres spread along its long axis.

#include <opencv2/core.hpp>
#include <vector>

namespace velt {

// The share of the frame's strongest difference a pixel must exceed to
// belong to an animal, unless the tracker's own threshold asks for more.
inline constexpr double region_share = 0.3;

struct Region {
    cv::Point centre;
    int area = 0;   // pixels
    int holds = 1;  // animals the region is taken to hold
};

// The regions of `difference` (CV_8UC1) for `animals` animals, largest area
// first; `fraction` raises the threshold above region_share when larger.
std::vector<Region> find_regions(const cv::Mat& difference, int animals, double fraction);

// The detections of the regions: one centre for a region that holds one
// animal, and the centres of its split for a region that holds several, in
// the order of the regions.
std::vector<cv::Point> region_centres(const cv::Mat& difference, int animals, double fraction);

}  // namespace velt
