/*
 * Keeps two centres over a picture: a press moves one of them, and both are then drawn anew from
 * the unmarked matrix, so the mark's old place does not linger.
 */
#include "gui/widgets/clickable_image.hpp"

#include "core/analysis/graph_lines.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"

namespace velt::gui {

ClickableImage::ClickableImage(const QImage& image, QWidget* parent)
    : PickingWidget(image, "draw_paths", parent) {
    Image()->setObjectName("clickable_canvas");
}

void ClickableImage::show_picture(const cv::Mat& picture) {
    auto image = mat_to_image(picture);
    if (image) Image()->set_image(std::move(*image));
}

void ClickableImage::Draw() { show_picture(mark_centres(mat(), {x0_, y0_}, {x1_, y1_})); }

void ClickableImage::pressed(cv::Point pixel, Qt::MouseButton button) {
    // Without a picture the centres keep their values; buttons other than left and right change
    // nothing either.
    if (mat().empty()) return;
    if (button == Qt::LeftButton) {
        x0_ = pixel.x;
        y0_ = pixel.y;
    } else if (button == Qt::RightButton) {
        x1_ = pixel.x;
        y1_ = pixel.y;
    } else {
        return;
    }
    Draw();
}

}  // namespace velt::gui
