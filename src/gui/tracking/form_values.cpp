#include "gui/tracking/form_values.hpp"

#include <optional>

#include "core/track/number_text.hpp"
#include "core/track/text_lines.hpp"

namespace velt::gui {

namespace {

std::string trimmed(const QString& text) { return std::string(trim_blanks(text.toStdString())); }

// A whole number of at least 1 for `label`, or the reason it is not one.
std::optional<int64_t> count_field(const QString& label, const QString& text,
                                   Status (*check)(int64_t), FormValues& values) {
    const std::optional<int64_t> number = parse_integer(trimmed(text));
    if (!number) {
        values.errors << QString("%1 \"%2\" is not a whole number.").arg(label, text);
        values.refused = true;
        return std::nullopt;
    }
    if (const Status usable = check(*number); !usable) {
        values.errors << QString::fromStdString(usable.error());
        values.refused = true;
        return std::nullopt;
    }
    return number;
}

}  // namespace

FormValues convert_form(const FormTexts& texts, bool differential) {
    FormValues values;
    // A run started with a threshold the user did not type (a decimal comma
    // read as 0) would replace the track with a useless one: ask again.
    if (const auto fraction = parse_real(trimmed(texts.threshold))) {
        values.params.fraction = *fraction;
    } else {
        values.errors << QString(
                             "Threshold \"%1\" is not a number (write it with a decimal "
                             "point, as in 0.25).")
                             .arg(texts.threshold);
        values.refused = true;
    }
    if (const auto blur = count_field("Blur radius", texts.blur, check_blur, values)) {
        values.params.blur = *blur;
    }
    values.params.coord_template = texts.format.toStdString();
    if (const Status readable = check_template(values.params.coord_template); !readable) {
        values.errors << QString::fromStdString(readable.error());
        values.refused = true;
    }
    if (differential) {
        if (const auto buffer = count_field("Buffer size", texts.buffer, check_buffer, values)) {
            values.params.buffer = *buffer;
        }
    }
    return values;
}

}  // namespace velt::gui
