#pragma once
// Settings > Set Mask and Pairwise > Mask: the arena polygon that tracking
// keeps to, drawn on the background.

namespace velt::gui {

class CustomCalib;

// Polygon-picking widgets over a background: the current video's (get_bg),
// or through get_bg_mul for the multi-animal commands.
CustomCalib* NewCalib();
CustomCalib* NewCalibMul();

void on_mask();
void on_mask_multiple();

}  // namespace velt::gui
