/*
 * Turns a drawn line and a typed length into a units-per-pixel factor, and words the message that
 * reports it.
 */
#include "core/geometry/calibration_input.hpp"

#include <cmath>
#include <cstdio>

#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"

namespace velt {

Result<double> calibration_coefficient(const PickedSegment& segment, std::string_view length_text) {
    const double pixels = segment.length();
    // Corner coordinates are whole numbers, so the length is exactly 0 only when both ends
    // coincide; this also guards the division below.
    if (pixels == 0.0) {
        return Error{"Drag a line over a feature of known length on the picture first."};
    }
    const std::optional<double> length = parse_real(trim_blanks(length_text));
    if (!length || !std::isfinite(*length) || *length <= 0.0) {
        return Error{"Length \"" + std::string(length_text) +
                     "\" is not a number above 0 (write it with a decimal point, as in 2.5)."};
    }
    // A length of 50 over 200 pixels gives 0.25.
    return *length / pixels;
}

std::string calibration_message(std::string_view units, double coefficient) {
    const std::string unit(units);
    // The first call only measures the text, so a long unit name is not cut off.
    const int size =
        std::snprintf(nullptr, 0, "Units set to %s, with coeff=%.3f", unit.c_str(), coefficient);
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, "Units set to %s, with coeff=%.3f", unit.c_str(),
                  coefficient);
    return text;
}

}  // namespace velt
