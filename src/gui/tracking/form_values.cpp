#include "gui/tracking/form_values.hpp"

#include <optional>

#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"
#include "gui/base/translate.hpp"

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

// The threshold as typed; reported and refused when it is no number.
void threshold_field(const QString& text, bool empty_is_zero, FormValues& values) {
    const std::string typed = number_as_typed(text);
    if (empty_is_zero && typed.empty()) {
        values.params.fraction = 0.0;
        return;
    }
    // A run started with a threshold the user did not type (a decimal comma
    // read as 0) would replace the track with a useless one: ask again.
    if (const auto fraction = parse_real(typed)) {
        values.params.fraction = *fraction;
        // A threshold out of range gives a track without a position.
        if (const Status usable = check_fraction(*fraction); !usable) {
            values.errors << QString::fromStdString(usable.error());
            values.refused = true;
        }
        return;
    }
    values.errors << QString(
                         "Threshold \"%1\" is not a number (write it with a decimal "
                         "point, as in 0.25).")
                         .arg(text);
    values.refused = true;
}

}  // namespace

FormValues convert_form(const FormTexts& texts, bool differential) {
    FormValues values;
    threshold_field(texts.threshold, false, values);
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

FormValues convert_pairwise_form(const PairwiseTexts& texts) {
    FormValues values;
    values.params.coord_template = default_template;
    if (trimmed(texts.video).empty()) {
        values.errors << QString("Choose the video to process.");
        values.refused = true;
    }
    threshold_field(texts.threshold, true, values);
    if (const auto animals = count_field("Animal Count", texts.animals, check_animals, values)) {
        values.params.animals = *animals;
    }
    if (const auto blur = count_field("Blur Strength", texts.blur, check_blur, values)) {
        values.params.blur = *blur;
    }
    return values;
}

}  // namespace velt::gui
