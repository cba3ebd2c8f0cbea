#pragma once
// "Draw Paths": the user marks two circular regions on the background and
// the program draws, numbers and measures every stretch of the track that
// leads from one region to the other without too long a detour.

#include <QImage>
#include <QWidget>

namespace velt::gui {

// Analysis > Draw Paths: the window on the current video's background; a
// message to select a video first when none is open.
void on_draw_paths();

// Opens the "Connect Two Areas via Animal Paths" window on `image` and
// returns it; the window deletes itself when closed.
QWidget* ShowImageWindow(const QImage& image);

}  // namespace velt::gui
