#pragma once

namespace velt::gui {

// Starts the program: state, translations, marker, main window, event loop.
int run_program(int argc, char** argv);

}  // namespace velt::gui
