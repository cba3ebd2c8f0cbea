#pragma once

namespace velt::gui {

// Starts the program: state, translations, marker, main window, event loop.
int run_program(int argc, char** argv);

// Hands the calibration in force (document().header_fields(), when it names units)
// to the program's next start from this process.
void carry_calibration_over_restart();

// The calibration the settings file keeps from an earlier run becomes this
// run's (document().header_fields()); a file without one changes nothing.
void keep_saved_calibration();

// The calibration that the run before a language restart handed on becomes
// this run's (document().header_fields()), as if the user had calibrated again.
void keep_carried_calibration();

}  // namespace velt::gui
