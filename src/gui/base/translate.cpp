#include "gui/base/translate.hpp"

#include <QRegularExpression>
#include <algorithm>
#include <string>

#include "core/app/settings.hpp"
#include "core/app/translation.hpp"
#include "core/common/text_lines.hpp"
#include "gui/base/resources.hpp"
#include "gui/base/state.hpp"

namespace velt::gui {

void populate_lang_data() {
    const QByteArray table = resource_bytes(":/translations.csv");
    const Translations parsed =
        parse_translation_table(table.toStdString(), get_setting("language"));
    auto& st = state();
    st.lang_index = parsed.lang_index;
    st.lang_data.clear();
    for (const auto& [english, shown] : parsed.texts) {
        st.lang_data.insert(QString::fromStdString(english), QString::fromStdString(shown));
    }
}

QString translate(const QString& text) { return state().lang_data.value(text, text); }

bool decimal_comma_shown() { return state().lang_index != 0; }

std::string number_as_typed(const QString& text) {
    std::string typed(trim_blanks(text.toStdString()));
    if (decimal_comma_shown() && std::ranges::count(typed, ',') == 1 &&
        typed.find('.') == std::string::npos) {
        std::ranges::replace(typed, ',', '.');
    }
    return typed;
}

QString localize_numbers(const QString& text) {
    // The numbers follow the texts around them: the language the table's
    // column gave, not the settings file's raw value, which may be missing.
    if (!decimal_comma_shown()) return text;
    return QString::fromStdString(velt::with_decimal_commas(text.toStdString()));
}

QString shown_decimals(const QString& figures) {
    if (!decimal_comma_shown()) return figures;
    static const QRegularExpression decimal_point(R"((\d)\.(?=\d))");
    QString shown = figures;
    return shown.replace(decimal_point, "\\1,");
}

QString output_text_shown(const QString& text) {
    const QString shown = localize_numbers(text);
    if (!decimal_comma_shown()) return shown;
    // A line that opens with an English name and a colon, as "Units (cm): 12".
    static const QRegularExpression english_label(R"(^[A-Za-z][A-Za-z ]*(\([^)\n]*\))?:)",
                                                  QRegularExpression::MultilineOption);
    if (!text.contains(english_label)) return shown;
    // The names are the ones the manual and velt-analyze use, so that copied
    // figures read alike everywhere; the note says so in two short lines,
    // which the unwrapped output window shows whole.
    return shown + "\n\n" + translate("Figure names stay in English,") + "\n" +
           translate("as in the manual and velt-analyze.");
}

}  // namespace velt::gui
