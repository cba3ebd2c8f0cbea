#pragma once
// Numbers read from data texts. A text that is not a whole valid number
// counts as 0 wherever a caller does not say otherwise.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velt {

// The real number spelled by the whole of `text` (decimal, optional sign and
// exponent, "inf", "nan"); none when anything is left over or nothing parses.
std::optional<double> parse_real(std::string_view text);

// parse_real, or 0 when the text is not a number.
double real_or_zero(std::string_view text);

// The decimal integer spelled by the whole of `text` (optional sign); none
// when it is not one or does not fit in 64 bits.
std::optional<int64_t> parse_integer(std::string_view text);

// `value` truncated toward zero; values beyond the 64-bit range give the
// nearest end of the range and NaN gives 0, so no input can overflow.
int64_t truncate_to_int64(double value);

}  // namespace velt
