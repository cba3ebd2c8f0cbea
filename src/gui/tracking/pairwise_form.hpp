#pragma once
// Pairwise > Process: the multi-animal tracker's "Pairwise Time" form.

namespace velt::gui {

// Opens the form: the video (the current one to start with), the threshold,
// the animal count, the blur and whether the animals keep their identities
// by motion (unchecked: the nearest rule). Compare runs the multi-animal tracker like
// File > Process runs its tracker, then draws the animals' paths and shows
// the current video's data.
void on_pairwise_process();

}  // namespace velt::gui
