#pragma once
// The smoothing windows: distance smoothing and step smoothing, each with a
// preview over the background and an Ok that rewrites the track, and the
// smoothing test.

namespace velt::gui {

// File > Smoothen: the "Smoothen Track" window, registered as "smoothen".
void on_smoothen();

// File > Smoothen by Dist.: the step smoothing window, registered as "smoothen2".
void on_smoothen2();

// File > Smoothen Test: the smoothing test window, registered as "smoothen3".
void on_smoothen3();

}  // namespace velt::gui
