#pragma once
// The notice that a video's automatic background keeps an animal that rests
// at its start (a "ghost" the tracker may follow instead of the animal), and
// how to make a background without it.

#include <QString>
#include <string>

#include "core/vid/ghost_check.hpp"

namespace velt::gui {

// The notice's text for the video at `video`.
QString ghost_notice_text(const std::string& video, const GhostRegion& ghost);

// Checks the automatic background of the current video on a thread of its
// own, so that the run that File > Process has just started is not held up,
// and tells the researcher in an information dialog when it keeps a resting
// animal: once per video for the rest of the program's run. A video whose
// cached background was chosen by hand (Settings > Custom Background) is
// tracked with that one, and gets no notice.
void tell_of_ghost();

}  // namespace velt::gui
