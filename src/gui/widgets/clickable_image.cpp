#include "gui/widgets/clickable_image.hpp"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/analysis/graph_lines.hpp"
#include "core/widgets/position_mapping.hpp"
#include "gui/app/image_canvas.hpp"
#include "gui/vid/image_convert.hpp"

namespace velt::gui {

ClickableImage::ClickableImage(const QImage& image, QWidget* parent) : QWidget(parent) {
    auto bgr = image_to_bgr(image);
    if (bgr) mat_ = std::move(*bgr);

    img_ = new ImageCanvas(image, ImageCanvas::Fill::Stretch, this);
    img_->setObjectName("clickable_canvas");
    // Presses belong to this widget, whose area the canvas covers exactly.
    img_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(img_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ClickableImage::show_picture(const cv::Mat& picture) {
    auto image = mat_to_image(picture);
    if (image) img_->set_image(std::move(*image));
}

void ClickableImage::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (mat_.empty() || (button != Qt::LeftButton && button != Qt::RightButton)) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    const cv::Point pixel = map_position(static_cast<float>(at.x()), static_cast<float>(at.y()),
                                         static_cast<float>(width()), static_cast<float>(height()),
                                         mat_.cols, mat_.rows);
    if (button == Qt::LeftButton) {
        x0_ = pixel.x;
        y0_ = pixel.y;
    } else {
        x1_ = pixel.x;
        y1_ = pixel.y;
    }
    show_picture(mark_centres(mat_, {x0_, y0_}, {x1_, y1_}));
    event->accept();
}

}  // namespace velt::gui
