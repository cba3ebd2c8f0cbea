/*
 * Checks numbers against inclusive ranges and words the refusal. Text is trimmed and parsed, then
 * takes the same range check as a number already at hand, so both routes give one message.
 */
#include "core/common/bounded_number.hpp"

#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"

namespace velt {

namespace {

// Label "Parts", kind "a whole number" and bounds 1 and 100000 give "Parts must be a whole number
// from 1 to 100000".
std::string range_message(std::string_view label, std::string_view kind, int64_t minimum,
                          int64_t maximum) {
    return std::string(label) + " must be " + std::string(kind) + " from " +
           std::to_string(minimum) + " to " + std::to_string(maximum);
}

}  // namespace

std::string whole_bound_message(std::string_view label, int64_t minimum, int64_t maximum) {
    return range_message(label, "a whole number", minimum, maximum);
}

std::string real_bound_message(std::string_view label, int64_t minimum, int64_t maximum) {
    return range_message(label, "a number", minimum, maximum);
}

Result<int64_t> bounded_whole(std::string_view label, int64_t value, int64_t minimum,
                              int64_t maximum) {
    if (value < minimum || value > maximum) {
        return Error{whole_bound_message(label, minimum, maximum)};
    }
    return value;
}

Result<int64_t> read_bounded_whole(std::string_view label, std::string_view text, int64_t minimum,
                                   int64_t maximum) {
    const auto value = parse_integer(trim_blanks(text));
    // Unparsable text gets the range message too, so the caller sees no separate syntax error.
    if (!value) return Error{whole_bound_message(label, minimum, maximum)};
    return bounded_whole(label, *value, minimum, maximum);
}

// The bounds are whole numbers compared as doubles, which is exact up to 2^53 in size. Infinities
// fall outside any range and are refused.
Result<double> bounded_real(std::string_view label, double value, int64_t minimum,
                            int64_t maximum) {
    // Written so that NaN, which compares false with everything, is refused.
    if (!(value >= static_cast<double>(minimum) && value <= static_cast<double>(maximum))) {
        return Error{real_bound_message(label, minimum, maximum)};
    }
    return value;
}

}  // namespace velt
