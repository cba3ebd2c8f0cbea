#pragma once
// Pairwise > Distance and Pairwise > Multi-Distance: the mean distance
// between two animals in the "Average distance" window.

namespace velt::gui {

// Pairwise > Distance: the animals of two videos, each tracked on its own;
// the first video's calibration gives the unit.
void on_pairwise_time();

// Pairwise > Multi-Distance: animals 1 and 2 of the current video's data.
void on_multiple_time();

}  // namespace velt::gui
