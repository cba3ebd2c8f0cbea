#pragma once
// The notice that a video's default background keeps an animal that rests
// at its start (a "ghost" the tracker may follow instead of the animal), and
// its cure: the automatic background, at the press of a button.

#include <QString>
#include <functional>
#include <string>

#include "core/vid/ghost_check.hpp"

namespace velt::gui {

// The notice's text for the video at `video`, naming the ghost's cure.
QString ghost_notice_text(const std::string& video, const GhostRegion& ghost);

// Tracks the video the notice names again with the automatic background;
// `command` names the run's undo step.
using TrackAgain = std::function<void(const QString& command)>;

// Checks the default background of `video`, which a run has just started
// to track, off the GUI thread and beside the run so that neither is held
// up, and tells the researcher when it keeps a resting animal: once per video
// for the rest of the program's run. The notice is a window of its own that
// leaves the run, its progress window and the main window free to use. Its
// button "Track again with Automatic" calls `track_again` while the video is
// still the current one, and otherwise says that it no longer is. A current
// video whose cached background was chosen by hand (Settings > Custom
// Background) is tracked with that one, and gets no notice.
void tell_of_ghost(const std::string& video, TrackAgain track_again);

}  // namespace velt::gui
