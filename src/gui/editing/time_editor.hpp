#pragma once
// Correcting a track by time: the "Time-based Editor" windows. Two sliders
// select a range of consecutive records, drawn over the background from blue
// to red; "Remove Selected" removes it, the frames repeating the position
// before the range. File > Edit by Time works on the current track,
// Pairwise > Edit by Time on a chosen animal of a multi-animal file.

namespace velt::gui {

// File > Edit by Time, registered as "time_edit".
void time_edit();

// Pairwise > Edit by Time, registered as "time_edit_mul"; starts on animal 1
// and offers every animal of the file. "Next Uncertain" selects the chosen
// animal's next stretch of frames listed in "<video stem>.uncertain.csv".
void time_edit_mul();

}  // namespace velt::gui
