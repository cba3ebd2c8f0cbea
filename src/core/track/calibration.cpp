#include "core/track/calibration.hpp"

#include "core/track/data_file.hpp"
#include "core/track/number_text.hpp"

namespace velt {

namespace {

// A file saved with carriage returns keeps them at the end of its values.
std::string trimmed(std::string text) {
    constexpr std::string_view blanks = " \t\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

Calibration calibration(std::string_view data_text) {
    const std::string coefficient = trimmed(get_variable(data_text, "Coefficient"));
    if (coefficient.empty()) return {};
    return {real_or_zero(coefficient), trimmed(get_variable(data_text, "Units"))};
}

}  // namespace velt
