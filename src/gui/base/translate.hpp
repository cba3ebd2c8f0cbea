#pragma once
// The interface language: the translation map and translate().

#include <QString>
#include <string>

namespace velt::gui {

// Fills state().lang_data and lang_index from the built-in table and the settings file.
void populate_lang_data();

// The text in the chosen language, or the text itself when the table lacks it.
QString translate(const QString& text);

// Whether the interface shown is in a language whose numbers take a decimal
// comma: any but English. A missing settings file, or one naming no language
// of the table, shows English.
bool decimal_comma_shown();

// The text of a real-number field as the core reads numbers, blanks around
// it dropped: where the interface shows decimal commas, a number typed with
// one comma and no point takes the comma as its decimal point.
std::string number_as_typed(const QString& text);

// An output text with decimal commas unless the language shown is English.
QString localize_numbers(const QString& text);

// A text of the program's own figures (a calibration, a distance and its
// unit) with every decimal point between two digits turned into a comma
// where the interface shows decimal commas. Unlike localize_numbers it also
// turns a number that opens the text; it is not for texts that hold paths.
QString shown_decimals(const QString& figures);

// The text of an output window as the language shown wants it: decimal
// commas, and in another language than English, when lines of the text are
// labelled with the English names of figures ("Seconds: 3,500"), a closing
// note once that these names stay English on purpose.
QString output_text_shown(const QString& text);

}  // namespace velt::gui
