/*
 * Converts between matrices and images by laying a matrix header over the image's buffer and
 * letting OpenCV copy or convert through it. Colour goes by way of Format_RGBA8888, whose byte
 * order is the same on every platform. Empty input gives an empty result rather than an error.
 */
#include "gui/base/image_convert.hpp"

#include <opencv2/imgproc.hpp>
#include <string>

namespace velt::gui {

namespace {

// A matrix header over the image's own pixels; rows keep Qt's padding.
cv::Mat wrap(QImage& image, int type) {
    // The row stride must be passed: Qt aligns rows to 4 bytes, so a grey row of 5 pixels takes 8.
    // The header owns nothing, so the image has to outlive it.
    return cv::Mat(image.height(), image.width(), type, image.bits(),
                   static_cast<size_t>(image.bytesPerLine()));
}

cv::Mat wrap(const QImage& image, int type) {
    // constBits() avoids the deep copy bits() could make of shared pixels; in return this matrix
    // must only be read.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

Result<cv::Mat> from_rgba(const QImage& image, int code) {
    if (image.isNull()) return cv::Mat();
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return Error{"The picture cannot be converted"};
    cv::Mat result;
    // `result` starts empty, so cvtColor() allocates its own pixels and they outlive `rgba`.
    cv::cvtColor(wrap(rgba, CV_8UC4), result, code);
    return result;
}

}  // namespace

Result<QImage> mat_to_image(const cv::Mat& matrix) {
    if (matrix.empty()) return QImage();
    if (matrix.dims != 2 || matrix.depth() != CV_8U)
        return Error{"A picture of matrix type " + std::to_string(matrix.type()) +
                     " cannot be shown"};
    switch (matrix.channels()) {
        case 1: {
            QImage image(matrix.cols, matrix.rows, QImage::Format_Grayscale8);
            // Size and type match the target exactly, so copyTo() writes into the image instead of
            // allocating a new buffer.
            matrix.copyTo(wrap(image, CV_8UC1));
            return image;
        }
        case 3:
        case 4: {
            QImage image(matrix.cols, matrix.rows, QImage::Format_RGBA8888);
            // As above, the matching size and type make cvtColor() fill the image's own pixels.
            cv::Mat target = wrap(image, CV_8UC4);
            cv::cvtColor(matrix, target,
                         matrix.channels() == 3 ? cv::COLOR_BGR2RGBA : cv::COLOR_BGRA2RGBA);
            return image;
        }
        default:
            return Error{"A picture with " + std::to_string(matrix.channels()) +
                         " channels cannot be shown"};
    }
}

Result<cv::Mat> image_to_bgr(const QImage& image) { return from_rgba(image, cv::COLOR_RGBA2BGR); }

Result<cv::Mat> image_to_bgra(const QImage& image) { return from_rgba(image, cv::COLOR_RGBA2BGRA); }

Result<cv::Mat> image_to_grey(const QImage& image) {
    if (image.isNull()) return cv::Mat();
    if (!image.isGrayscale()) return Error{"The picture is not grey"};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The clone is needed because the wrapped pixels vanish with `grey` on return.
    return wrap(grey, CV_8UC1).clone();
}

}  // namespace velt::gui
