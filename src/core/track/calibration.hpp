#pragma once
// The calibration a data text carries: how many units one pixel is, and the
// unit's name. Every distance the program reports goes through it.

#include <string>
#include <string_view>

namespace velt {

struct Calibration {
    double factor = 1.0;  // units per pixel
    std::string unit = "pix";
};

// With a "Coefficient" header value: that value as a real number (0 when it
// does not parse) and the "Units" value (empty when absent). Without one:
// factor 1 and unit "pix". Blanks and carriage returns around the values are
// ignored.
Calibration calibration(std::string_view data_text);

}  // namespace velt
