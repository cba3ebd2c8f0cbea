#pragma once
// Paths between two circular regions: every stretch of a track that leads from
// one region to the other without too long a detour, drawn, numbered and
// measured; and the marking of the two centres on the picture.

#include <cstddef>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/calibration.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// A path: the track's entries [first, end), numbered from 1 in finding order.
struct PathSpan {
    size_t first = 0;
    size_t end = 0;

    bool operator==(const PathSpan&) const = default;
};

// The paths of `coords` between the regions of radius `radius` around A and B
// whose length, measured from the sample at which the track last changed
// region, stays below `coefficient` times the distance between the centres.
// Paths are found in both directions; a sample inside both circles counts
// for A.
std::vector<PathSpan> find_paths(const Track& coords, cv::Point a, cv::Point b, double radius,
                                 double coefficient);

// Sum of the distances between consecutive samples of the path, in pixels.
double path_length(const Track& coords, PathSpan path);

// The points of the mean connecting line over the recorded paths. Every path
// is drawn as on the result onto a black scratch picture of size `size`; all
// pixels the paths touch are path pixels. Along the axis on which the centres
// lie further apart, each column (row) from the smaller centre coordinate up
// to the larger one, excluded, that holds path pixels gives one point at the
// integer mean of their row (column) indices.
std::vector<cv::Point> mean_path_points(cv::Size size, const Track& coords,
                                        const std::vector<PathSpan>& paths, cv::Point a,
                                        cv::Point b);

struct GraphLinesResult {
    cv::Mat matrix;  // the picture drawn on (shares the caller's pixels)
    std::vector<PathSpan> paths;
    std::vector<double> lengths;  // each path's length in pixels
};

// Finds the paths between A = (x0, y0) and B = (x1, y1) and draws on `matrix`
// (8-bit BGR): each path numbered at its first sample and ramped from red to
// blue, the two circles, and, when a path was found, the mean connecting line.
Result<GraphLinesResult> GraphLines(cv::Mat& matrix, const Track& coords, int x0, int y0,
                                    double radius, double coefficient, int x1, int y1);

inline constexpr const char* path_data_title = "Path data";

// The "Path data" text: mean, every path and median of `lengths` (pixels),
// converted with the data file's calibration. Empty when there are no lengths.
std::string path_data_text(const std::vector<double>& lengths, const Calibration& calibration);

// A copy of `mat` with a red cross at `first` and a blue cross at `second`.
cv::Mat mark_centres(const cv::Mat& mat, cv::Point first, cv::Point second);

}  // namespace velt
