#pragma once
// Correcting a track by place: a rectangle dragged over the background
// selects the points inside it, which can then be removed. The track keeps
// its length: a removed point takes the last position outside the rectangle.

#include <opencv2/core.hpp>

#include "core/track/coordinate.hpp"

namespace velt {

// The rectangle with the corners (x1, y1) and (x2, y2), dragged in any
// direction, in image pixels.
struct SelectionRectangle {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    // X between the smaller and the larger of x1 and x2, Y likewise, bounds
    // included: a rectangle of no size holds the points on its pixel.
    bool contains(int64_t x, int64_t y) const;

    // The pixels the rectangle covers, its border included.
    cv::Rect area() const;
};

// The track with every point inside `rect` moved to the position of the
// last record before it that lay outside (the first record's while none
// did); every other field of a moved record stays its own, but its Delta
// and that of the record after it are measured again from the record
// before (measure_changed_steps). Points outside stay as they are.
Track remove_in_rectangle(const Track& track, const SelectionRectangle& rect);

// What the coordinate editor shows: a 4-channel (B, G, R, A) copy of `base`
// (grey, BGR or BGRA) with the rectangle in opaque red, 1 pixel wide, and
// every point inside it marked by a black dot with a white core.
cv::Mat draw_selection(const cv::Mat& base, const SelectionRectangle& rect, const Track& track);

// The same drawing made in place, for redrawing at every pointer movement:
// `picture` (4 channels) equals `base` (4 channels, same order and size)
// except within `stale`, the area that the previous drawing on `picture`
// touched. That area is copied back from `base`, then the rectangle (in
// `red`, given in the picture's channel order) and the marks are drawn.
// Returns the area this drawing touched, clipped to the picture.
cv::Rect redraw_selection(cv::Mat& picture, const cv::Mat& base, const cv::Rect& stale,
                          const SelectionRectangle& rect, const Track& track,
                          const cv::Scalar& red);

}  // namespace velt
