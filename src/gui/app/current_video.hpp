#pragma once
// The one owner of the current video: its path, the text of its data file,
// its arena mask and the validity of the cached background. Every handler
// reads them from state() and changes them only through here, so that a new
// data text always reaches the header label and the track view, and a new
// video never inherits the previous one's mask or background.

#include <QString>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

namespace velt::gui {

// Makes `path` the current video: the previous video's arena mask and cached
// background are dropped, and with another video the undo history too. The
// data text stays until the caller replaces it.
void set_video(std::string path);

// The current video under another name (a chosen data file redirected to its
// video): the mask drawn on it stays; the cached background is dropped.
void rename_video(std::string path);

// Forgets the current video: no path, no data text, no mask.
void clear_video();

// Replaces the data text and shows it: the header label shows its header,
// and the track view and slider are refreshed.
void set_data_text(std::string text);

// Shows the data text as it stands: the header label and the track view.
void show_data_text();

// Empties the header label and the track view, which then stands for no
// lines until the next refresh fills it; the data text stays.
void hide_data_text();

// Replaces the data text without touching what the main window shows: for
// steps that refresh the view in their own way (the pairwise selection, the
// Animal ID select) and for the track view's own write-back, which must not
// refresh the view it comes from.
void set_data_text_unshown(std::string text);

// The text of the current video's data file; empty when it cannot be read.
std::string read_data_text();

void set_mask_image(std::optional<cv::Mat> mask);

// The cached background no longer belongs to the current video.
void invalidate_background();

// A background chosen by hand becomes the current video's, for every later
// command until another video is selected.
void store_background(const cv::Mat& grey);

// Whether a video is open; when none is, tells the user in an information
// dialog titled `command` to select one first.
bool require_video(const QString& command);

}  // namespace velt::gui
