#pragma once
// The notice that a video's automatic background keeps an animal that rests
// at its start (a "ghost" the tracker may follow instead of the animal), and
// how to make a background without it.

#include <QString>
#include <string>

#include "core/vid/ghost_check.hpp"

namespace velt::gui {

// The notice's text for the video at `video`, naming the ghost's cure.
QString ghost_notice_text(const std::string& video, const GhostRegion& ghost);

// Checks the automatic background of `video`, which a run has just started
// to track, off the GUI thread and beside the run so that neither is held
// up, and tells the researcher when it keeps a resting animal: once per video
// for the rest of the program's run. The notice is a window of its own that leaves the
// run, its progress window and the main window free to use. A current video
// whose cached background was chosen by hand (Settings > Custom Background)
// is tracked with that one, and gets no notice.
void tell_of_ghost(const std::string& video);

}  // namespace velt::gui
