#pragma once
// The interface language: the translation map, translate() and the Language window.

#include <QString>

namespace velt::gui {

// Fills state().lang_data and lang_index from the built-in table and the settings file.
void populate_lang_data();

// The text in the chosen language, or the text itself when the table lacks it.
QString translate(const QString& text);

// An output text with decimal commas unless the language is English.
QString localize_numbers(const QString& text);

// Settings > Language: the "Select Language" window.
void on_language();

// Set when the Language window asked for a restart; the program starts itself
// again once its event loop has ended.
bool restart_requested();

}  // namespace velt::gui
