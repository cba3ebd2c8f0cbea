#pragma once
// File > Calibrate: a line of known length on the background sets the units
// and the units-per-pixel factor that every later data file carries.

namespace velt::gui {

class CustomImage;

// The line-picking widget over the current video's background.
CustomImage* make_custom();

void on_calibrate();

}  // namespace velt::gui
