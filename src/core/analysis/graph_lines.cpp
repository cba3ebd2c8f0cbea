/*
 * Finds the stretches of a track that lead from one circle to the other without too long a detour,
 * then draws, measures and averages them. GraphLines drives the work: find_paths returns index
 * ranges into the coordinates, and the drawing, the lengths and the mean path all read the same
 * coordinates through those ranges. It draws straight onto the caller's picture. Lengths stay in
 * pixels until path_data_text applies the calibration, while mark_centres works on a copy of its
 * picture.
 */
#include "core/analysis/graph_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <span>

#include "core/track/step_length.hpp"

namespace velt {

namespace {

// The value none lasts only until the first sample inside a circle; after that the latest region
// is remembered.
enum class Region { none, a, b };

double distance(double x0, double y0, double x1, double y1) { return std::hypot(x0 - x1, y0 - y1); }

cv::Point point_of(const Coordinate& c) {
    return {cv::saturate_cast<int>(static_cast<double>(c.X)),
            cv::saturate_cast<int>(static_cast<double>(c.Y))};
}

// Segment j of an M-sample path: red where the path leaves its region,
// turning blue towards its end.
cv::Scalar path_colour(size_t j, size_t m) {
    // With 4 samples the three segments have t = 0, 0.25 and 0.5: red falls 255, 191, 127 while
    // blue rises 0, 63, 127. There is one segment fewer than samples, so t never reaches 1.
    const double t = static_cast<double>(j) / static_cast<double>(m);
    return {std::trunc(t * 255.0), 0.0, std::trunc((1.0 - t) * 255.0)};
}

void draw_path_segments(cv::Mat& image, const Track& coords, PathSpan path, bool ramp) {
    // The range is half-open: m samples from path.first to path.end - 1 give m - 1 segments.
    // Testing j + 1 < m avoids an unsigned underflow when m is 0.
    const size_t m = path.end - path.first;
    for (size_t j = 0; j + 1 < m; ++j) {
        const cv::Scalar colour = ramp ? path_colour(j, m) : cv::Scalar::all(255);
        cv::line(image, point_of(coords[path.first + j]), point_of(coords[path.first + j + 1]),
                 colour, 1);
    }
}

// A circle too large to reach the picture is invisible, and OpenCV's fixed
// point arithmetic cannot take such radii; a negative radius draws nothing.
void draw_region(cv::Mat& image, cv::Point centre, double radius, const cv::Scalar& colour) {
    const double axis = std::trunc(radius);
    // Written as a negation so that a NaN radius is turned away too, before the cast to int.
    if (!(axis >= 0.0)) return;
    double farthest = 0.0;
    for (cv::Point corner : {cv::Point(0, 0), cv::Point(image.cols, 0), cv::Point(0, image.rows),
                             cv::Point(image.cols, image.rows)}) {
        farthest = std::max(farthest, distance(centre.x, centre.y, corner.x, corner.y));
    }
    // A circle reaching past the farthest corner encloses the whole picture. The test also bounds
    // the radius before it is cast to int.
    if (axis > farthest + 1.0) return;
    const int a = static_cast<int>(axis);
    cv::ellipse(image, centre, cv::Size(a, a), 0, 0, 360, colour, 1);
}

// The format must take a string and then a double, in that order. Text beyond 255 characters is
// cut off.
std::string format_line(const char* format, const std::string& text, double value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, text.c_str(), value);
    return buffer;
}

}  // namespace

std::vector<PathSpan> find_paths(const Track& coords, cv::Point a, cv::Point b, double radius,
                                 double coefficient) {
    const double centres = distance(a.x, a.y, b.x, b.y);
    std::vector<PathSpan> paths;
    Region last = Region::none;
    std::deque<size_t> window;  // the latest in-region samples, at most two
    double steps = 0.0;         // track length since the last change of region

    // Each pass needs the sample before it, so sample 0 only supplies the start of the first step
    // and is not tested against the circles.
    for (size_t i = 1; i < coords.size(); ++i) {
        const Coordinate& c = coords[i];
        steps += step_length(coords[i - 1], c);
        const double x = static_cast<double>(c.X);
        const double y = static_cast<double>(c.Y);

        // A sample inside both circles counts for A.
        const bool in_a = distance(a.x, a.y, x, y) < radius;
        const bool in_b = !in_a && distance(b.x, b.y, x, y) < radius;
        // Outside both circles the last region still holds, so leaving A and coming back to A is
        // no change and adds to the same steps.
        const Region now = in_a ? Region::a : in_b ? Region::b : last;
        if (in_a || in_b) {
            window.push_back(i);
            if (window.size() > 2) window.pop_front();
        }

        if (now != last) {
            // A change is noticed on a sample inside the new region, which has just been pushed:
            // window[1] is that entry and window[0] the latest in-region sample before it. The
            // first region reached only starts the tracking, as there is nothing to have come
            // from.
            if (last != Region::none && window.size() == 2) {
                // The steps include movement inside the region being left, counted since it was
                // entered. With centres 100 pixels apart and a coefficient of 1.5, the track must
                // be shorter than 150 pixels.
                if (steps < coefficient * centres) paths.push_back({window[0], window[1]});
                window.clear();
            }
            steps = 0.0;
        }
        last = now;
    }
    return paths;
}

double path_length(const Track& coords, PathSpan path) {
    return path_length(std::span(coords).subspan(path.first, path.end - path.first));
}

std::vector<cv::Point> mean_path_points(cv::Size size, const Track& coords,
                                        const std::vector<PathSpan>& paths, cv::Point a,
                                        cv::Point b) {
    // Every ramp colour has a non-zero blue or red part, so the pixels a path
    // touches on a black colour scratch are exactly those it sets on a grey one.
    cv::Mat scratch = cv::Mat::zeros(size, CV_8UC1);
    for (PathSpan path : paths) draw_path_segments(scratch, coords, path, false);

    // The axis on which the centres lie farther apart becomes the running one, and a tie goes to
    // y. Widening to 64 bits keeps the difference of two ints from overflowing.
    const bool along_x = std::abs(int64_t{a.x} - b.x) > std::abs(int64_t{a.y} - b.y);
    const int along = along_x ? size.width : size.height;
    // The range between the centres is clipped to the picture, so every k below is a valid slot;
    // the larger end is excluded.
    const int from = std::max(0, std::min(along_x ? a.x : a.y, along_x ? b.x : b.y));
    const int to = std::min(along, std::max(along_x ? a.x : a.y, along_x ? b.x : b.y));

    std::vector<int64_t> sum(static_cast<size_t>(std::max(along, 0)), 0);
    std::vector<int64_t> count(sum.size(), 0);
    std::vector<cv::Point> touched;
    cv::findNonZero(scratch, touched);
    // A pixel crossed by several paths counts once, because the scratch picture records only
    // whether it was touched. Touched rows 10, 11 and 18 in one column sum to 39 over 3 pixels and
    // give a mean of 13.
    for (cv::Point p : touched) {
        const size_t slot = static_cast<size_t>(along_x ? p.x : p.y);
        sum[slot] += along_x ? p.y : p.x;
        ++count[slot];
    }

    std::vector<cv::Point> points;
    for (int k = from; k < to; ++k) {
        const size_t slot = static_cast<size_t>(k);
        // Skipping an untouched slot avoids dividing by zero; the line drawn through the points
        // later simply bridges the gap.
        if (count[slot] == 0) continue;
        const int mean = static_cast<int>(sum[slot] / count[slot]);
        points.push_back(along_x ? cv::Point(k, mean) : cv::Point(mean, k));
    }
    return points;
}

Result<GraphLinesResult> GraphLines(cv::Mat& matrix, const Track& coords, int x0, int y0,
                                    double radius, double coefficient, int x1, int y1) {
    if (matrix.empty() || matrix.type() != CV_8UC3) {
        return Error{"the picture to draw the paths on is not an 8-bit colour picture"};
    }
    const cv::Point a(x0, y0);
    const cv::Point b(x1, y1);
    GraphLinesResult result;
    result.paths = find_paths(coords, a, b, radius, coefficient);

    for (size_t n = 0; n < result.paths.size(); ++n) {
        const PathSpan path = result.paths[n];
        const std::string label = std::to_string(n + 1);
        const cv::Point origin = point_of(coords[path.first]);
        // The thick black label goes first and the thinner white one over it, leaving a dark
        // outline that stays readable on any background.
        cv::putText(matrix, label, origin, cv::FONT_HERSHEY_PLAIN, 1.5, cv::Scalar(0, 0, 0), 4);
        cv::putText(matrix, label, origin, cv::FONT_HERSHEY_PLAIN, 1.5, cv::Scalar(255, 255, 255),
                    2);
        draw_path_segments(matrix, coords, path, true);
        result.lengths.push_back(path_length(coords, path));
    }
    draw_region(matrix, a, radius, cv::Scalar(128, 0, 255));
    draw_region(matrix, b, radius, cv::Scalar(255, 0, 128));

    if (!result.paths.empty()) {
        // The mean is computed from the coordinates, not from the picture, so the labels, paths
        // and circles already drawn do not disturb it.
        const auto points = mean_path_points(matrix.size(), coords, result.paths, a, b);
        for (size_t k = 1; k < points.size(); ++k) {
            cv::line(matrix, points[k - 1], points[k], cv::Scalar(255, 0, 0), 1);
        }
    }
    // Assigning a cv::Mat shares its pixels, so the result and the caller's picture are the same
    // image.
    result.matrix = matrix;
    return result;
}

std::string path_data_text(const std::vector<double>& lengths, const Calibration& calibration) {
    // Leaving early protects the division by the number of paths and the index into the sorted
    // list.
    if (lengths.empty()) return {};
    const auto& [factor, unit] = calibration;

    const double total = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    std::string text =
        format_line("Mean (%s): %.3f", unit, total * factor / static_cast<double>(lengths.size()));
    for (size_t n = 0; n < lengths.size(); ++n) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "Path #%zu: %.3f%s", n + 1, lengths[n] * factor,
                      unit.c_str());
        text += "\n";
        text += buffer;
    }
    // Sorting a copy leaves the given order alone; the numbers in the text follow that order and
    // so match the labels drawn by GraphLines.
    std::vector<double> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    text += "\n";
    // For an even number of paths this takes the upper of the two middle lengths: 3, 5, 8 and 10
    // give 8.
    text += format_line("Median (%s): %.3f", unit, sorted[sorted.size() / 2] * factor);
    return text;
}

cv::Mat mark_centres(const cv::Mat& mat, cv::Point first, cv::Point second) {
    constexpr int arm = 10;
    // A plain assignment would share the pixels and put the crosses on the caller's picture.
    cv::Mat marked = mat.clone();
    auto cross = [&](cv::Point c, const cv::Scalar& colour) {
        cv::line(marked, {c.x - arm, c.y}, {c.x + arm, c.y}, colour, 2);
        cv::line(marked, {c.x, c.y - arm}, {c.x, c.y + arm}, colour, 2);
    };
    // Colours are in B, G, R order: the first centre gets a red cross, the second a blue one.
    cross(first, cv::Scalar(0, 0, 255));
    cross(second, cv::Scalar(255, 0, 0));
    return marked;
}

}  // namespace velt
