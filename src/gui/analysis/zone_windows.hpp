#pragma once
// Zone analyses: Analysis > Polygon (time, distance and entrance inside one
// drawn zone, and how much of it the path covers), Analysis > Stats (the
// same figures for the whole track) and Analysis > Order (the order in which
// the animal visited several drawn zones).

namespace velt::gui {

class CustomCalibSerial;

// A widget for several numbered polygons over the current video's
// background; a background that cannot be read or shown is reported on the
// "polygon" window and the widget is built empty.
CustomCalibSerial* NewCalibSerial();

// The "Polygon" window: the zone is drawn and "Save Polygon" shows its
// figures in a "Stats" output window.
void on_polygon();

// The whole track's figures in a "Stats" output window.
void on_polygon_all();

// The "Order" window: zones are closed one by one with "Add Polygon", and
// "Analyze" lists the visits in an "Order" output window.
void on_polygon_order();

}  // namespace velt::gui
