#pragma once
// The calibration a data text carries: how many units one pixel is, and the
// unit's name. Every distance the program reports goes through it.

#include <string>
#include <string_view>

#include "core/common/result.hpp"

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

// The longest feature a calibration line may stand for. An arena is metres
// at most, in any unit the lab uses; a larger number is a slip of the keys.
inline constexpr double longest_calibration_length = 1000000.0;

// The typed real length of a calibration line: a number with a decimal point
// above 0 and at most longest_calibration_length. Anything else is refused
// with a message that names the range.
Result<double> calibration_length(std::string_view length_text);

// The typed name of the unit, blanks around it dropped. An empty name (or
// one of blanks only) is refused: it would leave later distances in pixels
// while the user believes them calibrated. So is a name the data file's
// header cannot hold (check_units).
Result<std::string> calibration_units(std::string_view units_text);

// `data_text` with its header's "Coefficient" and "Units" lines replaced by
// the given calibration, written as a tracker writes them (in front of the
// Version line, or at the header's end without one). An empty `units` removes
// both lines, so that the file reports in pixels. The blocks stay untouched.
std::string with_calibration(std::string_view data_text, double coefficient,
                             std::string_view units);

}  // namespace velt
