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
//
// The count a region's area tells can be wrong where several animals
// overlap; a caller that knows where the animals were (identity_motion.hpp)
// takes the regions' pixels and splits them around its own predictions.

#include <opencv2/core.hpp>
#include <span>
#include <vector>

namespace velt {

// The share of the frame's strongest difference a pixel must exceed to
// belong to an animal, unless the tracker's own threshold asks for more.
inline constexpr double region_share = 0.3;
// The rounds a split moves its centres: fixed, so the same region always
// splits alike.
inline constexpr int split_rounds = 8;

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

// The same for regions already found (find_region_pixels).
std::vector<cv::Point> region_centres(std::span<const std::vector<cv::Point>> regions,
                                      std::span<const int> holds);

// The pixels of each region of `difference` (as find_regions, largest
// first) into `pixels`, and the animals each holds by its area into `holds`;
// both are resized, their memory reused.
void find_region_pixels(const cv::Mat& difference, int animals, double fraction,
                        std::vector<std::vector<cv::Point>>& pixels, std::vector<int>& holds);

// The mean of a region's pixels (not empty), rounded.
cv::Point region_centre(std::span<const cv::Point> pixels);

// The detections of one region by its area: its centre where it holds one
// animal, else the split of its pixels from centres along its long axis.
std::vector<cv::Point> split_by_area(std::span<const cv::Point> pixels, int holds);

// `k` starting centres spread evenly along the long axis of `pixels`.
std::vector<cv::Point2d> axis_centres(std::span<const cv::Point> pixels, int k);

// Splits `pixels` into as many groups as `centres`: each centre moves to the
// mean of the pixels nearest it, `rounds` times; the centres, rounded, in the
// order given.
std::vector<cv::Point> split_pixels(std::span<const cv::Point> pixels,
                                    std::vector<cv::Point2d> centres, int rounds = split_rounds);

}  // namespace velt
