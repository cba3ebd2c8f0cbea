#pragma once
// The interface texts in English and Russian: a table of "English;Русский"
// rows, the first row naming the languages.

#include <map>
#include <string>
#include <string_view>

namespace velt {

struct Translations {
    int lang_index = 0;                        // the column of the chosen language
    std::map<std::string, std::string> texts;  // English text to the shown text
};

// Builds the map for `language` (carriage returns on either side are ignored).
// A language the table does not name keeps column 0, English.
Translations parse_translation_table(std::string_view table, std::string_view language);

// Numbers with a decimal point become numbers with a decimal comma unless the
// language value is exactly "English".
std::string localize_numbers(std::string_view text, std::string_view language);

// The numbers of `text` with a decimal comma, as localize_numbers() turns
// them for any language but English.
std::string with_decimal_commas(std::string_view text);

}  // namespace velt
