#pragma once
// A picture on which the user marks two centres: the primary button sets the
// first, the secondary button the second. The marks are drawn on a copy; the
// unmarked picture stays as it was given.

#include <QImage>
#include <QSize>
#include <opencv2/core.hpp>

#include "gui/widgets/picking_widget.hpp"

namespace velt::gui {

class ClickableImage : public PickingWidget {
    Q_OBJECT
public:
    // Keeps `image` as an unmarked matrix and shows it. An image that cannot
    // be converted leaves the widget empty, and presses do nothing.
    explicit ClickableImage(const QImage& image, QWidget* parent = nullptr);

    ImageCanvas* img() const { return Image(); }
    const cv::Mat& mat() const { return base_matrix(); }

    // The centres in image pixels; (0, 0) until set.
    int x0() const { return x0_; }
    int y0() const { return y0_; }
    int x1() const { return x1_; }
    int y1() const { return y1_; }

    // Shows `picture` (8-bit grey, BGR or BGRA) in place of the current one,
    // leaving the centres and the unmarked matrix alone; a picture of any
    // other type leaves the shown one as it was.
    void show_picture(const cv::Mat& picture);

    // Shows the picture with both centres marked.
    void Draw() override;

    QSize minimumSizeHint() const override { return {200, 200}; }
    QSize sizeHint() const override { return {200, 200}; }

protected:
    void pressed(cv::Point pixel, Qt::MouseButton button) override;

private:
    int x0_ = 0;
    int y0_ = 0;
    int x1_ = 0;
    int y1_ = 0;
};

}  // namespace velt::gui
