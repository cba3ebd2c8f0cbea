#include "gui/analysis/header_numbers.hpp"

#include <QString>

#include "core/common/number_text.hpp"
#include "gui/track/data_access.hpp"

namespace velt::gui {

std::optional<double> header_real(std::string_view key) {
    const std::string value = get_variable(key);
    if (value.empty()) return std::nullopt;
    // A file saved with carriage returns keeps them at the end of its values.
    return real_or_zero(QString::fromStdString(value).trimmed().toStdString());
}

}  // namespace velt::gui
