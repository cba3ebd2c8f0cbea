#pragma once
// Analysis > Sectors (where the animal spent its time) and Analysis >
// Intersections (how often it crossed into and out of each part of the
// arena): a grid laid over the background, its cells coloured and labelled
// in the frame display.

#include <cstdint>

namespace velt::gui {

// The "Sectors" form: columns "X:" and rows "Y:".
void on_sectors();

// Shows the sector map of the current track for a grid of `columns` x `rows`;
// a grid without cells is reported and nothing is drawn.
void sectors(int64_t columns, int64_t rows);

// The "Intersections" form: columns "X:", rows "Y:" and the smallest count
// shown, "Min:".
void on_intersect();

// Shows the intersection map of the current track, leaving out the cells
// crossed fewer than `minimum` times.
void intersections(int64_t columns, int64_t rows, int64_t minimum);

}  // namespace velt::gui
