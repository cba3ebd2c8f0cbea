#pragma once
// The position marker compiled into the program.

#include <opencv2/core.hpp>

#include "core/common/result.hpp"

namespace velt::gui {

// Decodes ":/pointer.png" into a BGRA matrix; fails when the resource is
// missing or does not decode, which start-up treats as fatal.
Result<cv::Mat> load_pointer_image();

}  // namespace velt::gui
