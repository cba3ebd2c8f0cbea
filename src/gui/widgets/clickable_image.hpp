#pragma once
// A picture on which the user marks two centres: the primary button sets the
// first, the secondary button the second. The picture is stretched over the
// whole widget so that a press maps linearly onto image pixels; the marks are
// drawn on a copy, the unmarked picture stays as it was given.

#include <QImage>
#include <QSize>
#include <QWidget>
#include <opencv2/core.hpp>

namespace velt::gui {

class ImageCanvas;

class ClickableImage : public QWidget {
    Q_OBJECT
public:
    // Keeps `image` as an unmarked BGR matrix and shows it. An image that
    // cannot be converted leaves the widget empty, and presses do nothing.
    explicit ClickableImage(const QImage& image, QWidget* parent = nullptr);

    ImageCanvas* img() const { return img_; }
    const cv::Mat& mat() const { return mat_; }

    // The centres in image pixels; (0, 0) until set.
    int x0() const { return x0_; }
    int y0() const { return y0_; }
    int x1() const { return x1_; }
    int y1() const { return y1_; }

    // Shows `picture` (8-bit grey, BGR or BGRA) in place of the current one,
    // leaving the centres and the unmarked matrix alone; a picture of any
    // other type leaves the shown one as it was.
    void show_picture(const cv::Mat& picture);

    QSize minimumSizeHint() const override { return {200, 200}; }
    QSize sizeHint() const override { return {200, 200}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ImageCanvas* img_ = nullptr;
    cv::Mat mat_;
    int x0_ = 0;
    int y0_ = 0;
    int x1_ = 0;
    int y1_ = 0;
};

}  // namespace velt::gui
