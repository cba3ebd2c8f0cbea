#pragma once
// The track image commands: the current track drawn over the background of
// its video, blue at the start and red at the end, in the frame display, in
// a preview, enlarged for saving, and for every animal of a multi-animal file.

#include <QImage>
#include <QString>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt::gui {

// Draws the chosen animal's track into the frame display: the whole track,
// or with `shown_part_only` just the lines the track view shows. Failures go
// to an error dialog on the main window.
void on_draw(bool shown_part_only);

// The background with `coords` drawn over it, for previews; nothing is shown.
Result<QImage> on_draw_coords(const velt::Track& coords);

// Draws the whole track at four times the size with thick lines, scales it
// back, shows it and saves it as PNG at `path` (".png" appended when the
// name does not end in it).
void on_draw_big(const QString& path);

// Draws every animal's track of the current data, each with its own ramp.
void on_draw_mul();

// Analysis > Save Image: asks for a file name, then on_draw_big.
void on_save_track_image();

}  // namespace velt::gui
