#pragma once
// Export > As CSV: the current animal's track as a ";"-separated table.

namespace velt::gui {

// Asks for a file name (".csv" appended when missing, and then reported in
// an "Info" dialog) and writes the table there; failures go to an error
// dialog on the main window.
void on_export_csv();

}  // namespace velt::gui
