#pragma once
// The process-wide background cache and the background and first-frame
// operations as the windows use them.

#include <QImage>
#include <opencv2/core.hpp>
#include <string>

#include "core/common/result.hpp"
#include "core/vid/background.hpp"
#include "core/vid/background_cache.hpp"

namespace velt::gui {

// The one cache of the whole run: selecting a video invalidates it, the
// background editor's Save stores into it. Safe to use from any thread.
velt::BackgroundCache& bg_cache();

// The background of document().video_path() through the cache (GUI thread: it
// reads video_path).
Result<cv::Mat> get_bg();

// The background of the video at `path` through the same cache, which is not
// keyed by video: while it is valid its background is returned whatever
// `path` names.
Result<cv::Mat> get_bg_mul(const std::string& path);

// The background of document().video_path() from four chosen frames, as a grey
// image; the cache is left alone (GUI thread).
Result<QImage> get_bg_custom(const velt::SampleFrames& frames);

// `background` as a picture for a picking widget; a background that could
// not be read or converted is reported on the window registered as
// `error_window`, and the picture is empty.
QImage background_picture(const Result<cv::Mat>& background, const QString& error_window);

// The first frame of the video at `path` that holds pixels, as an RGBA image;
// the null image when the video has none. Fails when it cannot be opened.
Result<QImage> get_first_frame(const std::string& path);

}  // namespace velt::gui
