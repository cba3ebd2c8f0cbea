// velt: the VELT window.

#include <cstring>
#include <iostream>

#include "gui/base/user_folder.hpp"
#include "gui/shell/startup.hpp"

namespace {

constexpr const char* usage = R"(Usage: velt [--user-folder] [Qt options]

Opens the VELT window: track small animals in arena videos, edit, calibrate
and analyse the tracks. VELT keeps its settings ("settings.conf": the language
and the calibration) and the list of recent videos ("recent.cache") in the
working folder, and takes the main window's icon from the file
"sd-zivo256.png" there, or its built-in copy when there is none.

  --user-folder  work in the per-user folder $XDG_DATA_HOME/velt
                 (~/.local/share/velt when XDG_DATA_HOME is unset), made with
                 the icon on first start; the desktop menu entry starts VELT
                 this way. Without it the working folder is the current one.
  -h, --help     show this help and end.

Qt's own options are taken as well, for example -platform offscreen.
Batch tracking without the window: velt-track --help.
)";

// Compares whole arguments, starting at 1 to pass over the program's name. The position does not
// matter, so "-h" counts even where it was meant as the value of another option.
bool has_option(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is answered before the folder is changed or the window started, so it needs no display.
    if (has_option(argc, argv, "--help") || has_option(argc, argv, "-h")) {
        std::cout << usage;
        return 0;
    }
    // The folder is entered before the window starts, because the settings and the list of recent
    // videos belong to the working folder.
    if (has_option(argc, argv, "--user-folder")) {
        // Without its folder the program still starts, in the current one.
        const velt::Status entered = velt::gui::work_in_user_folder();
        if (!entered.ok()) std::cerr << "velt: " << entered.error() << "\n";
    }
    // The arguments are passed on complete, --user-folder included, so that Qt's own options reach
    // the window's start.
    return velt::gui::run_program(argc, argv);
}
