#pragma once
// Where a pointer over a picking widget falls in the picture it shows. The
// picture is stretched over the whole widget, so the mapping is linear.

#include <opencv2/core.hpp>

namespace velt {

// The image pixel under the pointer at (x, y) of a widget of the given size
// that stretches an image of the given size over its whole area:
// trunc(x / width * image width), likewise for y, in single precision so that
// a position maps the same way wherever it is computed. Positions outside the
// widget map outside the image; a widget of no size maps to 0.
cv::Point map_position(float x, float y, float widget_width, float widget_height, int image_width,
                       int image_height);

}  // namespace velt
