#pragma once
// Numbers from the header of the current data text.

#include <optional>
#include <string_view>

namespace velt::gui {

// The header value `key` as a real number, blanks around it ignored: none
// when the header lacks the key, 0 when its value does not parse.
std::optional<double> header_real(std::string_view key);

}  // namespace velt::gui
