/*
 * A press resets both ends of the segment without redrawing, so the old line stays on screen until
 * a drag or a release moves the second end and repaints.
 */
#include "gui/widgets/custom_image.hpp"

#include <string>

#include "core/common/diagnostics.hpp"

namespace velt::gui {

void CustomImage::Draw() { show_drawing(draw_picked_segment(base_matrix(), segment_)); }

void CustomImage::pressed(cv::Point pixel, Qt::MouseButton) {
    segment_ = {pixel.x, pixel.y, pixel.x, pixel.y};
}

void CustomImage::dragged(cv::Point pixel) {
    segment_.x2 = pixel.x;
    segment_.y2 = pixel.y;
    Draw();
}

void CustomImage::released(cv::Point pixel) {
    segment_.x2 = pixel.x;
    segment_.y2 = pixel.y;
    diagnostic_line(std::to_string(segment_.x2) + " " + std::to_string(segment_.y2));
    Draw();
}

}  // namespace velt::gui
