#pragma once
// Analysis > Activity: how much the animal moved over the video, as a graph
// over equal parts of the track, a list of the parts' lengths and a CSV table.

#include <QString>
#include <cstdint>

namespace velt::gui {

// The "Activity Graph Parameters" form: width, height and number of parts.
// Ok closes it, checks the values, asks where to save the table, then
// draw_rects.
void on_rects();

// Draws the graph of the current track cut into `parts` parts into the frame
// display, writes its table beside `path` (".png" replaced by ".csv") and
// lists the lengths in a "Points as a Python list (<unit>)" window. A size
// below 1 x 1 or an empty track is reported and nothing is drawn or written.
void draw_rects(const QString& path, int64_t width, int64_t height, int64_t parts);

}  // namespace velt::gui
