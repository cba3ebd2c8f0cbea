/*
 * Stretches a picture over the widget and turns mouse events into presses, drags and releases
 * given in pixels of the base image. The mouse handlers first refresh inside_ from the event's
 * position, then map that position and call a virtual hook, where a subclass changes its geometry
 * and can hand a new picture to show_drawing. A drag or release needs both inside_ and clicked_,
 * and only a press sets clicked_.
 */
#include "gui/widgets/picking_widget.hpp"

#include <QGridLayout>
#include <QMouseEvent>

#include "core/geometry/position_mapping.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/state.hpp"

namespace velt::gui {

PickingWidget::PickingWidget(const QImage& base, QString error_window, QWidget* parent)
    : QWidget(parent), error_window_(std::move(error_window)), base_(base) {
    // A base that does not convert leaves the matrix empty, while the canvas is still given the
    // image itself.
    if (auto matrix = image_to_bgr(base); matrix) base_matrix_ = std::move(*matrix);
    image_ = new ImageCanvas(base, ImageCanvas::Fill::Stretch, this);
    image_->setObjectName("picking_canvas");
    // The mouse belongs to this widget, whose area the canvas covers exactly.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image_, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A plain widget takes no keyboard focus by default, and the key events that subclasses handle
    // would not arrive.
    setFocusPolicy(Qt::StrongFocus);
}

cv::Point PickingWidget::map(QPointF position) const {
    return map_position(static_cast<float>(position.x()), static_cast<float>(position.y()),
                        static_cast<float>(width()), static_cast<float>(height()), base_.width(),
                        base_.height());
}

void PickingWidget::show_drawing(const cv::Mat& picture) {
    auto image = mat_to_image(picture);
    if (!image) {
        show_error(state().windows.value(error_window_), QString::fromStdString(image.error()));
        return;
    }
    image_->set_fill(ImageCanvas::Fill::Stretch);
    image_->set_image(std::move(*image));
    image_->show();
    show();
}

void PickingWidget::pressed(cv::Point, Qt::MouseButton) {}
void PickingWidget::dragged(cv::Point) {}
void PickingWidget::released(cv::Point) {}

void PickingWidget::track_pointer(QPointF position) {
    inside_ =
        position.x() >= 0 && position.y() >= 0 && position.x() < width() && position.y() < height();
}

void PickingWidget::enterEvent(QEnterEvent* event) {
    inside_ = true;
    QWidget::enterEvent(event);
}

void PickingWidget::leaveEvent(QEvent* event) {
    inside_ = false;
    QWidget::leaveEvent(event);
}

void PickingWidget::mousePressEvent(QMouseEvent* event) {
    track_pointer(event->position());
    clicked_ = true;
    pressed(map(event->position()), event->button());
    event->accept();
}

void PickingWidget::mouseMoveEvent(QMouseEvent* event) {
    track_pointer(event->position());
    // While a button is held, Qt keeps sending moves from beyond the widget's edge, where no image
    // pixel lies under the pointer.
    if (inside_ && clicked_) dragged(map(event->position()));
    event->accept();
}

void PickingWidget::mouseReleaseEvent(QMouseEvent* event) {
    track_pointer(event->position());
    if (inside_ && clicked_) released(map(event->position()));
    // Cleared after a release outside as well, which calls no hook but must still end the drag.
    clicked_ = false;
    event->accept();
}

}  // namespace velt::gui
