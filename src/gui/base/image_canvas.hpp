#pragma once
// A widget that shows one picture: stretched, fitted keeping its proportions
// ("contain"), or at its own pixel size.

#include <QImage>
#include <QWidget>

namespace velt::gui {

class ImageCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Fill { Stretch, Contain, Original };

    explicit ImageCanvas(QImage image = {}, Fill fill = Fill::Contain, QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void set_image(QImage image);
    Fill fill() const { return fill_; }
    void set_fill(Fill fill);

    // Where the picture is drawn inside the widget.
    QRectF image_rect() const;

    QSize sizeHint() const override;
    // Room enough to see the picture: the picture, scaled down to fit
    // 240 x 180 when it is larger.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QImage image_;
    Fill fill_ = Fill::Contain;
};

}  // namespace velt::gui
