#pragma once
// The main window's menu bar: File, Analysis, Settings, Pairwise, Export, Help.

#include <QMenuBar>

namespace velt::gui {

// Builds the six menus, stores the bar in state().main_menu and returns it.
QMenuBar* load_menu();

// Replaces File > Recent with a sub-menu built from the current recent list.
void rebuild_recent_menu();

}  // namespace velt::gui
