/*
 * Finds connected regions in a difference picture, estimates how many animals each holds and turns
 * them into centre points. label_regions does the thresholding, labelling and counting for both
 * find_regions and find_region_pixels. A region's pixels then go through split_by_area, which
 * returns their mean for one animal, or seeds centres with axis_centres and refines them in
 * split_pixels. Nothing is kept between calls, so a frame's result depends on its arguments alone.
 */
#include "core/tracking/regions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <opencv2/imgproc.hpp>

namespace velt {

namespace {

// Regions smaller than this share of the largest are specks, not animals.
constexpr double speck_share = 0.15;
// A lone region this much longer than wide is two animals side by side.
constexpr double pair_elongation = 1.6;
// Animals that overlap lose area to each other: a region counts as two from
// 1.4 times a single animal's area on (and so on), not only from 1.5.
constexpr double split_margin = 0.6;

// The three vectors share one index, largest region first. `label_of` is needed because dropping
// specks and sorting break the link between index and label. `labels` stays empty when nothing was
// found.
struct Labelled {
    cv::Mat labels;
    std::vector<Region> regions;
    std::vector<int> label_of;    // per region, its label in `labels`
    std::vector<cv::Rect> boxes;  // per region, its bounding box
};

// Scans only the bounding box, row by row. The label test is still needed, since the boxes of
// different regions can overlap.
std::vector<cv::Point> pixels_of(const cv::Mat& labels, int label, const cv::Rect& box) {
    std::vector<cv::Point> pixels;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (row[x] == label) pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

// The ratio of long to short axis, from the eigenvalues of the region's second central moments.
// These are variances, which grow with length squared, hence the final root: a filled 20 x 10
// rectangle has 33.25 and 8.25, giving about 2.0.
double elongation(const cv::Mat& labels, int label, const cv::Rect& box) {
    const cv::Mat inside = labels(box) == label;
    const cv::Moments m = cv::moments(inside, true);
    if (m.m00 <= 0.0) return 1.0;
    const double a = m.mu20 / m.m00;
    const double b = m.mu11 / m.m00;
    const double c = m.mu02 / m.m00;
    const double root = std::sqrt(4.0 * b * b + (a - c) * (a - c));
    const double major = (a + c + root) / 2.0;
    const double minor = (a + c - root) / 2.0;
    // A straight line one pixel thick has no spread across it and would divide by zero; it counts
    // as just long enough for a pair. A single pixel has no spread either way and counts as round.
    if (minor <= 1e-9) return major > 1e-9 ? pair_elongation : 1.0;
    return std::sqrt(major / minor);
}

Labelled label_regions(const cv::Mat& difference, int animals, double fraction) {
    Labelled out;
    double top = 0.0;
    cv::minMaxLoc(difference, nullptr, &top);
    // A picture without any difference has no regions, and `animals` divides the total area
    // further down.
    if (top <= 0.0 || animals < 1) return out;
    // `fraction` can only raise the threshold: with a top of 200 and a fraction of 0.1 it is 60,
    // and a pixel needs at least 61.
    const double threshold = std::max(fraction, region_share) * top;
    cv::Mat binary;
    cv::threshold(difference, binary, threshold, 255, cv::THRESH_BINARY);
    cv::Mat stats;
    cv::Mat centroids;
    const int count =
        cv::connectedComponentsWithStats(binary, out.labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    // Label 0 is the background, so regions start at 1.
    for (int l = 1; l < count; ++l) largest = std::max(largest, stats.at<int>(l, cv::CC_STAT_AREA));
    std::vector<int> kept;
    for (int l = 1; l < count; ++l) {
        if (stats.at<int>(l, cv::CC_STAT_AREA) >= speck_share * largest) kept.push_back(l);
    }
    // Stable, so regions of equal area keep their label order. The estimate of a single animal's
    // area relies on the smallest coming last.
    std::stable_sort(kept.begin(), kept.end(), [&stats](int a, int b) {
        return stats.at<int>(a, cv::CC_STAT_AREA) > stats.at<int>(b, cv::CC_STAT_AREA);
    });
    std::vector<int> areas;
    for (const int l : kept) areas.push_back(stats.at<int>(l, cv::CC_STAT_AREA));
    // All animals in sight and apart, the regions share the area equally;
    // no single animal is smaller than the smallest region.
    const double total = std::accumulate(areas.begin(), areas.end(), 0.0);
    // With 3 animals and areas 800 and 400, `single` is 400 and the regions hold 2 and 1. With 4
    // animals and two regions of 400, the equal share would be 200, but the smallest region lifts
    // `single` to 400, so each holds 1.
    const double single =
        areas.empty() ? 0.0 : std::max(total / animals, static_cast<double>(areas.back()));
    for (size_t i = 0; i < kept.size(); ++i) {
        const int l = kept[i];
        Region region;
        region.centre = cv::Point(static_cast<int>(std::lround(centroids.at<double>(l, 0))),
                                  static_cast<int>(std::lround(centroids.at<double>(l, 1))));
        region.area = areas[i];
        const cv::Rect box(stats.at<int>(l, cv::CC_STAT_LEFT), stats.at<int>(l, cv::CC_STAT_TOP),
                           stats.at<int>(l, cv::CC_STAT_WIDTH),
                           stats.at<int>(l, cv::CC_STAT_HEIGHT));
        // A lone region is its own smallest, so the area rule would always answer 1; its shape
        // decides instead, and gives two at most. The clamp below brings this back to 1 when only
        // one animal is tracked.
        if (kept.size() == 1) {
            region.holds = elongation(out.labels, l, box) >= pair_elongation ? 2 : 1;
        } else {
            region.holds = static_cast<int>(std::floor(region.area / single + split_margin));
        }
        region.holds = std::clamp(region.holds, 1, animals);
        out.regions.push_back(region);
        out.label_of.push_back(l);
        out.boxes.push_back(box);
    }
    return out;
}

// The mean of `pixels` (not empty).
cv::Point2d mean_of(std::span<const cv::Point> pixels) {
    cv::Point2d mean(0.0, 0.0);
    for (const cv::Point& p : pixels) mean += cv::Point2d(p);
    return mean * (1.0 / static_cast<double>(pixels.size()));
}

cv::Point rounded(cv::Point2d p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

}  // namespace

std::vector<cv::Point2d> axis_centres(std::span<const cv::Point> pixels, int k) {
    if (pixels.empty() || k < 1) return {};
    const cv::Point2d mean = mean_of(pixels);
    double sxx = 0.0, sxy = 0.0, syy = 0.0;
    for (const cv::Point& p : pixels) {
        const cv::Point2d d = cv::Point2d(p) - mean;
        sxx += d.x * d.x;
        sxy += d.x * d.y;
        syy += d.y * d.y;
    }
    // The direction of greatest spread, from the summed squares and products about the mean. A
    // region with no preferred direction gives atan2(0, 0), which is 0, so its centres spread
    // along x.
    const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    const cv::Point2d axis(std::cos(angle), std::sin(angle));
    std::vector<double> order;
    order.reserve(pixels.size());
    for (const cv::Point& p : pixels) order.push_back((cv::Point2d(p) - mean).dot(axis));
    std::sort(order.begin(), order.end());
    std::vector<cv::Point2d> centres;
    for (int j = 0; j < k; ++j) {
        // Takes the middle of each of `k` equally filled shares of the sorted projections: for 100
        // pixels and `k` = 2, entries 25 and 75. Centres thus follow where the pixels lie, not
        // just the region's two ends.
        const size_t at = static_cast<size_t>((j + 0.5) / k * static_cast<double>(order.size()));
        centres.push_back(mean + axis * order[std::min(at, order.size() - 1)]);
    }
    return centres;
}

// Plain k-means with a fixed number of rounds and no early stop. `centres` is taken by value and
// moved in place. It must not be empty when there are pixels, because each pixel is added to some
// group.
std::vector<cv::Point> split_pixels(std::span<const cv::Point> pixels,
                                    std::vector<cv::Point2d> centres, int rounds) {
    const size_t k = centres.size();
    std::vector<cv::Point2d> sums(k);
    std::vector<int> counts(k);
    for (int round = 0; round < rounds; ++round) {
        std::fill(sums.begin(), sums.end(), cv::Point2d(0.0, 0.0));
        std::fill(counts.begin(), counts.end(), 0);
        for (const cv::Point& pixel : pixels) {
            const cv::Point2d p(pixel);
            size_t best = 0;
            double best_d = std::numeric_limits<double>::infinity();
            for (size_t j = 0; j < k; ++j) {
                const cv::Point2d d = p - centres[j];
                const double dd = d.dot(d);
                // The strict comparison gives a pixel equally far from two centres to the earlier
                // one, so the outcome is repeatable.
                if (dd < best_d) {
                    best_d = dd;
                    best = j;
                }
            }
            sums[best] += p;
            ++counts[best];
        }
        for (size_t j = 0; j < k; ++j) {
            // A centre that attracted no pixel stays where it was, which also avoids dividing by
            // zero.
            if (counts[j] > 0) centres[j] = sums[j] * (1.0 / counts[j]);
        }
    }
    std::vector<cv::Point> points;
    // Rounded only after the last round, so that the centres can move by less than a pixel in
    // between.
    for (const cv::Point2d& c : centres) points.push_back(rounded(c));
    return points;
}

cv::Point region_centre(std::span<const cv::Point> pixels) { return rounded(mean_of(pixels)); }

std::vector<cv::Point> split_by_area(std::span<const cv::Point> pixels, int holds) {
    if (pixels.empty()) return {};
    if (holds <= 1) return {region_centre(pixels)};
    return split_pixels(pixels, axis_centres(pixels, holds));
}

void find_region_pixels(const cv::Mat& difference, int animals, double fraction,
                        std::vector<std::vector<cv::Point>>& pixels, std::vector<int>& holds) {
    const Labelled labelled = label_regions(difference, animals, fraction);
    pixels.resize(labelled.regions.size());
    holds.resize(labelled.regions.size());
    for (size_t i = 0; i < labelled.regions.size(); ++i) {
        pixels[i] = pixels_of(labelled.labels, labelled.label_of[i], labelled.boxes[i]);
        holds[i] = labelled.regions[i].holds;
    }
}

std::vector<Region> find_regions(const cv::Mat& difference, int animals, double fraction) {
    return label_regions(difference, animals, fraction).regions;
}

std::vector<cv::Point> region_centres(std::span<const std::vector<cv::Point>> regions,
                                      std::span<const int> holds) {
    std::vector<cv::Point> centres;
    // Regions and counts are matched by index; if the lengths differ, the surplus entries are
    // ignored.
    for (size_t r = 0; r < regions.size() && r < holds.size(); ++r) {
        const std::vector<cv::Point> split = split_by_area(regions[r], holds[r]);
        centres.insert(centres.end(), split.begin(), split.end());
    }
    return centres;
}

std::vector<cv::Point> region_centres(const cv::Mat& difference, int animals, double fraction) {
    std::vector<std::vector<cv::Point>> regions;
    std::vector<int> holds;
    find_region_pixels(difference, animals, fraction, regions, holds);
    return region_centres(regions, holds);
}

}  // namespace velt
