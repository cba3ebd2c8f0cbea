#pragma once
// Pictures for the main window's frame display, and the check that a command
// which needs a video has one.

#include <QString>
#include <opencv2/core.hpp>

#include "core/common/result.hpp"

namespace velt::gui {

// Puts `picture` (8-bit grey, BGR or BGRA) into the frame display and makes
// it visible. Fails when the picture cannot be converted; without a frame
// display there is nothing to do.
Status show_in_display(const cv::Mat& picture);

// Whether a video is open; when none is, tells the user in an information
// dialog titled `command` to select one first.
bool require_video(const QString& command);

}  // namespace velt::gui
