#pragma once
// Comparing what a window shows with pictures a test computed itself.

#include <QImage>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace velt::testing {

// The shown picture as a BGR matrix, converted independently of the program's
// own conversions.
inline cv::Mat to_bgr(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// The shown picture as a grey matrix, converted by Qt.
inline cv::Mat to_grey(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                   static_cast<size_t>(grey.bytesPerLine()))
        .clone();
}

// Equal to the last bit: same size, type and every pixel.
inline bool same_picture(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace velt::testing
