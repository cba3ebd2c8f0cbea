/*
 * Edits the shapes picked on a picture and draws them on a 4-channel copy, leaving the base
 * picture as it was. The drawing functions start from bgra_copy, and both polygon views fill their
 * shapes through polygon.
 */
#include "core/geometry/picked_geometry.hpp"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>

#include "core/track/step_length.hpp"
#include "core/vid/picture_channels.hpp"

namespace velt {

cv::Mat bgra_copy(const cv::Mat& base) {
    auto copy = as_bgra(base);
    // When the conversion gives no picture, the copy keeps the channels of the base.
    return copy ? *copy : base.clone();
}

bool PickedPolygon::undo() {
    if (points.empty()) return false;
    points.pop_back();
    return true;
}

void PolygonSeries::Append() {
    if (buffer.empty()) return;
    points.push_back(std::move(buffer));
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before the next
    // polygon starts.
    buffer.clear();
}

bool PolygonSeries::undo() {
    if (points.empty()) return false;
    points.pop_back();
    return true;
}

// Goes through step_length so that a picked line is measured just as the steps of a track are.
double PickedSegment::length() const {
    Coordinate from;
    from.X = x1;
    from.Y = y1;
    Coordinate to;
    to.X = x2;
    to.Y = y2;
    return step_length(from, to);
}

cv::Mat& polygon(cv::Mat& matrix, const std::vector<Polygon>& polygons) {
    std::vector<Polygon> drawn;
    for (const Polygon& p : polygons) {
        if (!p.empty()) drawn.push_back(p);
    }
    if (!drawn.empty()) cv::fillPoly(matrix, drawn, cv::Scalar(255, 255, 255, 255));
    return matrix;
}

cv::Point truncated_centroid(const Polygon& polygon) {
    if (polygon.empty()) return {0, 0};
    long long x = 0;
    long long y = 0;
    for (const cv::Point& p : polygon) {
        x += p.x;
        y += p.y;
    }
    // The count is made signed because dividing a negative sum by an unsigned size would convert
    // the sum to a huge value. Sums of 5 and -5 over 3 vertices give 1 and -1.
    const auto count = static_cast<long long>(polygon.size());
    return {static_cast<int>(x / count), static_cast<int>(y / count)};
}

cv::Mat draw_picked_polygon(const cv::Mat& base, const Polygon& points) {
    if (points.size() < 2) return {};
    cv::Mat picture = bgra_copy(base);
    return polygon(picture, {points});
}

cv::Mat draw_polygon_series(const cv::Mat& base, const PolygonSeries& series) {
    cv::Mat picture = bgra_copy(base);
    std::vector<Polygon> shown = series.points;
    if (series.buffer.size() > 1) shown.push_back(series.buffer);
    polygon(picture, shown);
    // Numbers are written after all the fills so that no polygon covers them. The loop runs over
    // the finished polygons, so the one being drawn gets no number.
    for (size_t i = 0; i < series.points.size(); ++i) {
        cv::putText(picture, std::to_string(i + 1), truncated_centroid(series.points[i]),
                    cv::FONT_HERSHEY_PLAIN, 1.5, cv::Scalar(0, 0, 0, 255), 2);
    }
    return picture;
}

cv::Mat draw_picked_segment(const cv::Mat& base, const PickedSegment& segment) {
    cv::Mat picture = bgra_copy(base);
    // Opaque, so that the line shows over the picture.
    cv::line(picture, {segment.x1, segment.y1}, {segment.x2, segment.y2},
             cv::Scalar(0, 0, 255, 255), 2);
    return picture;
}

}  // namespace velt
