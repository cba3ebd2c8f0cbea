#pragma once
// The base of every widget the user draws on with the mouse. It shows a
// picture stretched over its whole area, so that each pointer position maps
// linearly onto an image pixel of `base`, and turns the mouse into three
// calls: a press (anywhere), a drag and a release (both only while the
// pointer is over the widget and a press has not been released yet). Every
// mouse button counts alike unless a subclass looks at it. Subclasses keep
// their geometry and redraw it over a copy of `base` after every change.

#include <QImage>
#include <QString>
#include <QWidget>
#include <opencv2/core.hpp>

namespace velt::gui {

class ImageCanvas;

class PickingWidget : public QWidget {
    Q_OBJECT
public:
    // `error_window` names the registered window on which a picture that
    // cannot be shown is reported ("polygon", "calibrate").
    PickingWidget(const QImage& base, QString error_window, QWidget* parent = nullptr);

    ImageCanvas* Image() const { return image_; }
    const QImage& base() const { return base_; }
    // `base` as a BGR or BGRA matrix; empty when it could not be converted.
    const cv::Mat& base_matrix() const { return base_matrix_; }

    bool inside() const { return inside_; }
    bool clicked() const { return clicked_; }

    // The image pixel of `base` under `position` (widget coordinates), by
    // the widget's current size.
    cv::Point map(QPointF position) const;

    // Redraws the picture from `base` and the current geometry.
    virtual void Draw() = 0;

protected:
    // Shows `picture` (grey, BGR or BGRA) stretched over the widget; a
    // picture that cannot be converted is reported and the old one stays.
    void show_drawing(const cv::Mat& picture);

    virtual void pressed(cv::Point pixel, Qt::MouseButton button);
    virtual void dragged(cv::Point pixel);
    virtual void released(cv::Point pixel);

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer is over the widget when its position is; enter and leave
    // events alone are not delivered while a button holds the mouse.
    void track_pointer(QPointF position);

    const QString error_window_;
    QImage base_;
    cv::Mat base_matrix_;
    ImageCanvas* image_ = nullptr;
    bool inside_ = false;
    bool clicked_ = false;
};

}  // namespace velt::gui
