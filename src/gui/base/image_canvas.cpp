/*
 * Paints one image into the rectangle that image_rect() derives from the fill mode and the
 * widget's size, so callers can use the same geometry as the painting. The setters store the new
 * value and schedule a repaint, and ask for a new layout where the size hints may differ. When
 * shown inside a splitter that gave it no room, the widget redistributes the pane sizes.
 */
#include "gui/base/image_canvas.hpp"

#include <QPainter>
#include <QSplitter>

namespace velt::gui {

ImageCanvas::ImageCanvas(QImage image, Fill fill, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), fill_(fill) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ImageCanvas::set_image(QImage image) {
    // Compared before the old image is overwritten; a picture of the same size needs a repaint but
    // no new layout.
    const bool resized = image.size() != image_.size();
    image_ = std::move(image);
    if (resized) updateGeometry();
    update();
}

void ImageCanvas::set_fill(Fill fill) {
    fill_ = fill;
    updateGeometry();
    update();
}

QRectF ImageCanvas::image_rect() const {
    if (image_.isNull()) return {};
    const QSizeF picture = image_.size();
    switch (fill_) {
        case Fill::Stretch:
            return QRectF(rect());
        case Fill::Original:
            return QRectF(QPointF(0, 0), picture);
        case Fill::Contain: {
            QSizeF fitted = picture.scaled(size(), Qt::KeepAspectRatio);
            // Halves the space left over to centre the picture: 200 x 100 in a 400 x 400 widget is
            // fitted to 400 x 200, with its corner at (0, 100).
            QPointF corner((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0);
            return QRectF(corner, fitted);
        }
    }
    return {};
}

QSize ImageCanvas::sizeHint() const {
    if (fill_ == Fill::Original && !image_.isNull()) return image_.size();
    return QWidget::sizeHint();
}

QSize ImageCanvas::minimumSizeHint() const {
    if (image_.isNull()) return {1, 1};
    const QSize limit(240, 180);
    QSize fitted = image_.size();
    if (fitted.width() > limit.width() || fitted.height() > limit.height()) {
        fitted.scale(limit, Qt::KeepAspectRatio);
    }
    // Scaling can round a side down to zero: 4800 x 10 becomes 240 x 0, which is raised to 240 x
    // 1.
    return fitted.expandedTo({1, 1});
}

void ImageCanvas::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(image_rect(), image_);
}

}  // namespace velt::gui

namespace velt::gui {

void ImageCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A canvas that starts hidden in a split gets no room when it appears:
    // give it two thirds of the split.
    auto* split = qobject_cast<QSplitter*>(parentWidget());
    if (!split) return;
    const int index = split->indexOf(this);
    QList<int> sizes = split->sizes();
    // A pane that already has room keeps the sizes as they are. Requiring two panes also keeps the
    // division below from dividing by zero.
    if (index < 0 || sizes.value(index) > 0 || sizes.size() < 2) return;
    int total = 0;
    for (int size : sizes) total += size;
    // With 900 pixels over three panes, this one gets 600 and the other two 150 each.
    const int mine = total * 2 / 3;
    for (int i = 0; i < sizes.size(); ++i) {
        sizes[i] = i == index ? mine : (total - mine) / (sizes.size() - 1);
    }
    split->setSizes(sizes);
}

}  // namespace velt::gui
