#pragma once
// Turning a line of known length into a calibration.

#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/geometry/picked_geometry.hpp"

namespace velt {

// Units per pixel: the typed length over the segment's length in pixels.
// Refused, with a message for the user, when the segment has no length (a
// click without a drag) or the length is not a number above 0: a zero or
// infinite factor would silently turn every later distance into 0 or inf.
Result<double> calibration_coefficient(const PickedSegment& segment, std::string_view length_text);

// "Units set to <units>, with coeff=<coefficient, three decimals>".
std::string calibration_message(std::string_view units, double coefficient);

}  // namespace velt
