#include "core/editing/rect_selection.hpp"

#include <algorithm>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/editing/track_repair.hpp"
#include "core/geometry/picked_geometry.hpp"

namespace velt {

namespace {

// The pixels, relative to the point, of the two marks OpenCV's ellipse draws
// for an arc from 0 to 0 degrees: axes 4 x 4 with thickness 2 (black), then
// axes 2 x 2 with thickness 1 (white). They are taken once from OpenCV
// itself and then set directly, which costs a fraction of an ellipse call
// and draws the same pixels: an integer centre only shifts the drawing.
struct MarkStamp {
    std::vector<cv::Point> black;
    std::vector<cv::Point> white;
    int reach = 0;  // the largest distance of a stamped pixel from the point, per axis
};

std::vector<cv::Point> stamped_pixels(cv::Size axes, int thickness, int& reach) {
    constexpr int centre = 16;
    cv::Mat canvas(2 * centre + 1, 2 * centre + 1, CV_8UC1, cv::Scalar(0));
    cv::ellipse(canvas, {centre, centre}, axes, 0, 0, 0, cv::Scalar(255), thickness);
    std::vector<cv::Point> pixels;
    for (int y = 0; y < canvas.rows; ++y) {
        for (int x = 0; x < canvas.cols; ++x) {
            if (canvas.at<uchar>(y, x) == 0) continue;
            pixels.emplace_back(x - centre, y - centre);
            reach = std::max({reach, std::abs(x - centre), std::abs(y - centre)});
        }
    }
    return pixels;
}

const MarkStamp& mark_stamp() {
    static const MarkStamp stamp = [] {
        MarkStamp made;
        made.black = stamped_pixels({4, 4}, 2, made.reach);
        made.white = stamped_pixels({2, 2}, 1, made.reach);
        return made;
    }();
    return stamp;
}

void stamp(cv::Mat& picture, cv::Point at, const std::vector<cv::Point>& pixels,
           const cv::Vec4b& colour, bool clip) {
    for (const cv::Point& offset : pixels) {
        const cv::Point p = at + offset;
        if (clip && (p.x < 0 || p.y < 0 || p.x >= picture.cols || p.y >= picture.rows)) continue;
        picture.at<cv::Vec4b>(p) = colour;
    }
}

// Draws the rectangle and the marks of the points inside it; returns the
// area drawn on, clipped to the picture.
cv::Rect mark_selection(cv::Mat& picture, const SelectionRectangle& rect, const Track& track,
                        const cv::Scalar& red) {
    const cv::Rect area = rect.area();
    cv::rectangle(picture, area.tl(), area.br() - cv::Point(1, 1), red, 1);

    const MarkStamp& marks = mark_stamp();
    const cv::Rect whole(0, 0, picture.cols, picture.rows);
    const cv::Rect unclipped(marks.reach, marks.reach, picture.cols - 2 * marks.reach,
                             picture.rows - 2 * marks.reach);
    const cv::Vec4b black(0, 0, 0, 255);
    const cv::Vec4b white(255, 255, 255, 255);
    for (const Coordinate& point : track) {
        if (!rect.contains(point.X, point.Y)) continue;
        const cv::Point at(static_cast<int>(point.X), static_cast<int>(point.Y));
        const bool clip = !unclipped.contains(at);
        stamp(picture, at, marks.black, black, clip);
        stamp(picture, at, marks.white, white, clip);
    }
    const cv::Rect drawn(area.x - marks.reach, area.y - marks.reach, area.width + 2 * marks.reach,
                         area.height + 2 * marks.reach);
    return drawn & whole;
}

}  // namespace

bool SelectionRectangle::contains(int64_t x, int64_t y) const {
    return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) &&
           y <= std::max(y1, y2);
}

cv::Rect SelectionRectangle::area() const {
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    return {left, top, std::max(x1, x2) - left + 1, std::max(y1, y2) - top + 1};
}

Track remove_in_rectangle(const Track& track, const SelectionRectangle& rect) {
    Track result = track;
    if (result.empty()) return result;
    std::vector<bool> changed(result.size(), false);
    int64_t kept_x = track.front().X;
    int64_t kept_y = track.front().Y;
    for (size_t i = 0; i < result.size(); ++i) {
        Coordinate& record = result[i];
        if (!rect.contains(record.X, record.Y)) {
            kept_x = record.X;
            kept_y = record.Y;
        } else if (record.X != kept_x || record.Y != kept_y) {
            record.X = kept_x;
            record.Y = kept_y;
            changed[i] = true;
        }
    }
    measure_changed_steps(result, changed);
    return result;
}

cv::Mat draw_selection(const cv::Mat& base, const SelectionRectangle& rect, const Track& track) {
    cv::Mat picture = bgra_copy(base);
    if (picture.empty()) return picture;
    mark_selection(picture, rect, track, cv::Scalar(0, 0, 255, 255));
    return picture;
}

cv::Rect redraw_selection(cv::Mat& picture, const cv::Mat& base, const cv::Rect& stale,
                          const SelectionRectangle& rect, const Track& track,
                          const cv::Scalar& red) {
    CV_Assert(picture.type() == CV_8UC4 && base.type() == CV_8UC4 && picture.size == base.size);
    const cv::Rect restored = stale & cv::Rect(0, 0, picture.cols, picture.rows);
    if (!restored.empty()) base(restored).copyTo(picture(restored));
    return mark_selection(picture, rect, track, red);
}

}  // namespace velt
