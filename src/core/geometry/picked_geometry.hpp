#pragma once
// The geometry a user picks on a picture with the mouse, as plain data: one
// polygon (a zone, the arena mask), a series of polygons drawn one after the
// other (zones in order), and a segment (a line of known length). Points are
// image pixels of the picture they were picked on.

#include <opencv2/core.hpp>
#include <vector>

#include "core/geometry/polygon.hpp"

namespace velt {

// A 4-channel copy of `base` (grey, BGR or already BGRA) to draw on.
cv::Mat bgra_copy(const cv::Mat& base);

// One polygon, vertex by vertex.
struct PickedPolygon {
    Polygon points;

    // Removes the last vertex; false when there was none.
    bool undo();
};

// Polygons closed one after the other; `buffer` is the one being drawn.
struct PolygonSeries {
    std::vector<Polygon> points;  // the finished polygons, in the order they were closed
    Polygon buffer;

    // Closes the polygon being drawn: `buffer` becomes the last finished
    // polygon and starts afresh. An empty buffer is no zone: nothing is added.
    void Append();

    // Removes the last finished polygon; false when there was none.
    bool undo();
};

// A segment from (x1, y1) to (x2, y2).
struct PickedSegment {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    double length() const;  // in pixels
};

// Fills `polygons` into `matrix` in opaque white (B, G, R, A = 255, 255,
// 255, 255); a polygon of two vertices shows as a line. Returns `matrix`.
cv::Mat& polygon(cv::Mat& matrix, const std::vector<Polygon>& polygons);

// The vertices' mean, each coordinate divided with truncation toward zero;
// (0, 0) for a polygon without vertices.
cv::Point truncated_centroid(const Polygon& polygon);

// What each picking widget shows: a 4-channel copy of `base` (grey, BGR or
// BGRA) with the geometry drawn over it.
//
// A polygon with fewer than two vertices draws nothing: the result is empty,
// and the widget keeps the picture it shows.
cv::Mat draw_picked_polygon(const cv::Mat& base, const Polygon& points);
// Every finished polygon, the one being drawn from its second vertex on, and
// the number of each finished polygon (from 1) in black at its truncated
// centroid.
cv::Mat draw_polygon_series(const cv::Mat& base, const PolygonSeries& series);
// The segment in opaque red, 2 pixels thick (a dot when it has no length).
cv::Mat draw_picked_segment(const cv::Mat& base, const PickedSegment& segment);

}  // namespace velt
