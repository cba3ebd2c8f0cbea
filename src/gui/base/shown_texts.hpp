#pragma once
// Every text the program shows passes through the translation table once it
// is on screen: window titles, labels, buttons, placeholders and the texts of
// message dialogs. A table row may hold %1, %2, ... for the parts of a
// message that vary (a path, a number); those parts are kept, and translated
// themselves when the table has them. With English chosen nothing changes.

#include <QString>

namespace velt::gui {

// The text in the chosen language: its own row, else the first row whose
// English text with placeholders matches it, else the text unchanged.
QString translate_shown(const QString& text);

// Translates the texts of every widget as it is shown, in every window.
void translate_shown_widgets();

// The toolkit's own texts (file dialogs, standard buttons) in the chosen
// language, from Qt's translations when they are installed
// (qt6-translations-l10n); English otherwise.
void translate_toolkit_texts();

}  // namespace velt::gui
