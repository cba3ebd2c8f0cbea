#pragma once
// Conversions between OpenCV matrices and the plain images Qt shows.
//
// Matrix to image: CV_8UC1 becomes a grey image (Format_Grayscale8), CV_8UC3
// (BGR) an RGBA image (Format_RGBA8888) with alpha 255, CV_8UC4 (BGRA) an RGBA
// image with its alpha, and an empty matrix the empty (null, 0 x 0) image.
// Image to matrix: any image becomes a BGR or a BGRA matrix, a grey image
// giving each channel its grey value and alpha 255; a grey image also becomes
// a CV_8UC1 matrix. Every result owns its pixels.

#include <QImage>
#include <opencv2/core.hpp>

#include "core/common/result.hpp"

namespace velt::gui {

Result<QImage> mat_to_image(const cv::Mat& matrix);

Result<cv::Mat> image_to_bgr(const QImage& image);
Result<cv::Mat> image_to_bgra(const QImage& image);

// Fails for an image that is not grey.
Result<cv::Mat> image_to_grey(const QImage& image);

}  // namespace velt::gui
