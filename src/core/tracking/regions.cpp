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
constexpr int split_rounds = 8;
// Animals that overlap lose area to each other: a region counts as two from
// 1.4 times a single animal's area on (and so on), not only from 1.5.
constexpr double split_margin = 0.6;

struct Labelled {
    cv::Mat labels;
    std::vector<Region> regions;
    std::vector<int> label_of;    // per region, its label in `labels`
    std::vector<cv::Rect> boxes;  // per region, its bounding box
};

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
    if (minor <= 1e-9) return major > 1e-9 ? pair_elongation : 1.0;
    return std::sqrt(major / minor);
}

Labelled label_regions(const cv::Mat& difference, int animals, double fraction) {
    Labelled out;
    double top = 0.0;
    cv::minMaxLoc(difference, nullptr, &top);
    if (top <= 0.0 || animals < 1) return out;
    const double threshold = std::max(fraction, region_share) * top;
    cv::Mat binary;
    cv::threshold(difference, binary, threshold, 255, cv::THRESH_BINARY);
    cv::Mat stats;
    cv::Mat centroids;
    const int count =
        cv::connectedComponentsWithStats(binary, out.labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int l = 1; l < count; ++l) largest = std::max(largest, stats.at<int>(l, cv::CC_STAT_AREA));
    std::vector<int> kept;
    for (int l = 1; l < count; ++l) {
        if (stats.at<int>(l, cv::CC_STAT_AREA) >= speck_share * largest) kept.push_back(l);
    }
    std::stable_sort(kept.begin(), kept.end(), [&stats](int a, int b) {
        return stats.at<int>(a, cv::CC_STAT_AREA) > stats.at<int>(b, cv::CC_STAT_AREA);
    });
    std::vector<int> areas;
    for (const int l : kept) areas.push_back(stats.at<int>(l, cv::CC_STAT_AREA));
    // All animals in sight and apart, the regions share the area equally;
    // no single animal is smaller than the smallest region.
    const double total = std::accumulate(areas.begin(), areas.end(), 0.0);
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

// Splits the pixels of one region into `k` groups: centres start evenly
// along the region's long axis and move to the mean of the pixels nearest
// them, a fixed number of rounds, so the same region always splits alike.
std::vector<cv::Point> split_region(const cv::Mat& labels, int label, const cv::Rect& box, int k) {
    std::vector<cv::Point2d> pixels;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (row[x] == label) pixels.emplace_back(x, y);
        }
    }
    cv::Point2d mean(0.0, 0.0);
    for (const cv::Point2d& p : pixels) mean += p;
    mean *= 1.0 / static_cast<double>(pixels.size());
    double sxx = 0.0, sxy = 0.0, syy = 0.0;
    for (const cv::Point2d& p : pixels) {
        const cv::Point2d d = p - mean;
        sxx += d.x * d.x;
        sxy += d.x * d.y;
        syy += d.y * d.y;
    }
    const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    const cv::Point2d axis(std::cos(angle), std::sin(angle));
    std::vector<double> along;
    along.reserve(pixels.size());
    for (const cv::Point2d& p : pixels) along.push_back((p - mean).dot(axis));
    std::vector<double> order = along;
    std::sort(order.begin(), order.end());
    std::vector<cv::Point2d> centres;
    for (int j = 0; j < k; ++j) {
        const size_t at = static_cast<size_t>((j + 0.5) / k * static_cast<double>(order.size()));
        centres.push_back(mean + axis * order[std::min(at, order.size() - 1)]);
    }
    std::vector<cv::Point2d> sums(k);
    std::vector<int> counts(k);
    for (int round = 0; round < split_rounds; ++round) {
        std::fill(sums.begin(), sums.end(), cv::Point2d(0.0, 0.0));
        std::fill(counts.begin(), counts.end(), 0);
        for (const cv::Point2d& p : pixels) {
            int best = 0;
            double best_d = std::numeric_limits<double>::infinity();
            for (int j = 0; j < k; ++j) {
                const cv::Point2d d = p - centres[j];
                const double dd = d.dot(d);
                if (dd < best_d) {
                    best_d = dd;
                    best = j;
                }
            }
            sums[best] += p;
            ++counts[best];
        }
        for (int j = 0; j < k; ++j) {
            if (counts[j] > 0) centres[j] = sums[j] * (1.0 / counts[j]);
        }
    }
    std::vector<cv::Point> points;
    for (const cv::Point2d& c : centres) {
        points.emplace_back(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    }
    return points;
}

}  // namespace

std::vector<Region> find_regions(const cv::Mat& difference, int animals, double fraction) {
    return label_regions(difference, animals, fraction).regions;
}

std::vector<cv::Point> region_centres(const cv::Mat& difference, int animals, double fraction) {
    const Labelled labelled = label_regions(difference, animals, fraction);
    std::vector<cv::Point> centres;
    for (size_t i = 0; i < labelled.regions.size(); ++i) {
        const Region& region = labelled.regions[i];
        if (region.holds == 1) {
            centres.push_back(region.centre);
            continue;
        }
        const std::vector<cv::Point> split =
            split_region(labelled.labels, labelled.label_of[i], labelled.boxes[i], region.holds);
        centres.insert(centres.end(), split.begin(), split.end());
    }
    return centres;
}

}  // namespace velt
